// Received chat lines and whispers in the main window: what a pane holds after them
// (text, colour, weight, slant, underline, font and pictures, read back run by run), the
// preview copy, the history, and the alerts and automatic replies they set off, with the
// requests a scripted server on 127.0.0.1 receives.

#include "window/ChatRenderer.h"

#include "connection/DatagramFrame.h"
#include "connection/ServerLink.h"
#include "platform/Clock.h"
#include "platform/RichTextBox.h"
#include "platform/WinColor.h"
#include "settings/Globals.h"
#include "support/FreePorts.h"
#include "support/UdpPeer.h"
#include "window/Emoticons.h"
#include "window/ImageList1.h"
#include "window/MainWindowTestSupport.h"
#include "window/TrayIcon.h"
#include "window/frmOnTop.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace {

const QByteArray kRed = "00000255";

// A pane's content run by run: "|" for a line break, a picture as <NAME>, text as its
// flags (b bold, i italic, u underline, p "Courier New", {chat} the chat font, {name} any
// font but "MS Sans Serif"), its colour (@K black, @R red, @G green, @L blue, #n other)
// and the text in quotes. Neighbouring fragments of one format are one run.
QString describe(const RichTextBox* pane, const QString& chatFont)
{
    QStringList parts;
    QString last;
    for (QTextBlock b = pane->document()->begin(); b.isValid(); b = b.next()) {
        if (b != pane->document()->begin()) {
            parts << QStringLiteral("|");
            last.clear();
        }
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat fmt = f.charFormat();
            if (fmt.isImageFormat()) {
                const QString name = fmt.toImageFormat().name();
                const QString tail = name.mid(name.lastIndexOf(u':') + 1);
                for (int k = 0; k < f.length(); ++k)
                    parts << u'<' + tail + u'>';
                last.clear();
                continue;
            }
            QString flags;
            if (fmt.fontWeight() >= QFont::Bold) flags += u'b';
            if (fmt.fontItalic()) flags += u'i';
            if (fmt.fontUnderline()) flags += u'u';
            const QStringList fam = fmt.fontFamilies().toStringList();
            const QString font = fam.isEmpty() ? QString() : fam.first();
            if (font == QLatin1String("Courier New"))
                flags += u'p';
            else if (font == chatFont && font != QLatin1String("MS Sans Serif"))
                flags += QStringLiteral("{chat}");
            else if (font != QLatin1String("MS Sans Serif"))
                flags += u'{' + font + u'}';
            const int32_t c = WinColor::fromQColor(fmt.foreground().color());
            if (c == 0)
                flags += QStringLiteral("@K");
            else if (c == 255)
                flags += QStringLiteral("@R");
            else if (c == 32768)
                flags += QStringLiteral("@G");
            else if (c == 16711680)
                flags += QStringLiteral("@L");
            else
                flags += u'#' + QString::number(c);
            if (flags == last && !parts.isEmpty()) {
                QString& prev = parts.last();
                prev.insert(prev.size() - 1, f.text());
            } else {
                parts << flags + u'\'' + f.text() + u'\'';
                last = flags;
            }
        }
    }
    return parts.join(u' ');
}

class ChatRendererTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(server.bound());
        writeIni({QStringLiteral("Autosave=False"), QStringLiteral("NickName=Tester"),
                  QStringLiteral("LastServer=127.0.0.1"), QStringLiteral("ServerPort=%1").arg(server.port()),
                  QStringLiteral("LocalPort=%1").arg(freeUdpPort(10))});
        frmClient& w = load();
        w.Attempt_Server_Connection();
        const auto connect = server.receiveFrame();
        ASSERT_TRUE(connect && connect->type == "CONNECT") << "no CONNECT reached the peer";
        server.setTarget(quint16(G.LocalPortInUse));
        w.tmrUDP.setEnabled(false);
        w.Set_Mouse_Pointer(0);
        G.NickName = QStringLiteral("Tester");
        G.NickNameBase = QStringLiteral("Tester");
        G.MessagePopup = false;
        G.ChatTextColor[1] = QStringLiteral("00000255");
        G.ChatTextColor[3] = QStringLiteral("16711680");
        for (int n = 1; n <= 6; ++n)
            w.setTabCaption(n, QStringLiteral("Room%1").arg(n));
    }

    frmClient& w() { return *main; }
    RichTextBox* pane(int tab) { return w().txtMessages[tab]; }
    QString runs(int tab) { return describe(pane(tab), w().chatFontName); }

    // A line as the dispatch hands it over: the datagram's name field is the sender's cell.
    int show(const char* sender, const QString& data, const char* kind = "NORMAL", int tab = 1)
    {
        w().serverLink().DatagramName = DatagramFrame::nameCell(QString::fromLatin1(sender));
        return w().chatRenderer().Display_Chat_Message(data, QString::fromLatin1(kind), tab);
    }
    int whisper(const char* sender, const QString& text, const QByteArray& colour = kRed)
    {
        return show(sender, QString::fromLatin1(colour) + text, "WHISPER", w().selectedTab());
    }
    void listUser(int tab, const char* name)
    {
        w().lstUsers[tab]->addItem(QString::fromLatin1(DatagramFrame::nameCell(QByteArray(name))));
    }

    // Nothing was sent so far: a marker sent now is the next thing the server gets.
    ::testing::AssertionResult nothingSent()
    {
        w().Send_UDP_Message(QStringLiteral("PING"), QStringLiteral("marker"), QString());
        return server.expectFrame("PING", DatagramFrame::nameCell(QByteArray("marker")), "");
    }

    UdpPeer server;
};

} // namespace

// ---- Drawing ----

TEST_F(ChatRendererTest, Chat2DatagramIsDrawnInTabTwoWithItsMarkupAndPictures)
{
    Clock::setForTest(QDateTime(QDate(2024, 3, 1), QTime(13, 5, 9)));
    const QByteArray text = "Hi [b]all[/b] :) [i][u]x[/u][/i] [P]mono[/P] [gr]g[/RD]s <><!";
    ASSERT_TRUE(server.sendFrame("CHAT2", "bob", kRed + text));
    ASSERT_TRUE(Pump::waitFor([&] { return pane(2)->textLength() > 0; }));

    EXPECT_EQ(runs(2),
              QStringLiteral("| {chat}@R'bob>' @R'Hi ' b@R'all' @R' ' <SMILE> @R' ' iu@R'x' @R' ' p@R'mono' "
                             "@R' ' @G'g' @R's ' <JESUS> @R'!'"));
    // A picture counts as one character of the pane's text.
    EXPECT_EQ(pane(2)->Text(), QStringLiteral("\r\nbob>Hi all \uFFFC x mono gs \uFFFC!"));
    EXPECT_EQ(pane(2)->textLength(), pane(2)->Text().size());
    EXPECT_TRUE(pane(1)->Text().isEmpty());

    // The history and the preview take the text as received; the tab not selected is lit.
    EXPECT_EQ(G.MessageHistory[0], QStringLiteral("bob>") + QString::fromLatin1(text));
    EXPECT_EQ(G.MessageTimes[0], QStringLiteral("01:05:09 pm"));
    EXPECT_EQ(w().LastIncomingMessage, G.MessageHistory[0]);
    RichTextBox* preview = Forms::get<frmOnTop>().txtChat;
    EXPECT_EQ(preview->Text(), QStringLiteral("bob>") + QString::fromLatin1(text));
    EXPECT_EQ(describe(preview, QString()).count(QStringLiteral("@R'")), 1)
        << describe(preview, QString()).toStdString();
    EXPECT_FALSE(describe(preview, QString()).contains(QStringLiteral("b@")));
    EXPECT_FALSE(preview->isVisible());
    EXPECT_EQ(w().tabImage(2), ImageList1::MessageLight);
    EXPECT_EQ(w().tabCaption(2), QStringLiteral("Room2"));
    EXPECT_TRUE(w().panelText(3).startsWith(QStringLiteral("Last Message: ")))
        << w().panelText(3).toStdString();
    EXPECT_TRUE(w().panelText(3).contains(QStringLiteral("05:09")));

    // The pane is left with its caret at the end and plain black attributes; the view follows.
    EXPECT_EQ(pane(2)->SelStart(), pane(2)->textLength());
    EXPECT_EQ(pane(2)->SelColor(), QColor(Qt::black));
    EXPECT_FALSE(pane(2)->SelBold() || pane(2)->SelItalic() || pane(2)->SelUnderline());
    EXPECT_EQ(pane(2)->SelFontName(), QStringLiteral("MS Sans Serif"));
    EXPECT_TRUE(pane(2)->Locked());
}

