// The input line through real key and mouse events on the main window: each form of
// typed line with the datagrams a peer on 127.0.0.1 receives, recall, tag keys, macros,
// the mute key and the popup menu.

#include "window/InputLine.h"

#include "automation/PluginTestSupport.h"
#include "connection/ServerLink.h"
#include "platform/RichTextBox.h"
#include "platform/WaitHook.h"
#include "settings/Globals.h"
#include "support/UdpPeer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QWindow>
#include <functional>

namespace {

const QByteArray kRed = "00000255";  // the colour text of tab 1
const QByteArray kBlue = "16711680"; // tab 3

QByteArray cell(const char* name)
{
    return DatagramFrame::nameCell(QByteArray(name));
}

class InputLineTest : public PluginHostTest
{
protected:
    void SetUp() override
    {
        PluginHostTest::SetUp();
        ASSERT_TRUE(peer.bound());
        writeIni({QStringLiteral("Autosave=False")});
        frmClient& client = load();
        G.NickName = QStringLiteral("alice");
        G.ChatTextColor[1] = QString::fromLatin1(kRed);
        G.ChatTextColor[3] = QString::fromLatin1(kBlue);
        // Every request goes to LastServer at ServerPort: here, the peer.
        G.LastServer = QStringLiteral("127.0.0.1");
        G.ServerPort = peer.port();
        ServerLink& link = client.serverLink();
        link.udpClient.close();
        link.udpClient.setRemoteHost(G.LastServer);
        link.udpClient.setRemotePort(G.ServerPort);
        ASSERT_TRUE(link.udpClient.bind(0));
        client.Set_Connected_State();
        for (int n = 1; n <= 6; ++n)
            client.setTabCaption(n, QStringLiteral("Room%1").arg(n));
        client.txtSend->setFocus();
    }

    frmClient& w() { return *main; }
    InputLine& input() { return w().inputLine(); }
    QString line() { return input().lineText(); }

    void type(const QString& text) { QTest::keyClicks(w().txtSend, text); }
    void enter() { QTest::keyClick(w().txtSend, Qt::Key_Return); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(w().txtSend, k, m); }
    void send(const QString& text)
    {
        type(text);
        enter();
    }

    // Nothing went out before: the next datagram is the chat line sent now.
    ::testing::AssertionResult nothingSentSoFar()
    {
        w().txtSend->clear();
        send(QStringLiteral("marker"));
        return peer.expectFrame("CHAT", "alice", kRed + "marker");
    }

    // The last line of a chat pane, and the colour it was drawn in.
    static QString lastLine(RichTextBox* pane)
    {
        QString text = pane->Text();
        while (text.endsWith(QStringLiteral("\r\n")))
            text.chop(2);
        return text.split(QStringLiteral("\r\n")).last();
    }
    static QColor colourOf(RichTextBox* pane, const QString& text)
    {
        const QTextCursor found = pane->document()->find(text);
        return found.isNull() ? QColor() : found.charFormat().foreground().color();
    }

    void addWhisperTargets(int tab, std::initializer_list<const char*> names)
    {
        for (const char* n : names)
            w().lstWhisper[tab]->addItem(QString::fromLatin1(cell(n)));
    }

    UdpPeer peer;
};

} // namespace

// ---- Lines and what they send ----

TEST_F(InputLineTest, PlainChatFromTabOneAndTabThreeCarriesTheTabsColour)
{
    send(QStringLiteral("hello there"));
    EXPECT_TRUE(peer.expectFrame("CHAT", "alice", kRed + "hello there"));
    EXPECT_EQ(line(), QString()); // an Enter types no line break
    EXPECT_EQ(G.TabSendText[1], QString());
    EXPECT_EQ(input().MessageStack[9], QStringLiteral("hello there"));
    EXPECT_EQ(input().StackPosition, 10);
    EXPECT_FALSE(w().tmrUDP.Enabled());
    EXPECT_EQ(w().txtMessages[1]->Text(), QString()); // chat lines are not echoed

    w().selectTab(3);
    G.UdpTimeoutFlag = true;
    enter(); // an empty line goes as twelve blanks
    EXPECT_TRUE(peer.expectFrame("CHAT3", "alice", kBlue + "            "));
    EXPECT_TRUE(w().tmrUDP.Enabled());
    EXPECT_EQ(w().tmrUDP.Interval(), 10000);
    EXPECT_EQ(input().MessageStack[9], QStringLiteral("            "));
    EXPECT_EQ(input().MessageStack[8], QStringLiteral("hello there"));
}

