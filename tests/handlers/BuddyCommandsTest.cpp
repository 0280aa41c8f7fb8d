// Pages, reply lines and the buddies' log-ons, log-offs and list, sent by a server peer and
// dispatched by the window's own receiving.

#include "connection/ServerLink.h"
#include "platform/RichTextBox.h"
#include "support/FixedPitch.h"
#include "window/BuddyList.h"
#include "window/PeerConnectedWindow.h"

#include <QAction>
#include <QFontDatabase>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// Drives the window with datagrams from a server peer and checks what each one does to the buddy
// entries, the message panes, the sounds and the global flags. A test loads its buddies first,
// then passes each sub-command through receive(), which returns once the link shows that datagram
// as its latest. The helpers read back panes, sounds and text formats, and these add up over a
// test unless it clears them. Buddy entries and panes are numbered from 1.
class BuddyCommandsTest : public PeerConnectedWindowTest
{
protected:
    void SetUp() override
    {
        PeerConnectedWindowTest::SetUp();
        // The user's own channel, which sign-on data is compared with: a buddy who enters it gets
        // an enabled entry but no notice line.
        G.CurrentChannel = QStringLiteral("Public");
    }
    // Buddies loaded as at start-up: their entries disabled.
    void buddies(const QStringList& names)
    {
        for (const QString& n : names) {
            // The count goes up before it is used, so the first name lands at index 1: {"Ann",
            // "bob"} makes Ann entry 1 and bob entry 2, the numbers enabled() takes.
            G.Buddy[++G.BuddyCount] = n;
            w().Load_Buddy(G.BuddyCount, n);
        }
    }
    bool enabled(int entry) const { return main->mnuBuddy[entry]->isEnabled(); }
    // Sends a sub-command and runs events until the window has handled it.
    void receive(const QByteArray& name, const QByteArray& data)
    {
        // A failed ASSERT leaves only this helper, not the test, so the checks after a failed
        // receive() still run.
        ASSERT_TRUE(peer.sendFrame("SERVER", name, data));
        ASSERT_TRUE(Pump::waitFor([&] {
            return w().serverLink().DatagramType == QLatin1String("SERVER") &&
                   w().serverLink().DatagramName.trimmed() == QString::fromLatin1(name) &&
                   w().serverLink().DatagramData == QString::fromLatin1(data);
        }));
        // Without this, sending the same datagram twice in a row would end the second wait at once
        // on the fields left by the first, as with the repeated SIGNOFF for Ann in the sound test.
        w().serverLink().DatagramType.clear();
    }
    QStringList lines(int tab) const
    {
        // Empty parts are dropped, so the closing line break adds no entry and blank lines in the
        // pane are not counted.
        return main->txtMessages[tab]->Text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    QStringList soundFiles() const
    {
        QStringList out;
        for (const auto& p : sounds.played)
            out << p.file;
        return out;
    }
    // The formats of the runs of the pane's line that reads text.
    std::vector<QTextCharFormat> runsOf(int tab, const QString& text) const
    {
        // A run is a stretch of one format, so a line formatted alike throughout gives one entry.
        // If several lines read the same, the runs of all of them are returned; if none does, the
        // result is empty.
        std::vector<QTextCharFormat> out;
        for (QTextBlock b = main->txtMessages[tab]->document()->begin(); b.isValid(); b = b.next()) {
            if (b.text() != text) continue;
            for (auto it = b.begin(); !it.atEnd(); ++it)
                out.push_back(it.fragment().charFormat());
        }
        return out;
    }
};

} // namespace