TEST_F(ChatRendererTest, LinesStartAfreshAndFollowTheSettings)
{
    struct Case
    {
        const char* sender;
        QString data;
        bool emoticons;
        const char* expected; // the last line's runs
    };
    const Case cases[] = {
        {"bob", "00000255", true, "{chat}@R'bob>'"},
        {"bob", "00000255[B]", true, "{chat}@R'bob>'"},
        {"bob", "xx      plain", true, "{chat}@K'bob>' @K'plain'"},
        {"abc             ", "00000255[I]slanted", true, "{chat}@R'abc>' i@R'slanted'"},
        {"abc", "00000255next", true, "{chat}@R'abc>' @R'next'"}, // nothing carries over
        {"bob", "00000255:) :P", false, "{chat}@R'bob>' @R':) :P'"},
        {"bob", "00000255:d", true, "{chat}@R'bob>' <GRIN>"},
    };
    // One pane for all: what a line leaves behind must not reach the next one.
    for (const Case& c : cases) {
        G.UseEmoticons = c.emoticons;
        show(c.sender, c.data);
        G.UseEmoticons = true;
        const QString all = runs(1);
        EXPECT_EQ(all.mid(all.lastIndexOf(u'|') + 2), QString::fromLatin1(c.expected))
            << c.data.toStdString();
    }
}

TEST_F(ChatRendererTest, WhisperIsBoldToItsCloserAndGoesWhereItsSenderIsListed)
{
    listUser(3, "Carol");
    listUser(6, "carol");
    w().selectTab(4);
    // The user's own selection in the target pane is not overwritten: the line goes at the end.
    pane(3)->appendText(QStringLiteral("earlier text"));
    pane(3)->setSelStart(2);
    pane(3)->setSelLength(5);

    // From tab 4 the search runs 4, 5, 6, 1, 2, 3: the entry in tab 6 comes first.
    EXPECT_EQ(whisper("CAROL", QStringLiteral("psst [/b]plain")), 6);
    EXPECT_EQ(runs(6), QStringLiteral("| b{chat}@R'CAROL>' b@R'psst ' @R'plain'"));
    EXPECT_EQ(w().tabImage(6), ImageList1::MessageLight);
    EXPECT_EQ(G.ReplyToUser, QStringLiteral("CAROL           "));
    EXPECT_EQ(w().Toolbar1ButtonToolTip(18), QStringLiteral("Reply to CAROL"));

    w().selectTab(1);
    EXPECT_EQ(whisper("Carol", QStringLiteral("again")), 3);
    EXPECT_EQ(pane(3)->Text(), QStringLiteral("earlier text\r\nCarol>again"));
    EXPECT_EQ(pane(3)->SelLength(), 0);

    // Listed nowhere: the selected tab, which is not lit.
    EXPECT_EQ(whisper("dave", QStringLiteral("hi")), 1);
    EXPECT_EQ(w().tabImage(1), 0);
    EXPECT_TRUE(pane(1)->Text().endsWith(QStringLiteral("dave>hi")));
}

TEST_F(ChatRendererTest, EmoticonsNeverTouchTheClipboard)
{
    QApplication::clipboard()->setText(QStringLiteral("the user's copy"));
    show("bob", QStringLiteral("00000255:) ;) :( <><"));
    EXPECT_EQ(runs(1), QStringLiteral("| {chat}@R'bob>' <SMILE> @R' ' <WINK> @R' ' <FROWN> @R' ' <JESUS>"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("the user's copy"));
    EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasImage());

    // By picture name, at the end; a name not in the table inserts nothing.
    w().chatRenderer().Insert_Emoticon(QStringLiteral("TONGUE"), 1);
    w().chatRenderer().Insert_Emoticon(QStringLiteral("tongue"), 1);
    EXPECT_TRUE(runs(1).endsWith(QStringLiteral("<JESUS> <TONGUE>"))) << runs(1).toStdString();
    EXPECT_TRUE(pane(1)->Locked());
}