TEST_F(InputLineTest, WhisperGoesToEveryTickedUserWithTheHeaderAndIsEchoedInOwnColour)
{
    addWhisperTargets(1, {"bob", "carol"});
    w().chkWhisper->setChecked(true);
    send(QStringLiteral("hi both"));
    EXPECT_TRUE(peer.expectFrame("WHISPER", "alice", cell("bob") + kRed + "(To bob, carol) hi both"));
    EXPECT_TRUE(peer.expectFrame("WHISPER", "alice", cell("carol") + kRed + "(To bob, carol) hi both"));
    EXPECT_EQ(lastLine(w().txtMessages[1]), QStringLiteral("(To bob, carol) hi both"));
    EXPECT_EQ(colourOf(w().txtMessages[1], QStringLiteral("(To bob, carol) hi both")), QColor(255, 0, 0));
    EXPECT_FALSE(G.EchoInOwnColour); // the notice took both flags back
    EXPECT_TRUE(G.ServerSoundArmed);
    EXPECT_EQ(line(), QString());
    EXPECT_EQ(input().MessageStack[9], QStringLiteral("hi both"));

    // One target: no header in the whisper, always in the echo.
    w().lstWhisper[1]->clear();
    addWhisperTargets(1, {"bob"});
    send(QStringLiteral("just you"));
    EXPECT_TRUE(peer.expectFrame("WHISPER", "alice", cell("bob") + kRed + "just you"));
    EXPECT_EQ(lastLine(w().txtMessages[1]), QStringLiteral("(To bob) just you"));
}

TEST_F(InputLineTest, EventsDuringTheWhisperPausesChangeNeitherTargetsNorAnotherTabsText)
{
    addWhisperTargets(1, {"bob", "carol"});
    w().chkWhisper->setChecked(true);
    WaitHook::setOnWaitBegun([&] {
        // While the first pause runs: another tab is chosen, its draft shows, the list of
        // tab 1 changes and the user presses Enter again.
        w().selectTab(2);
        w().txtSend->setPlainText(QStringLiteral("draft of tab 2"));
        G.TabSendText[2] = QStringLiteral("draft of tab 2");
        addWhisperTargets(1, {"dave"});
        enter();
    });
    send(QStringLiteral("hi both"));
    EXPECT_TRUE(peer.expectFrame("WHISPER", "alice", cell("bob") + kRed + "(To bob, carol) hi both"));
    EXPECT_TRUE(peer.expectFrame("WHISPER", "alice", cell("carol") + kRed + "(To bob, carol) hi both"));
    EXPECT_EQ(line(), QStringLiteral("draft of tab 2")); // neither wiped nor given a line break
    EXPECT_EQ(G.TabSendText[2], QStringLiteral("draft of tab 2"));
    EXPECT_EQ(G.TabSendText[1], QString());
    EXPECT_EQ(input().MessageStack[8], QString()); // stacked once
    w().txtSend->clear();
    w().selectTab(1);
    w().chkWhisper->setChecked(false);
    EXPECT_TRUE(nothingSentSoFar());
}

TEST_F(InputLineTest, ClosingTheWindowDuringAWhisperPauseSendsNoMore)
{
    addWhisperTargets(1, {"bob", "carol"});
    w().chkWhisper->setChecked(true);
    WaitHook::setOnWaitBegun([&] { w().close(); });
    send(QStringLiteral("bye"));
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->Unloading);
    EXPECT_EQ(input().MessageStack[9], QString());
    // The window may go from here on.
    EXPECT_TRUE(peer.expectFrame("WHISPER", "alice", cell("bob") + kRed + "(To bob, carol) bye"));
    // The unload logs off; carol's whisper never follows.
    EXPECT_TRUE(peer.expectFrame("LOGOFF", "alice", " "));
    EXPECT_FALSE(peer.receive(200).has_value());
}