TEST_F(BuddyCommandsTest, SignOnAndSignOffSwitchTheBuddysEntryAndTellOfIt)
{
    buddies({"Ann", "bob"});
    const struct
    {
        const char* name;
        QByteArray data;
        // States after the case, carried on from one case to the next: Ann, enabled by the first,
        // stays enabled in the other two. The pane is not cleared either, so the third case still
        // expects the second one's line.
        bool ann, bob;
        QStringList printed; // lines the pane has afterwards
    } cases[] = {
        {"a buddy into the user's own channel, other case",
         DatagramFrame::nameCell(QByteArray("ANN")) + "public ",
         true,
         false,
         {}},
        {"a buddy in another channel",
         DatagramFrame::nameCell(QByteArray("Bob")) + "Side Room  ",
         true,
         true,
         {"Buddy list member bob has logged on in channel Side Room"}},
        {"no buddy",
         DatagramFrame::nameCell(QByteArray("Zed")) + "Elsewhere",
         true,
         true,
         {"Buddy list member bob has logged on in channel Side Room"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        receive("SIGNON", c.data);
        EXPECT_EQ(enabled(1), c.ann);
        EXPECT_EQ(enabled(2), c.bob);
        EXPECT_EQ(lines(1), c.printed);
    }

    // The name is the first 16 characters, padded with blanks; the text behind it is ignored. Case
    // does not matter, and the notice uses the spelling of the buddy list, "bob".
    receive("SIGNOFF", "BOB             whatever follows");
    EXPECT_FALSE(enabled(2));
    EXPECT_TRUE(enabled(1));
    EXPECT_EQ(lines(1).last(), QStringLiteral("Buddy list member bob has logged off"));
    receive("SIGNOFF", "Zed");
    // Still one log-on and one log-off line: a name that is no buddy adds nothing.
    EXPECT_EQ(lines(1).size(), 2);
    EXPECT_TRUE(enabled(1));
}

TEST_F(BuddyCommandsTest, ABuddyNoticeWithoutItsOwnSoundMayPlayTheServerSound)
{
    buddies({"Ann"});
    G.PlaySound = 0;
    G.TabPlaySound[1] = true;
    G.PlayServerSound = true;
    G.ServerSound = QStringLiteral("server.wav");
    G.BuddySignonSound = QStringLiteral("on.wav");
    G.BuddySignoffSound = QStringLiteral("off.wav");
    const QByteArray ann = DatagramFrame::nameCell(QByteArray("Ann"));

    // Ann's entry was never enabled, yet her log-off is announced. The buddy's own sound is not
    // switched on yet, so the server sound plays for the notice line.
    receive("SIGNOFF", ann);
    EXPECT_EQ(soundFiles(), QStringList{"server.wav"});

    G.PlayBuddySignoffSound = true;
    G.PlayBuddySignonSound = true;
    // Drops the server.wav already checked, so the next list holds only what the following three
    // datagrams play.
    sounds.clear();
    receive("SIGNOFF", ann);
    receive("SIGNON", ann + "Lobby");
    receive("SIGNON", ann + "Public"); // into the own channel: neither notice nor sound
    EXPECT_EQ(soundFiles(), (QStringList{"off.wav", "on.wav"}));
    EXPECT_TRUE(G.ServerSoundArmed); // the notice line re-arms it

    // Never while PlaySound is 1, but the server sound stays silenced for the buddy's notice.
    G.PlaySound = 1;
    sounds.clear();
    receive("SIGNOFF", ann);
    EXPECT_TRUE(sounds.played.empty());
    // Three log-offs and the log-on in Lobby; the log-on in Public printed nothing. With PlaySound
    // at 1 the line is still written, only the sound is left out.
    EXPECT_EQ(lines(1).size(), 4);
}

TEST_F(BuddyCommandsTest, BuddyListEnablesTheListedEntriesAndNeverDisablesOne)
{
    buddies({"Ann", "Bob", "Cy"});
    // Names stand between bars and match in any case. The notice follows the order of the buddy
    // list, not of the data: cy comes before ann here, but the line reads "Ann and Cy". The
    // unknown zed is passed over.
    receive("BUDDYLIST", "|cy|zed|ann|");
    EXPECT_TRUE(enabled(1));
    EXPECT_FALSE(enabled(2));
    EXPECT_TRUE(enabled(3));
    EXPECT_EQ(lines(1), QStringList{"Buddies Ann and Cy are logged on"});

    // With a leading ">" the entry is enabled just the same, but no line is printed, so the count
    // stays at 1.
    receive("BUDDYLIST", ">|bob|");
    EXPECT_TRUE(enabled(1));
    EXPECT_TRUE(enabled(2));
    EXPECT_EQ(lines(1).size(), 1);

    // A list without a known buddy prints nothing, and the three entries enabled earlier stay so
    // although none of them is named.
    receive("BUDDYLIST", "|zed|");
    EXPECT_EQ(lines(1).size(), 1);
    EXPECT_TRUE(enabled(1) && enabled(2) && enabled(3));
}

TEST_F(BuddyCommandsTest, PageRestoresTheWindowAndShowsTheBoxWhileOtherDatagramsAreHandled)
{
    buddies({"Ann"});
    G.PlayPageSound = true;
    G.PageSound = QStringLiteral("page.wav");
    G.PlaySound = 2;
    w().show();
    w().showMinimized();
    // The window must really be minimised before the page is sent, as both the sound and the
    // restoring are checked against that state.
    ASSERT_TRUE(Pump::waitFor([&] { return w().isMinimized(); }));

    bool signOnDuringBox = false;
    script()
        .expectMsgBox(QStringLiteral("hi"))
        .title(QStringLiteral("Page from Ann             "))
        .during([&] {
            // Ann's entry starts disabled, so it can become enabled here only if this datagram is
            // handled while the box is open. "Public" is the own channel, which keeps a sign-on
            // sound or line out of the checks below.
            peer.sendFrame("SERVER", "SIGNON", DatagramFrame::nameCell(QByteArray("Ann")) + "Public");
            signOnDuringBox = Pump::waitFor([&] { return enabled(1); });
        });
    // Sent directly rather than through receive(), which would wait for PAGE to be the link's
    // latest datagram, while the SIGNON sent from inside the box comes after it.
    peer.sendFrame("SERVER", "PAGE", DatagramFrame::nameCell(QByteArray("Ann")) + "hi");
    ASSERT_TRUE(Pump::waitFor([&] { return !script().pendingExpectations(); }));
    EXPECT_TRUE(signOnDuringBox);
    ASSERT_NE(script().last(), nullptr);
    // The name cell goes into the title uncut, so the 13 blanks that pad "Ann" to 16 belong to the
    // expected text.
    EXPECT_EQ(script().last()->title, QStringLiteral("Page from Ann             "));
    EXPECT_EQ(script().last()->text, QStringLiteral("hi"));
    EXPECT_EQ(script().last()->style, Mb::OKOnly | Mb::Information);
    EXPECT_EQ(soundFiles(), QStringList{"page.wav"}); // minimised when it came
    EXPECT_FALSE(w().isMinimized());
    EXPECT_TRUE(w().isVisible());
}

TEST_F(BuddyCommandsTest, ResponseLineIsBlackFixedPitchPlainAndLeavesThePaneAndTheFlags)
{
    w().selectTab(3);
    RichTextBox* pane = w().txtMessages[3];
    const QString ownFont = pane->font().family();
    // Read as red, as the echo at the end shows, so a reply line that wrongly took the pane's
    // colour would not pass for black.
    G.ChatTextColor[3] = QStringLiteral("00000255");
    G.EchoInOwnColour = true;
    // Both flags are set to what a normal notice line would change, so the checks below show
    // whether the reply line was treated as one.
    G.ServerSoundArmed = false;

    receive("RESPONSE", "Nickname:   Bob");
    EXPECT_EQ(lines(3), QStringList{"Nickname:   Bob"});
    const std::vector<QTextCharFormat> runs = runsOf(3, QStringLiteral("Nickname:   Bob"));
    // One run means the whole line has a single format, so checking runs[0] covers all of it.
    ASSERT_EQ(runs.size(), 1u);
    const QTextCharFormat& f = runs[0];
    EXPECT_EQ(f.fontFamilies().toStringList().value(0),
              QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    EXPECT_TRUE(isFixedPitch(f.font()));
    EXPECT_LT(f.fontWeight(), QFont::Bold);
    EXPECT_FALSE(f.fontItalic());
    EXPECT_FALSE(f.fontUnderline());
    EXPECT_EQ(f.foreground().color(), QColor(Qt::black));

    // The pane's font is as it was; the history has the line; the notice flags are untouched.
    EXPECT_EQ(pane->font().family(), ownFont);
    EXPECT_EQ(pane->SelFontName(), ownFont);
    EXPECT_EQ(G.MessageHistory[0], QStringLiteral("Nickname:   Bob"));
    EXPECT_TRUE(G.EchoInOwnColour);
    EXPECT_FALSE(G.ServerSoundArmed);
    EXPECT_EQ(w().tabImage(3), 0);
    EXPECT_TRUE(lines(1).isEmpty());

    // The next notice line still takes the user's own colour and its own font.
    receive("MESSAGE", "echo");
    // EchoInOwnColour was left set by the reply, so this line uses it and comes out in the red
    // given to tab 3.
    const std::vector<QTextCharFormat> echo = runsOf(3, QStringLiteral("echo"));
    ASSERT_EQ(echo.size(), 1u);
    EXPECT_EQ(echo[0].foreground().color(), QColor(255, 0, 0));
    EXPECT_GE(echo[0].fontWeight(), QFont::Bold);
    EXPECT_NE(echo[0].fontFamilies().toStringList().value(0),
              QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
}