TEST_F(ChatRendererTest, ReceivedTextIsNeverReadAsHtml)
{
    show("bob", QStringLiteral("00000255<b>not bold</b> &amp; <img src=x>"));
    EXPECT_EQ(pane(1)->Text(), QStringLiteral("\r\nbob><b>not bold</b> &amp; <img src=x>"));
    EXPECT_FALSE(runs(1).contains(QStringLiteral("b@R'not")));
}

TEST_F(ChatRendererTest, ABurstScrollsOnceToTheEnd)
{
    w().show();
    for (int i = 0; i < 200; ++i)
        show("bob", QStringLiteral("00000000line %1").arg(i));
    Pump::events();
    QScrollBar* bar = pane(1)->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
}

// ---- Alerts ----

TEST_F(ChatRendererTest, SoundsFollowTheirSwitchesAndWhenTheyPlay)
{
    G.PlayChatSound = G.PlayQuestionSound = G.PlayWhisperSound = G.PlayNameSound = true;
    G.ChatSound = QStringLiteral("chat.wav");
    G.QuestionSound = QStringLiteral("question.wav");
    G.WhisperSound = QStringLiteral("whisper.wav");
    G.NameSound = QStringLiteral("name.wav");
    struct Case
    {
        int16_t playSound;
        bool minimised;
        bool played;
    };
    const Case cases[] = {
        {0, false, true}, {1, false, false}, {1, true, false}, {2, false, false}, {2, true, true}};
    for (const Case& c : cases) {
        G.PlaySound = c.playSound;
        w().setWindowState(c.minimised ? Qt::WindowMinimized : Qt::WindowNoState);
        sounds.clear();
        show("bob", QStringLiteral("00000255hello"));
        show("bob", QStringLiteral("00000255why?  "));
        whisper("bob", QStringLiteral("hey tester"));
        std::vector<QString> files;
        for (const auto& p : sounds.played) {
            files.push_back(p.file);
            EXPECT_EQ(p.flags, 1);
        }
        const std::vector<QString> all = {"chat.wav", "question.wav", "whisper.wav", "name.wav"};
        EXPECT_EQ(files, c.played ? all : std::vector<QString>{}) << c.playSound << " " << c.minimised;
    }

    // The question sound only while its switch is on; nothing on a tab whose sounds are off.
    G.PlaySound = 0;
    w().setWindowState(Qt::WindowNoState);
    G.PlayQuestionSound = false;
    sounds.clear();
    show("bob", QStringLiteral("00000255why?"));
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0].file, QStringLiteral("chat.wav"));
    G.TabPlaySound[2] = false;
    sounds.clear();
    show("bob", QStringLiteral("00000255hello tester"), "NORMAL", 2);
    EXPECT_TRUE(sounds.played.empty());
}

TEST_F(ChatRendererTest, TrayFlashOnlyWhileMinimisedAndForTheRightTab)
{
    G.SmileyOnActiveOnly = true;
    w().setWindowState(Qt::WindowMinimized); // the resize handling resets the tip
    G.TrayIconData.szTip = QStringLiteral("before");
    show("bob", QStringLiteral("00000255elsewhere"), "NORMAL", 2);
    EXPECT_FALSE(w().tmrIconFlash.Enabled());
    EXPECT_EQ(G.TrayIconData.szTip, QStringLiteral("before"));

    const QString longText(80, u'x');
    show("bob", QStringLiteral("00000255") + longText, "NORMAL", 1);
    EXPECT_TRUE(w().tmrIconFlash.Enabled());
    EXPECT_EQ(w().tmrIconFlash.Interval(), 1000);
    EXPECT_EQ(TrayIcon::shownTip(G.TrayIconData.szTip), QStringLiteral("bob>") + longText.left(59));

    w().tmrIconFlash.setEnabled(false);
    G.SmileyOnActiveOnly = false;
    show("bob", QStringLiteral("00000255short"), "NORMAL", 2);
    EXPECT_TRUE(w().tmrIconFlash.Enabled());
    EXPECT_EQ(G.TrayIconData.szTip, (QStringLiteral("bob>short") + QChar(0)).leftJustified(64, u' '));
    EXPECT_EQ(TrayIcon::shownTip(G.TrayIconData.szTip), QStringLiteral("bob>short"));

    // Not minimised: nothing flashes.
    w().tmrIconFlash.setEnabled(false);
    w().setWindowState(Qt::WindowNoState);
    show("bob", QStringLiteral("00000255short"), "NORMAL", 1);
    EXPECT_FALSE(w().tmrIconFlash.Enabled());
}