TEST_F(InputLineTest, AliasWhisperFindsTheNicknameAndAnUnknownAliasIsDiscarded)
{
    G.UserAlias[1] = QStringLiteral("big boss robert");
    G.UserAlias[2] = QStringLiteral("bob roberta");
    G.UserAlias[3] = QStringLiteral("BOB someone");
    G.UserAliasCount = 3;
    send(QStringLiteral("/w  bob   hello  "));
    EXPECT_TRUE(peer.expectFrame("WHISPER", "alice", cell("Roberta") + kRed + "hello"));
    EXPECT_EQ(lastLine(w().txtMessages[1]), QStringLiteral("(To Roberta) hello"));
    EXPECT_EQ(input().MessageStack[9], QStringLiteral("/w  bob   hello  "));

    // The first entry that matches wins, whatever the case; the alias alone sends no text.
    send(QStringLiteral("/W Bob hi"));
    EXPECT_TRUE(peer.expectFrame("WHISPER", "alice", cell("Roberta") + kRed + "hi"));
    send(QStringLiteral("/W big"));
    EXPECT_TRUE(peer.expectFrame("WHISPER", "alice", cell("Boss robert") + kRed));

    send(QStringLiteral("/W nobody hi"));
    EXPECT_EQ(w().lblMessage->text(), QStringLiteral("Alias 'nobody' not found, message discarded"));
    EXPECT_EQ(line(), QString());
    EXPECT_EQ(input().MessageStack[9], QStringLiteral("/W big")); // not stacked
    EXPECT_TRUE(nothingSentSoFar());
}

TEST_F(InputLineTest, ReplyGoesToTheLastWhispererAndHandsOverAPendingOne)
{
    G.ReplyToUser = QString::fromLatin1(cell("carol"));
    type(QStringLiteral("/r "));
    G.PendingReplyTo = QString::fromLatin1(cell("dave")); // a whisper came in meanwhile
    type(QStringLiteral("thanks"));
    EXPECT_EQ(w().lblMessage->text(), QStringLiteral("Replying to carol           "));
    EXPECT_EQ(G.ReplyToUser, QString::fromLatin1(cell("carol"))); // kept while the reply is typed
    enter();
    EXPECT_TRUE(peer.expectFrame("WHISPER", "alice", cell("carol") + kRed + "thanks"));
    EXPECT_EQ(lastLine(w().txtMessages[1]), QStringLiteral("(To carol) thanks"));
    EXPECT_EQ(G.ReplyToUser, QString::fromLatin1(cell("dave")));
    EXPECT_EQ(G.PendingReplyTo, QString());
    EXPECT_EQ(w().lblMessage->text(), QStringLiteral("Reply command now set to reply to dave            "));

    send(QStringLiteral("/REPLY again"));
    EXPECT_TRUE(peer.expectFrame("WHISPER", "alice", cell("dave") + kRed + "again"));

    // A pending name equal to the target is cleared too, so no older name comes back later.
    G.PendingReplyTo = G.ReplyToUser;
    type(QStringLiteral("x"));
    EXPECT_EQ(G.PendingReplyTo, QString());
}

TEST_F(InputLineTest, ReplyWithoutAWhispererSendsNothingAndKeepsTheLine)
{
    send(QStringLiteral("/r hello"));
    EXPECT_EQ(line(), QStringLiteral("/r hello"));
    EXPECT_EQ(w().lblMessage->text(), QStringLiteral("No one has whispered to you yet"));
    EXPECT_TRUE(nothingSentSoFar());
}

TEST_F(InputLineTest, BroadcastAnsweredYesGoesToEveryoneAndUnticksTheBox)
{
    w().chkBroadcast->setChecked(true);
    type(QStringLiteral("to all"));
    // The Enter's key-down shows the warning; a tab switch and another Enter during the box
    // change nothing of what is sent.
    script()
        .expectMsgBox(QStringLiteral("You have chosen to broadcast your message to everyone on the server.  "
                                     "Are you sure that this is what you want to do?"),
                      Mb::Yes)
        .title(QStringLiteral("Warning! Broadcasting to everyone"))
        .during([&] {
            EXPECT_EQ(w().lblMessage->text(), QString()); // the handler cleared the warning
            w().selectTab(2);
            w().txtSend->setPlainText(QStringLiteral("tab 2 text"));
            enter();
        });
    enter();
    EXPECT_EQ(script().last()->style, Mb::YesNo | Mb::Question);
    EXPECT_TRUE(peer.expectFrame("BROAD", "alice", "to all"));
    EXPECT_FALSE(w().chkBroadcast->isChecked());
    EXPECT_EQ(line(), QStringLiteral("tab 2 text"));
    EXPECT_EQ(G.TabSendText[1], QString());
    EXPECT_EQ(input().MessageStack[9], QStringLiteral("to all"));
    w().selectTab(1);
    EXPECT_TRUE(nothingSentSoFar());
}

