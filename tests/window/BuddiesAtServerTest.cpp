// Buddies, pages and reply lines between the window and a peer user at ztchat-server.

#include "connection/DatagramFrame.h"
#include "platform/RichTextBox.h"
#include "support/FixedPitch.h"
#include "window/ServerConnectedWindow.h"
#include "window/frmClient.h"

#include <QAction>
#include <QFontDatabase>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// Joins a window and real peers through a running server, so that what a peer does shows up as
// menu entries, prompts and printed lines in the window. The helpers read the window's state
// afresh at each call.
class BuddiesAtServerTest : public ServerConnectedWindowTest
{
protected:
    // Bob as a buddy loaded at start-up: his entry disabled until the server says otherwise.
    void bobIsABuddy()
    {
        // Buddies count from 1 and share their index with the menu: slot 1 belongs to mnuBuddy[1],
        // while mnuBuddy[0] is the refresh entry.
        G.Buddy[1] = QStringLiteral("Bob");
        G.BuddyCount = 1;
        w().Load_Buddy(1, G.Buddy[1]);
        w().mnuBuddy[0]->setText(QStringLiteral("Refresh Buddy List"));
        w().mnuBuddy[0]->setEnabled(true);
    }
    bool entryEnabled() { return w().mnuBuddy[1]->isEnabled(); }
    QStringList lines()
    {
        // Empty parts are dropped, so blank lines neither match nor count when the number of lines
        // is compared.
        return w().txtMessages[w().selectedTab()]->Text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    bool printed(const QString& line)
    {
        // Reads the pane again on each try, as lines arrive while events are pumped. It also holds
        // for a line printed earlier, so it proves a new line only where the text has not appeared
        // before.
        return Pump::waitFor([&] { return lines().contains(line); });
    }
};

} // namespace

TEST_F(BuddiesAtServerTest, ABuddysLogOnAndOffSwitchItsEntryAndRefreshAsksTheServer)
{
    bobIsABuddy();
    PeerUser bob("Bob");
    // A channel other than the user's own, since only then is the log-on printed as a notice.
    ASSERT_TRUE(login(bob, "Elsewhere"));
    EXPECT_TRUE(printed(QStringLiteral("Buddy list member Bob has logged on in channel Elsewhere")));
    EXPECT_TRUE(entryEnabled());

    bob.logoff();
    EXPECT_TRUE(printed(QStringLiteral("Buddy list member Bob has logged off")));
    EXPECT_FALSE(entryEnabled());

    // Into the user's own channel: the entry goes on without a notice.
    const qsizetype before = lines().size();
    PeerUser bob2("Bob");
    ASSERT_TRUE(login(bob2, "Public"));
    // The entry is the only visible sign of this log-on, so it is awaited first; a line count
    // taken sooner could match merely because nothing had arrived yet.
    ASSERT_TRUE(Pump::waitFor([&] { return entryEnabled(); }));
    EXPECT_EQ(lines().size(), before);

    // Switched off by hand, so that only the server's answer to the refresh can switch it on
    // again.
    w().mnuBuddy[1]->setEnabled(false);
    w().mnuBuddy[0]->trigger();
    EXPECT_TRUE(server->waitForOutput(QStringLiteral("GETBUDDIES  |me              |0001| ")));
    EXPECT_TRUE(printed(QStringLiteral("Buddy Bob is logged on")));
    EXPECT_TRUE(entryEnabled());

    // A buddy's entry starts a message to that buddy: the user list is asked for.
    w().mnuBuddy[1]->trigger();
    EXPECT_TRUE(G.BroadcastPreselect);
    // The name is kept as a cell of 16: three letters and 13 blanks.
    EXPECT_EQ(G.BroadcastPreselectName, QStringLiteral("Bob             "));
    EXPECT_TRUE(server->waitForOutput(QStringLiteral("GETUSERS    |me              |0001| ")));
}

TEST_F(BuddiesAtServerTest, APageFromThePeerRestoresTheWindowWithTheSendersCellInTheTitle)
{
    PeerUser bob("Bob");
    ASSERT_TRUE(login(bob));
    w().show();
    w().showMinimized();
    // Without this wait the last check could pass on a window that had never been minimized.
    ASSERT_TRUE(Pump::waitFor([&] { return w().isMinimized(); }));

    script()
        .expectMsgBox(QStringLiteral("Are you there?"))
        .title(QStringLiteral("Page from Bob             "));
    // The data is the 16-character cell of the user being paged, followed directly by the text.
    // The sender's name is not in it, yet the title shows Bob's cell.
    bob.send("PAGE", DatagramFrame::nameCell(QByteArray("me")) + "Are you there?");
    ASSERT_TRUE(Pump::waitFor([&] { return !script().pendingExpectations(); }));
    ASSERT_NE(script().last(), nullptr);
    EXPECT_EQ(script().last()->title, QStringLiteral("Page from Bob             "));
    EXPECT_EQ(script().last()->text, QStringLiteral("Are you there?"));
    EXPECT_FALSE(w().isMinimized());
}

TEST_F(BuddiesAtServerTest, WhoisBringsFixedPitchReplyLinesIntoTheSelectedTab)
{
    PeerUser bob("Bob");
    ASSERT_TRUE(login(bob));
    RichTextBox* pane = w().txtMessages[1];
    // Noted before the reply arrives, to compare with at the end.
    const QString ownFont = pane->font().family();

    // As Query User sends it: the word and the user's name cell.
    w().Send_UDP_Message(QStringLiteral("COMMAND"), G.NickName,
                         QStringLiteral("WHOIS ") + QString::fromLatin1(bob.cell()));
    // This line is awaited; the real name must already be in the pane by then, as the next check
    // does not wait.
    ASSERT_TRUE(printed(QStringLiteral("Version:    5.01")));
    EXPECT_TRUE(lines().contains(QStringLiteral("Real name:  Peer Person")));

    const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    // Counted so that the format checks cannot pass by finding no line to look at: one nickname
    // line and one real name line make 2.
    int replyLines = 0;
    for (QTextBlock b = pane->document()->begin(); b.isValid(); b = b.next()) {
        if (!b.text().startsWith(QLatin1String("Nickname:")) &&
            !b.text().startsWith(QLatin1String("Real name:")))
            continue;
        ++replyLines;
        // A block may hold several fragments with formats of their own, so each is checked and not
        // just the first.
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            EXPECT_EQ(f.fontFamilies().toStringList().value(0), fixed);
            EXPECT_TRUE(isFixedPitch(f.font()));
            EXPECT_EQ(f.foreground().color(), QColor(Qt::black));
            EXPECT_LT(f.fontWeight(), QFont::Bold);
        }
    }
    EXPECT_EQ(replyLines, 2);
    // The fixed font may only lie on the reply's own characters: both the pane's font and the one
    // at its selection must be as before, or later lines would come out in the fixed font too.
    EXPECT_EQ(pane->font().family(), ownFont);
    EXPECT_EQ(pane->SelFontName(), ownFont);
}
