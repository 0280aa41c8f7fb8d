// The messaging windows at the reference server with peer users: whispers relayed to two
// ticked users, a user list that replaces the window during the waits, a channel broadcast
// that reaches each member once, and a sticky message answered.

#include "dialogs/MessagingTestSupport.h"
#include "platform/RichTextBox.h"
#include "platform/WaitHook.h"
#include "window/ServerConnectedWindow.h"

#include <QLabel>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Drives the client window against the reference server while PeerUser objects log in as other
// users and check what reaches them. A test logs the peers in first, since the list that ask()
// requests holds only who is there by then. It ticks rows by name, types and sends, then compares
// the peers' frames with the window's own traces: G.DebugLog for what went out, txtMessages[1] for
// the echo. Frames travel asynchronously, so each step waits for its effect before the next relies
// on it.
class MessagingServerTest : public ServerConnectedWindowTest
{
protected:
    // "GETUSERS" (or "GETCHANNELS") and the window the answer opens.
    template <class F> F& ask(const char* request)
    {
        // Remembered before asking, so a window that is already open is not taken for the answer.
        // An open frmBroadChannel stays on a later list, so for that type this works only while
        // none is open.
        F* before = Forms::find<F>();
        w().Send_UDP_Message(QString::fromLatin1(request), G.NickName, QStringLiteral(" "));
        EXPECT_TRUE(Pump::waitFor([&] { return Forms::find<F>() && Forms::find<F>() != before; }));
        return *Forms::find<F>();
    }
    void tick(QListWidget* list, const char* name)
    {
        const int row = rowOf(list, name);
        // A failed ASSERT leaves only this helper; the calling test runs on with the row unticked.
        ASSERT_GE(row, 0) << name;
        toggleRow(list, row);
    }
    int echoLines(const QString& text)
    {
        int n = 0;
        // Each search starts behind the previous match, so this counts matches, not lines: a text
        // found twice in one line counts 2.
        for (QTextCursor c = w().txtMessages[1]->document()->find(text); !c.isNull();
             c = w().txtMessages[1]->document()->find(text, c))
            ++n;
        return n;
    }
};

TEST_F(MessagingServerTest, WhisperToTwoTickedPeersIsRelayedAndAUserListDuringTheWaitsReplacesTheWindow)
{
    PeerUser ann("Ann"), bob("Bob");
    ASSERT_TRUE(login(ann));
    ASSERT_TRUE(login(bob));
    G.ChatTextColor[1] = QStringLiteral("00000255");
    G.UseLog = true;

    frmBroadcast& first = ask<frmBroadcast>("GETUSERS");
    ASSERT_EQ(first.lstUsers->count(), 3);
    tick(first.lstUsers, "Ann");
    tick(first.lstUsers, "Bob");
    QTest::keyClicks(first.txtSend, "hi");
    QPointer<frmBroadcast> old(&first);
    bool replaced = false;
    // Runs inside the click below, once the send starts to wait. Afterwards first may refer to a
    // deleted window, so the later checks look the form up again.
    WaitHook::setOnWaitBegun([&] {
        w().Send_UDP_Message(QStringLiteral("GETUSERS"), G.NickName, QStringLiteral(" "));
        replaced =
            Pump::waitFor([&] { return Forms::find<frmBroadcast>() && Forms::find<frmBroadcast>() != old; });
    });
    G.DebugLog.clear();
    QTest::mouseClick(first.cmdSend, Qt::LeftButton);
    EXPECT_TRUE(replaced);

    for (PeerUser* p : {&ann, &bob}) {
        const auto whisper = p->waitFor("WHISPER", "me");
        ASSERT_TRUE(whisper) << p->nick().constData();
        // Eight characters of colour from ChatTextColor[1], then the receivers, then the typed
        // text.
        EXPECT_EQ(whisper->data, QByteArray("00000255(To Ann, Bob) hi"));
    }
    // What went out carried each peer's cell in front.
    EXPECT_TRUE(G.DebugLog.contains(QString(cellOf("Ann")) + "00000255(To Ann, Bob) hi"));
    EXPECT_TRUE(G.DebugLog.contains(QString(cellOf("Bob")) + "00000255(To Ann, Bob) hi"));
    EXPECT_EQ(echoLines("(To Ann, Bob) hi"), 1);
    ASSERT_TRUE(Forms::find<frmBroadcast>());
    // The new window has no ticks, yet both peers were served: the receivers were fixed before the
    // replacement.
    EXPECT_TRUE(Forms::find<frmBroadcast>()->tickedUsers().isEmpty());
}

TEST_F(MessagingServerTest, ChannelBroadcastReachesEachMemberOnceWithTheTextAlone)
{
    PeerUser ann("Ann"), bob("Bob");
    ASSERT_TRUE(login(ann, "Lobby"));
    ASSERT_TRUE(login(bob, "Lobby"));
    // Bob is in a second channel too.
    ASSERT_TRUE(bob.send("CREATE2", cellOf("Zed") + "NONE"));
    // The answer shows that Zed exists; asking for the list earlier could miss it.
    ASSERT_TRUE(bob.waitFor("SERVER", "CHANNEL"));
    G.UseLog = true;

    frmBroadChannel& c = ask<frmBroadChannel>("GETCHANNELS");
    ASSERT_EQ(c.lstChannels->count(), 3); // Lobby, Public, Zed
    tick(c.lstChannels, "Lobby");
    tick(c.lstChannels, "Zed");
    QTest::keyClicks(c.txtSend, "hello");
    G.DebugLog.clear();
    c.cmdSend->click();
    // Two cells of 16 characters give the length 0032.
    EXPECT_TRUE(G.DebugLog.contains("0032" + QString(cellOf("Lobby") + cellOf("Zed")) + "hello"));

    for (PeerUser* p : {&ann, &bob}) {
        const auto broad = p->waitFor("BROAD");
        ASSERT_TRUE(broad) << p->nick().constData();
        EXPECT_EQ(broad->name, cellOf("me"));
        EXPECT_EQ(broad->data, QByteArray("hello"));
    }
    // Once only, though Bob is in both channels.
    const auto rest = bob.takeUntilMarker();
    for (const auto& f : rest)
        EXPECT_NE(f.type, QByteArray("BROAD"));
}

TEST_F(MessagingServerTest, StickyMessagesFromAPeerAreShownPagedAndAnswered)
{
    PeerUser ann("Ann");
    ASSERT_TRUE(login(ann));
    ASSERT_TRUE(ann.send("STICKY1", cellOf("me") + "00000000first"));
    ASSERT_TRUE(Pump::waitFor([] { return Forms::find<frmStickyMessage>() != nullptr; }));
    frmStickyMessage& s = *Forms::find<frmStickyMessage>();
    EXPECT_EQ(s.lblStickyNum->text(), "Message 1 of 1");
    ASSERT_TRUE(ann.send("STICKY2", cellOf("me") + "00000000second"));
    ASSERT_TRUE(Pump::waitFor([] { return G.StickyCount == 2; }));
    // Ticked by hand; the label follows the count only at the timer's tick.
    s.tmrUpdate.tick();
    EXPECT_EQ(s.lblStickyNum->text(), "Message 1 of 2");

    QTest::keyClicks(s.txtResponse, "ok");
    s.cmdRespond->click();
    const auto response = ann.waitFor("WHISPER", "me");
    ASSERT_TRUE(response);
    // The quoted message loses its eight colour characters; those in front belong to the reply.
    EXPECT_EQ(response->data, QByteArray("00000000ok\r\n ==> Response to message: first"));
}

} // namespace