TEST_F(InputLineTest, BroadcastAnsweredNoSendsNothingAndKeepsTheLine)
{
    w().chkBroadcast->setChecked(true);
    input().boldActive = true;
    type(QStringLiteral("/join x"));
    // Any key-down shows the warning while the box is ticked.
    key(Qt::Key_Home);
    EXPECT_EQ(w().lblMessage->text(),
              QStringLiteral("WARNING: This broadcasts a message to everyone on the server"));
    EXPECT_TRUE(w().lblMessage->font().bold());
    EXPECT_EQ(w().tmrClearMessage.Interval(), 10000);
    key(Qt::Key_End);

    script().expectMsgBox(QStringLiteral("You have chosen to broadcast"), Mb::No);
    enter();
    EXPECT_TRUE(w().chkBroadcast->isChecked());
    EXPECT_EQ(line(), QStringLiteral("/join x")); // kept as typed: the Enter adds no line break
    EXPECT_FALSE(input().boldActive);
    EXPECT_EQ(input().MessageStack[9], QString());
    w().chkBroadcast->setChecked(false);
    EXPECT_TRUE(nothingSentSoFar());
}

TEST_F(InputLineTest, ServerCommandAndTheDebugWord)
{
    send(QStringLiteral("/join Lobby"));
    EXPECT_TRUE(peer.expectFrame("COMMAND", "alice", "join Lobby"));
    EXPECT_EQ(input().MessageStack[9], QStringLiteral("/join Lobby"));

    script().expectMsgBox(QStringLiteral("Debug mode is now True")).title(QStringLiteral("Debug Mode"));
    send(QStringLiteral("!probe"));
    EXPECT_EQ(script().last()->style, Mb::OKOnly | Mb::Information);
    EXPECT_TRUE(peer.expectFrame("CHAT", "alice", kRed + "Debug mode for alice is now True"));
    EXPECT_TRUE(G.DebugMode);
    EXPECT_FALSE(w().txtDebug->isHidden());
    EXPECT_EQ(line(), QString());
    EXPECT_EQ(input().MessageStack[9], QStringLiteral("/join Lobby")); // not stacked

    // Any character after the word flips it back and stays alone in the line.
    type(QStringLiteral("!PROBE"));
    script().expectMsgBox(QStringLiteral("Debug mode is now False"));
    type(QStringLiteral("z"));
    EXPECT_TRUE(peer.expectFrame("CHAT", "alice", kRed + "Debug mode for alice is now False"));
    EXPECT_FALSE(G.DebugMode);
    EXPECT_TRUE(w().txtDebug->isHidden());
    EXPECT_EQ(line(), QStringLiteral("z"));
}

TEST_F(InputLineTest, PluginPrefixStartsThePluginAndIsNotStacked)
{
    const QString verse = addPlugin(QStringLiteral("verse"));
    G.LocalPortInUse = 3209;
    input().italicsActive = true;
    send(QStringLiteral("\\verse john 3:16 "));
    ASSERT_EQ(desktop.started.size(), 1u);
    EXPECT_EQ(desktop.started[0].program, verse);
    EXPECT_EQ(scratchBytes(QStringLiteral("verse.txt")).toStdString(), "Port=3209\r\nData=john 3:16\r\n");
    EXPECT_EQ(line(), QString());
    EXPECT_EQ(input().MessageStack[9], QString());
    EXPECT_TRUE(input().italicsActive); // tag flags untouched
    EXPECT_TRUE(nothingSentSoFar());
}

TEST_F(InputLineTest, ALineTooLongForAFrameStaysUnsent)
{
    const QString longLine(9992, QLatin1Char('x')); // the colour text makes it 10000
    w().txtSend->setPlainText(longLine);
    w().txtSend->moveCursor(QTextCursor::End);
    enter();
    EXPECT_EQ(w().lblMessage->text(), QStringLiteral("Line too long to send"));
    EXPECT_EQ(line(), longLine);
    EXPECT_EQ(input().MessageStack[9], QString());

    w().txtSend->setPlainText(longLine.left(9991));
    w().txtSend->moveCursor(QTextCursor::End);
    enter();
    EXPECT_TRUE(peer.expectFrame("CHAT", "alice", kRed + longLine.left(9991).toLatin1()));
}