TEST_F(ChatRendererTest, ForcedTabsSelectTheLinesTab)
{
    G.ForceTabChat = true;
    show("bob", QStringLiteral("00000255hi"), "NORMAL", 4);
    EXPECT_EQ(w().selectedTab(), 4);
    EXPECT_EQ(w().tabImage(4), 0); // selected before the light rule: not lit
    G.ForceTabChat = false;

    listUser(5, "carol");
    whisper("carol", QStringLiteral("psst"));
    EXPECT_EQ(w().selectedTab(), 4);
    EXPECT_EQ(w().tabImage(5), ImageList1::MessageLight);
    G.ForceTabWhisper = true;
    whisper("carol", QStringLiteral("psst"));
    EXPECT_EQ(w().selectedTab(), 5);
    G.ForceTabWhisper = false;

    // The own name forces its tab, for whispers as for chat lines; an empty base names nobody.
    G.ForceTabName = true;
    show("bob", QStringLiteral("00000255hello TESTER"), "NORMAL", 2);
    EXPECT_EQ(w().selectedTab(), 2);
    G.NickNameBase.clear();
    show("bob", QStringLiteral("00000255hello tester"), "NORMAL", 3);
    EXPECT_EQ(w().selectedTab(), 2);
}

TEST_F(ChatRendererTest, WhisperWhileTypingAReplyWaitsInPending)
{
    G.ReplyToUser = DatagramFrame::nameCell(QStringLiteral("first"));
    struct Case
    {
        const char* typed;
        bool pending;
    };
    const Case cases[] = {
        {"/r hello", true}, {"/REPLY hello", true}, {"/Reply hi", true}, {"/rx", false}, {"hello", false}};
    for (const Case& c : cases) {
        G.ReplyToUser = DatagramFrame::nameCell(QStringLiteral("first"));
        G.PendingReplyTo.clear();
        w().txtSend->setPlainText(QString::fromLatin1(c.typed));
        whisper("second", QStringLiteral("hi"));
        EXPECT_EQ(G.PendingReplyTo, c.pending ? QStringLiteral("second          ") : QString()) << c.typed;
        EXPECT_EQ(G.ReplyToUser,
                  c.pending ? QStringLiteral("first           ") : QStringLiteral("second          "))
            << c.typed;
    }
    // "/REPLY " to the very user who whispers again: the target simply stays.
    w().txtSend->setPlainText(QStringLiteral("/reply ok"));
    G.PendingReplyTo.clear();
    whisper("second", QStringLiteral("hi"));
    EXPECT_TRUE(G.PendingReplyTo.isEmpty());
    EXPECT_EQ(G.ReplyToUser, QStringLiteral("second          "));
}

// ---- Automatic replies ----

TEST_F(ChatRendererTest, AutomaticWhisperReplyOncePerSenderInARow)
{
    G.AwayMessage = QStringLiteral("out to lunch");
    G.EchoOnWhisper = true;
    const QByteArray reply = "00000255=> out to lunch <=";

    whisper("bob", QStringLiteral("are you there?"));
    EXPECT_TRUE(server.expectFrame("WHISPER", DatagramFrame::nameCell(QByteArray("Tester")),
                                   DatagramFrame::nameCell(QByteArray("bob")) + reply));
    EXPECT_EQ(w().lblMessage->text(), QStringLiteral("Auto-reply sent to bob"));
    EXPECT_TRUE(w().lblMessage->font().bold());
    EXPECT_EQ(G.LastAutoReplyTo, QStringLiteral("bob"));

    whisper("bob", QStringLiteral("hello?"));
    EXPECT_TRUE(nothingSent());

    // After someone else was answered, bob is answered again; the reply carries the
    // selected tab's colour, whichever tab the whisper was drawn in.
    listUser(3, "carol");
    whisper("carol", QStringLiteral("hi"));
    EXPECT_EQ(w().selectedTab(), 1);
    EXPECT_TRUE(server.expectFrame("WHISPER", DatagramFrame::nameCell(QByteArray("Tester")),
                                   DatagramFrame::nameCell(QByteArray("carol")) + reply));
    whisper("bob", QStringLiteral("back"));
    EXPECT_TRUE(server.expectFrame("WHISPER", DatagramFrame::nameCell(QByteArray("Tester")),
                                   DatagramFrame::nameCell(QByteArray("bob")) + reply));

    // Never to the user's own nickname, also when it is stored with trailing blanks.
    G.NickName = QStringLiteral("Tester  ");
    whisper("Tester", QStringLiteral("note to self"));
    G.EchoOnWhisper = false;
    whisper("zed", QStringLiteral("hi"));
    G.EchoOnWhisper = true;
    G.AwayMessage.clear();
    whisper("zed", QStringLiteral("hi"));
    G.NickName = QStringLiteral("Tester");
    EXPECT_TRUE(nothingSent());
}

TEST_F(ChatRendererTest, OwnNameInChatIsAnsweredInTheSelectedTabsChannel)
{
    G.AwayMessage = QStringLiteral("away");
    G.EchoOnName = true;
    // Mentioned in tab 3 while tab 1 is selected: "CHAT" (tab 1) with tab 1's colour.
    show("bob", QStringLiteral("16711680ask tester about it"), "NORMAL", 3);
    EXPECT_TRUE(
        server.expectFrame("CHAT", DatagramFrame::nameCell(QByteArray("Tester")), "00000255=> away <="));
    EXPECT_EQ(w().lblMessage->text(), QStringLiteral("Auto-reply was issued"));
    EXPECT_FALSE(w().lblMessage->font().bold());
    // No memory of earlier replies for chat lines.
    w().selectTab(3);
    show("bob", QStringLiteral("00000000TESTER!"), "NORMAL", 1);
    EXPECT_TRUE(
        server.expectFrame("CHAT3", DatagramFrame::nameCell(QByteArray("Tester")), "16711680=> away <="));
    w().selectTab(1);

    // Never an answer to the user's own line that the server returns, nor to digits that
    // only the colour text holds, nor while there is no nickname to look for.
    show("Tester  ", QStringLiteral("00000255=> away, ask Tester <="));
    G.NickNameBase = QStringLiteral("255");
    show("bob", QStringLiteral("00000255no name here"));
    G.NickNameBase.clear();
    show("bob", QStringLiteral("00000255anything"));
    G.NickNameBase = QStringLiteral("Tester");
    G.EchoOnName = false;
    show("bob", QStringLiteral("00000255tester?"));
    EXPECT_TRUE(nothingSent());
}

TEST_F(ChatRendererTest, NamePopupRestoresTheWindow)
{
    G.NamePopup = true;
    w().setWindowState(Qt::WindowMinimized);
    show("bob", QStringLiteral("00000255hi there"));
    EXPECT_TRUE(w().isMinimized());
    whisper("bob", QStringLiteral("hi tester"));
    EXPECT_FALSE(w().isMinimized());

    G.NamePopup = false;
    G.MessagePopup = true;
    w().tmrIconFlash.setEnabled(false);
    w().setWindowState(Qt::WindowMinimized);
    show("bob", QStringLiteral("00000255any line"));
    EXPECT_FALSE(w().isMinimized());
    EXPECT_FALSE(w().tmrIconFlash.Enabled());
}