// ---- Editing keys ----

TEST_F(InputLineTest, UpAndDownRecallTheSentLinesInACycleOfTen)
{
    for (const char* l : {"one", "two", "three"}) {
        send(QString::fromLatin1(l));
        ASSERT_TRUE(peer.receive().has_value());
    }
    type(QStringLiteral("half typed"));
    QStringList shown;
    for (int i = 0; i < 11; ++i) {
        key(Qt::Key_Up);
        shown << line();
    }
    EXPECT_EQ(shown, (QStringList{"three", "two", "one", "", "", "", "", "", "", "", "three"}));
    EXPECT_EQ(w().txtSend->textCursor().position(), 5); // caret at the end

    key(Qt::Key_Down);
    EXPECT_EQ(line(), QString()); // from slot 9 round to slot 0
    key(Qt::Key_PageUp);
    EXPECT_EQ(line(), QStringLiteral("three"));
    key(Qt::Key_PageUp);
    EXPECT_EQ(line(), QStringLiteral("two"));

    // Sending sets the position back: the next Down shows the oldest slot.
    enter();
    ASSERT_TRUE(peer.expectFrame("CHAT", "alice", kRed + "two"));
    key(Qt::Key_Down);
    EXPECT_EQ(input().StackPosition, 0);

    // Without UseArrows the arrows only move the caret, and show no warning.
    G.UseArrows = false;
    w().chkBroadcast->setChecked(true);
    w().Show_Status_Message(QString(), false, 0);
    w().txtSend->setPlainText(QStringLiteral("abc\ndef"));
    w().txtSend->moveCursor(QTextCursor::End);
    key(Qt::Key_Up);
    EXPECT_EQ(line(), QStringLiteral("abc\r\ndef"));
    EXPECT_EQ(w().txtSend->textCursor().position(), 3);
    key(Qt::Key_Down);
    EXPECT_EQ(w().txtSend->textCursor().position(), 7);
    EXPECT_EQ(w().lblMessage->text(), QString());
    EXPECT_EQ(input().StackPosition, 0);
}

TEST_F(InputLineTest, TagKeysAppendTheirTagsAndTheirCharactersAreDropped)
{
    type(QStringLiteral("so "));
    w().txtSend->moveCursor(QTextCursor::Start); // the tag still goes at the end
    key(Qt::Key_B, Qt::ControlModifier);
    type(QStringLiteral("bold"));
    key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(line(), QStringLiteral("so [b]bold[/b]"));
    EXPECT_FALSE(input().boldActive);

    // The four colour and font tags share one flag: any of them closes the open one.
    key(Qt::Key_P, Qt::ControlModifier);
    key(Qt::Key_G, Qt::ControlModifier);
    key(Qt::Key_I, Qt::ControlModifier);
    key(Qt::Key_U, Qt::ControlModifier);
    key(Qt::Key_R, Qt::ControlModifier);
    key(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(line(), QStringLiteral("so [b]bold[/b][p][/gr][i][u][rd][/bl]"));
    EXPECT_TRUE(input().italicsActive);
    EXPECT_TRUE(input().underlineActive);
    EXPECT_FALSE(input().proportionalactive);

    // Ctrl+Shift+B inserts nothing and types nothing.
    key(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(line(), QStringLiteral("so [b]bold[/b][p][/gr][i][u][rd][/bl]"));

    // Backspace in an empty line clears every flag.
    w().txtSend->clear();
    key(Qt::Key_Backspace);
    EXPECT_FALSE(input().italicsActive);
    EXPECT_FALSE(input().underlineActive);
}

TEST_F(InputLineTest, CtrlAndADigitPutsThePresetMacroIn)
{
    G.Macro[5] = QStringLiteral("macro five");
    type(QStringLiteral("half"));
    key(Qt::Key_5, Qt::ControlModifier);
    EXPECT_EQ(line(), QStringLiteral("macro five"));

    G.MacroOverlay = false;
    w().txtSend->setPlainText(QStringLiteral("half "));
    key(Qt::Key_5, Qt::ControlModifier);
    EXPECT_EQ(line(), QStringLiteral("half macro five"));
    EXPECT_EQ(w().txtSend->textCursor().position(), 15);

    // The keypad's digits are other keys.
    key(Qt::Key_5, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(line(), QStringLiteral("half macro five"));
    enter();
    EXPECT_TRUE(peer.expectFrame("CHAT", "alice", kRed + "half macro five"));
}

TEST_F(InputLineTest, AltMTogglesMuteWithoutTypingAnything)
{
    type(QStringLiteral("ab"));
    key(Qt::Key_M, Qt::AltModifier);
    EXPECT_TRUE(G.SoundMuted);
    EXPECT_FALSE(w().lblMute->isHidden());
    EXPECT_TRUE(w().mnuMute->isChecked());
    EXPECT_EQ(w().lblMessage->text(), QStringLiteral("Sound muted"));
    EXPECT_FALSE(w().lblMessage->font().bold());
    EXPECT_EQ(w().tmrClearMessage.Interval(), 5000);
    EXPECT_EQ(line(), QStringLiteral("ab"));

    key(Qt::Key_M, Qt::AltModifier);
    EXPECT_FALSE(G.SoundMuted);
    EXPECT_TRUE(w().lblMute->isHidden());
    EXPECT_FALSE(w().mnuMute->isChecked());
    EXPECT_EQ(w().lblMessage->text(), QStringLiteral("Sound unmuted"));

    // The menu item runs the same command.
    w().mnuMute->trigger();
    EXPECT_TRUE(G.SoundMuted);
    EXPECT_TRUE(w().mnuMute->isChecked());
}

TEST_F(InputLineTest, KeyUpKeepsTheUnsentTextOfTheSelectedTab)
{
    type(QStringLiteral("draft"));
    EXPECT_EQ(G.TabSendText[1], QStringLiteral("draft"));
    key(Qt::Key_Backspace);
    EXPECT_EQ(G.TabSendText[1], QStringLiteral("draf"));
}

// A line holding nothing but a pasted line break counts as empty: the key's release clears it,
// and the tab keeps no unsent text. Pasted with Ctrl+V (its release is the key-up) or from the
// line's menu, the clipboard's CR LF and its lone LF alike.
TEST_F(InputLineTest, APastedLoneLineBreakIsEmptiedWhenAKeyIsReleased)
{
    struct Case
    {
        const char* what;
        QString clipboard;
        bool fromMenu;
    };
    const Case cases[] = {
        {"Ctrl+V, LF", QStringLiteral("\n"), false},
        {"menu Paste, LF", QStringLiteral("\n"), true},
        {"menu Paste, CR LF", QStringLiteral("\r\n"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w().txtSend->clear();
        G.TabSendText[1] = QStringLiteral("stale");
        QGuiApplication::clipboard()->setText(c.clipboard);
        if (c.fromMenu) {
            w().mPaste->trigger();
            ASSERT_EQ(line(), QStringLiteral("\r\n")) << "the paste put in no lone line break";
            key(Qt::Key_Shift);
        } else {
            QTest::keyPress(w().txtSend, Qt::Key_V, Qt::ControlModifier);
            ASSERT_EQ(line(), QStringLiteral("\r\n")) << "Ctrl+V put in no lone line break";
            QTest::keyRelease(w().txtSend, Qt::Key_V, Qt::ControlModifier);
        }
        EXPECT_EQ(line(), QString());
        EXPECT_EQ(w().txtSend->document()->blockCount(), 1);
        EXPECT_EQ(G.TabSendText[1], QString());
    }
    // A break with text beside it is a line of its own and stays.
    w().txtSend->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("a\n"));
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(line(), QStringLiteral("a\r\n"));
    EXPECT_EQ(G.TabSendText[1], QStringLiteral("a\r\n"));
}

// ---- The popup menu ----

TEST_F(InputLineTest, PopupMacrosShowTheirTrimmedTextAndSendAsStored)
{
    G.PopUpMacro[2] = QStringLiteral("  hi & bye  ");
    G.PopUpMacro[4] = QStringLiteral("   ");
    w().Load_Popup_Macros();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(w().mSendMacro[i]->isVisible(), i == 2) << i;
    EXPECT_EQ(w().mSendMacro[2]->text(), QStringLiteral("hi && bye"));
    EXPECT_TRUE(w().mSendDash->isVisible());

    QTest::mouseClick(w().txtSend->viewport(), Qt::RightButton);
    EXPECT_TRUE(w().mSendWindow->isVisible());
    w().mSendWindow->hide();

    w().mSendMacro[2]->trigger();
    EXPECT_TRUE(peer.expectFrame("CHAT", "alice", kRed + "  hi & bye  "));
    EXPECT_EQ(line(), QString());

    G.PopupMacroAutosend = false;
    w().mSendMacro[2]->trigger();
    EXPECT_EQ(line(), QStringLiteral("  hi & bye  "));
    EXPECT_EQ(w().txtSend->textCursor().position(), 12);

    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    w().mPaste->trigger();
    EXPECT_EQ(line(), QStringLiteral("pasted"));

    G.PopUpMacro[2].clear();
    w().Load_Popup_Macros();
    EXPECT_FALSE(w().mSendMacro[2]->isVisible());
    EXPECT_FALSE(w().mSendDash->isVisible());
    EXPECT_TRUE(nothingSentSoFar());
}

// ---- The chat panes' menu states ----

TEST_F(InputLineTest, PressInAChatPaneSetsTheChatMenuStates)
{
    RichTextBox* pane = w().txtMessages[2];
    pane->setText(QStringLiteral("some line"));
    G.ShowInPreview[2] = false;
    G.TabPlaySound[2] = true;
    QTest::mouseClick(pane->viewport(), Qt::RightButton);
    EXPECT_TRUE(w().mChat->isVisible());
    w().mChat->hide();
    for (QAction* a : {w().mnuCopy, w().mnuCut, w().mnuPrint, w().mnuShowTime})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_FALSE(w().mnuWatchInPreview->isChecked());
    EXPECT_TRUE(w().mnuTabPlaySound->isChecked());
    EXPECT_FALSE(w().mnuCopySelected->isEnabled());

    // A selection enables the File menu's items at once and the pane menu's at the next press;
    // the right press keeps it.
    pane->setSelStart(0);
    pane->setSelLength(4);
    EXPECT_TRUE(w().mnuCopySelected->isEnabled());
    EXPECT_TRUE(w().mnuPrintSelected->isEnabled());
    QTest::mouseClick(pane->viewport(), Qt::RightButton);
    w().mChat->hide();
    EXPECT_EQ(pane->SelLength(), 4);
    for (QAction* a : {w().mnuCopy, w().mnuCut, w().mnuPrint, w().mnuShowTime})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    pane->setSelLength(0);
    EXPECT_FALSE(w().mnuCopySelected->isEnabled());
}

// ---- Keys whose release or meaning lies elsewhere ----

TEST_F(InputLineTest, AnEnterReleasedElsewhereLeavesNoLineBreakInTheNextLine)
{
    ASSERT_TRUE(showActive(w()));
    QWidget elsewhere; // another user's window, or a box's
    elsewhere.resize(200, 100);
    RichTextBox* pane = w().txtMessages[1];

    // Each way presses Enter on the window and lets its release go where it goes.
    const struct
    {
        const char* how;
        std::function<void()> enterHeld;
    } ways[] = {
        {"another window activated",
         [&] {
             type(QStringLiteral("first line"));
             QTest::keyPress(w().windowHandle(), Qt::Key_Return);
             EXPECT_TRUE(peer.expectFrame("CHAT", "alice", kRed + "first line"));
             ASSERT_TRUE(showActive(elsewhere));
             QTest::keyRelease(elsewhere.windowHandle(), Qt::Key_Return);
         }},
        {"a box",
         [&] {
             type(QStringLiteral("!probe"));
             script().expectMsgBox(QStringLiteral("Debug mode is now")).during([&] {
                 ASSERT_TRUE(showActive(elsewhere));
                 QTest::keyRelease(elsewhere.windowHandle(), Qt::Key_Return);
             });
             QTest::keyPress(w().windowHandle(), Qt::Key_Return);
             const auto debug = peer.receiveFrame();
             ASSERT_TRUE(debug);
             EXPECT_EQ(debug->type, QByteArray("CHAT"));
         }},
        {"the own line back with its popup",
         [&] {
             const qsizetype before = pane->Text().count(QStringLiteral("first line"));
             type(QStringLiteral("first line"));
             QTest::keyPress(w().windowHandle(), Qt::Key_Return);
             EXPECT_TRUE(peer.expectFrame("CHAT", "alice", kRed + "first line"));
             // The server's copy of the line, dispatched as it arrives.
             w().serverLink().Process_UDP_Message(
                 DatagramFrame::buildText(QStringLiteral("CHAT"), QString::fromLatin1(cell("alice")),
                                          QString::fromLatin1(kRed + "first line")));
             ASSERT_GT(pane->Text().count(QStringLiteral("first line")), before);
             // The popup brought the window forward; the input line kept the focus.
             EXPECT_EQ(QApplication::focusWidget(), w().txtSend);
             QTest::keyRelease(w().windowHandle(), Qt::Key_Return);
         }},
    };
    const struct
    {
        QString typed;
        QByteArray type, data;
    } nextLines[] = {
        {QStringLiteral("second line after clicking"), "CHAT", kRed + "second line after clicking"},
        {QStringLiteral("/join Lobby"), "COMMAND", "join Lobby"},
    };
    ASSERT_TRUE(G.MessagePopup);
    for (const auto& way : ways) {
        for (const auto& next : nextLines) {
            SCOPED_TRACE(std::string(way.how) + ", then " + next.typed.toStdString());
            ASSERT_TRUE(showActive(w()));
            way.enterHeld();
            // The user comes back with a click at the start of the input line.
            ASSERT_TRUE(showActive(w()));
            QTest::mouseClick(w().txtSend->viewport(), Qt::LeftButton, {}, QPoint(3, 3));
            EXPECT_EQ(QApplication::focusWidget(), w().txtSend);
            EXPECT_EQ(w().txtSend->textCursor().position(), 0);
            type(next.typed);
            QTest::keyPress(w().windowHandle(), Qt::Key_Return);
            QTest::keyRelease(w().windowHandle(), Qt::Key_Return);
            EXPECT_TRUE(peer.expectFrame(next.type, "alice", next.data));
            EXPECT_EQ(line(), QString());
        }
    }
}

TEST_F(InputLineTest, RestoringTheWindowLeavesTheFocusWithTheInputLine)
{
    ASSERT_TRUE(showActive(w()));
    w().txtSend->setFocus();
    w().Restore_Main_Window(); // already in front
    EXPECT_EQ(QApplication::focusWidget(), w().txtSend);

    QWidget elsewhere;
    ASSERT_TRUE(showActive(elsewhere));
    w().Restore_Main_Window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    EXPECT_EQ(QApplication::focusWidget(), w().txtSend);
}

TEST_F(InputLineTest, KeysTypedInAnOpenMenuNeverReachTheInputLine)
{
    ASSERT_TRUE(showActive(w()));
    type(QStringLiteral("draft"));
    QMenuBar* bar = w().menuBar;
    const struct
    {
        const char* how;
        std::function<void(QWidget*)> open;
    } ways[] = {
        {"the mouse",
         [&](QWidget*) {
             QTest::mouseClick(bar, Qt::LeftButton, {},
                               bar->actionGeometry(w().mnuServer->menuAction()).center());
         }},
        {"its Alt key", [&](QWidget* focus) { QTest::keyClick(focus, Qt::Key_S, Qt::AltModifier); }},
    };
    for (const auto& way : ways) {
        for (QWidget* focus : {static_cast<QWidget*>(w().txtSend), static_cast<QWidget*>(&w())}) {
            SCOPED_TRACE(std::string(way.how) +
                         (focus == &w() ? ", the window focused" : ", the line focused"));
            focus->setFocus();
            way.open(focus);
            ASSERT_EQ(QApplication::activePopupWidget(), w().mnuServer);
            QTest::keyClicks(QApplication::activePopupWidget(), QStringLiteral("qz"));
            EXPECT_EQ(line(), QStringLiteral("draft"));
            EXPECT_EQ(QApplication::activePopupWidget(), w().mnuServer); // the keys acted nowhere

            // Escape closes the menu and leaves the menu bar taking the keys.
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
            ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
            ASSERT_EQ(QApplication::focusWidget(), bar);
            QTest::keyClicks(bar, QStringLiteral("qz"));
            EXPECT_EQ(line(), QStringLiteral("draft"));
            QTest::keyClick(bar, Qt::Key_Escape);
        }
    }
    // With the menus closed, typing on the window goes into the line again.
    w().setFocus();
    QTest::keyClicks(&w(), QStringLiteral("ok"));
    EXPECT_EQ(line(), QStringLiteral("draftok"));
}
