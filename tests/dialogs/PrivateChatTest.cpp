// The private chat at the reference server with peer users: requests answered Yes and No, lines
// both ways in their colours, requests refused and queued during a chat, Exit telling everyone
// who waited, nested request boxes, printing, and the main window's shut-down order.

#include "connection/DatagramFrame.h"
#include "dialogs/frmPrivateChat.h"
#include "platform/PrintRichText.h"
#include "platform/RichTextBox.h"
#include "window/ServerConnectedWindow.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Plays private chats between the client, nicknamed "me", and peer users logged in at the same
// server. requestFrom scripts the answer to the request box, openWith builds on it to reach a chat
// agreed on both sides, and busyRequestFrom sends a request into a chat that is already open.
// Results are read from the windows, from what the peers receive, and from the global G, which
// holds the partner, the waiting list and a log of sent datagrams. The log gives the exact text
// and order of what went out. A peer has to log in before it can take part.
const QString kAvailable = QStringLiteral("I am now available for the private chat that you requested.");

// Gives a nickname in the blank-padded form that datagrams use. G.PrivatePartner and the waiting
// list hold this form as well, so comparing them with a bare "Ann" would fail.
QString cellOf(const char* nick)
{
    return DatagramFrame::nameCell(QString::fromLatin1(nick));
}

class PrivateChatTest : public ServerConnectedWindowTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first; the log is then emptied, so that counts and positions
        // cover what the test itself causes.
        ServerConnectedWindowTest::SetUp();
        G.UseLog = true;
        G.DebugLog.clear();
    }

    // The datagram the client sent, as its log holds it.
    static QString sent(const QString& type, const QString& data)
    {
        // Rebuilds the complete log line, with the client's own nickname as sender. Callers look
        // for it as a substring, so type, sender and data must all match from the start.
        return QStringLiteral("SEND    >") + DatagramFrame::buildText(type, G.NickName, data);
    }
    // Position in the log, or -1 when nothing of the kind was sent. Callers comparing two
    // positions must therefore rule out -1 for the earlier one.
    static qsizetype sentAt(const QString& type, const QString& data)
    {
        return G.DebugLog.indexOf(sent(type, data));
    }
    static int sentCount(const QString& type, const QString& data)
    {
        return int(G.DebugLog.count(sent(type, data)));
    }

    // The peer asks "me" for a private chat; the box is answered with `answer`.
    void requestFrom(PeerUser& peer, int answer)
    {
        // The answer is scripted before the request leaves, because the box opens while events are
        // being pumped and has to find its answer ready.
        script()
            .expectMsgBox(QString::fromLatin1(peer.nick()) +
                              " has requested a private chat session with you.  Would you like to accept?  ",
                          answer)
            .title(QStringLiteral("Incoming Chat Request"));
        ASSERT_TRUE(peer.send("REQPRIVATE", "me"));
        // Done once the box has been answered. The effects of that answer may still be on their
        // way, so callers wait for those themselves.
        ASSERT_TRUE(Pump::waitFor([&] { return !script().pendingExpectations(); }));
    }

    // Accepts a request and waits for both ends: the window here, and BEGPRIVATE at the peer,
    // which shows that the server has passed the acceptance on.
    frmPrivateChat& openWith(PeerUser& peer)
    {
        requestFrom(peer, Mb::Yes);
        EXPECT_TRUE(Pump::waitFor([] { return Forms::find<frmPrivateChat>() != nullptr; }));
        EXPECT_TRUE(peer.waitFor("SERVER", "BEGPRIVATE"));
        return *Forms::find<frmPrivateChat>();
    }

    // A request refused while the chat is open: the peer hears the server's notice.
    void busyRequestFrom(PeerUser& peer)
    {
        // No box is scripted here, as the client refuses by itself while a chat is open.
        ASSERT_TRUE(peer.send("REQPRIVATE", "me"));
        const auto notice = peer.waitFor("SERVER", "MESSAGE");
        ASSERT_TRUE(notice);
        EXPECT_TRUE(notice->data.startsWith("me is in another private chat"));
    }

    // Types as a user would; Return in the send box is what sends the line.
    static void type(frmPrivateChat& chat, const char* text)
    {
        QTest::keyClicks(chat.txtSend, QString::fromLatin1(text));
        QTest::keyClick(chat.txtSend, Qt::Key_Return);
    }

    // Returns an invalid colour when the line is missing, which equals none of the colours the
    // tests expect, so a missing line fails the check too.
    static QColor colourOfLine(RichTextBox* pane, const QString& line)
    {
        const QTextCursor c = pane->document()->find(line);
        return c.isNull() ? QColor() : c.charFormat().foreground().color();
    }
    int noticeCount(const QString& text)
    {
        int n = 0;
        // Each search starts from the previous match, so the loop moves forward and ends at the
        // null cursor after the last one.
        for (QTextCursor c = w().txtMessages[1]->document()->find(text); !c.isNull();
             c = w().txtMessages[1]->document()->find(text, c))
            ++n;
        return n;
    }
};

// Follows one chat from request to departure, checking the text on both sides and the colour of
// lines in each direction.
TEST_F(PrivateChatTest, AcceptedRequestOpensTheWindowAndLinesGoBothWaysInTheirColours)
{
    PeerUser ann("Ann");
    ASSERT_TRUE(login(ann));
    // Colours are decimal numbers with red in the lowest byte: 32768 is 128 times 256, so green
    // 128, and 255 is full red. 16777215 has all three bytes full, which is white.
    G.ChatTextColor[1] = QStringLiteral("00032768");
    G.ChatBackColor[1] = QStringLiteral("16777215");

    frmPrivateChat& chat = openWith(ann);
    EXPECT_TRUE(G.InPrivateChat);
    EXPECT_EQ(G.PrivatePartner, cellOf("Ann"));
    EXPECT_TRUE(G.DebugLog.contains(sent("BEGPRIVATE", cellOf("Ann"))));
    // The main window keeps a notice of the request in its second message pane, apart from the
    // box.
    EXPECT_EQ(noticeCount(QStringLiteral("Incoming Private Chat request from ") + cellOf("Ann")), 1);
    EXPECT_EQ(chat.windowTitle(), QStringLiteral("me in private chat with Ann"));
    EXPECT_EQ(chat.txtMessages->BackColor(), QColor(Qt::white));
    // The opening line keeps the partner's cell as it came, blanks and all, in bold.
    EXPECT_EQ(chat.txtMessages->Text(), QStringLiteral("Entering private chat with ") + cellOf("Ann"));
    EXPECT_TRUE(chat.txtMessages->document()->begin().begin().fragment().charFormat().fontWeight() >=
                QFont::Bold);
    // With a chat open, the entry for starting one is disabled.
    EXPECT_FALSE(w().mnuPrivateChat->isEnabled());

    // The data of a private line is the addressee's cell, eight digits of colour, then the text.
    ASSERT_TRUE(ann.send("PRIVATE", cellOf("me").toLatin1() + "00000255hello there"));
    ASSERT_TRUE(Pump::waitFor([&] { return chat.txtMessages->Text().contains("Ann>hello there"); }));
    EXPECT_EQ(colourOfLine(chat.txtMessages, QStringLiteral("Ann>hello there")), QColor(255, 0, 0));

    type(chat, "hi Ann");
    // Ann receives the data without the addressee's cell, starting with the colour, here the green
    // set above.
    EXPECT_TRUE(ann.expectFrame("SERVER", DatagramFrame::nameCell(QByteArray("PRIVATE")), "00032768hi Ann"));
    // The line break goes before a new line, not after it, so the pane never ends in an empty
    // line.
    EXPECT_TRUE(chat.txtMessages->Text().endsWith("\r\nme>hi Ann"));
    EXPECT_EQ(colourOfLine(chat.txtMessages, QStringLiteral("me>hi Ann")), QColor(0, 128, 0));
    EXPECT_TRUE(chat.txtSend->Text().isEmpty());

    // An empty line still goes out, with the partner and the colour.
    QTest::keyClick(chat.txtSend, Qt::Key_Return);
    // Eight digits and nothing behind them: the colour is sent even when there is no text.
    EXPECT_TRUE(ann.expectFrame("SERVER", DatagramFrame::nameCell(QByteArray("PRIVATE")), "00032768"));
    EXPECT_TRUE(chat.txtMessages->Text().endsWith("\r\nme>"));

    // The partner leaves: the window stays, with the leaving line.
    ASSERT_TRUE(ann.send("OUTPRIVATE", "me"));
    // When the partner leaves, the conversation stays readable; the form is not unloaded.
    ASSERT_TRUE(Pump::waitFor(
        [&] { return chat.txtMessages->Text().endsWith("\r\nAnn has left the private chat"); }));
    EXPECT_TRUE(Forms::find<frmPrivateChat>());
}

// Saying No sends DNYPRIVATE with the requester's cell, and the server turns it into a message for
// her. No window opens and no chat state is set.
TEST_F(PrivateChatTest, DeclinedRequestSendsTheRequesterCellAndOpensNothing)
{
    PeerUser ann("Ann");
    ASSERT_TRUE(login(ann));
    requestFrom(ann, Mb::No);
    const auto notice = ann.waitFor("SERVER", "MESSAGE");
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->data, QByteArray("me declined your private chat request."));
    EXPECT_TRUE(G.DebugLog.contains(sent("DNYPRIVATE", cellOf("Ann"))));
    EXPECT_FALSE(Forms::find<frmPrivateChat>());
    EXPECT_FALSE(G.InPrivateChat);

    // No private line gets through without an agreed chat.
    ASSERT_TRUE(ann.send("PRIVATE", cellOf("me").toLatin1() + "00000000sneaky"));
    // Here the server is the one that drops the line, so its own output is the evidence.
    ASSERT_TRUE(server->waitForOutput(QStringLiteral("PRIVATE ignored")));
}

// A refused requester is put on the waiting list once, however often they ask, and Exit whispers
// to those waiting in the order they came.
TEST_F(PrivateChatTest, RequestsDuringTheChatAreRefusedAndQueuedOnceThenExitTellsEachInOrder)
{
    PeerUser ann("Ann"), bob("Bob"), carl("Carl"), dan("Dan");
    for (PeerUser* p : {&ann, &bob, &carl, &dan})
        ASSERT_TRUE(login(*p));
    frmPrivateChat& chat = openWith(ann);

    busyRequestFrom(bob);
    EXPECT_EQ(w().lblMessage->text(),
              QStringLiteral("Added ") + cellOf("Bob") + " to list of people waiting for chat");
    // The added notice is temporary: the timer that clears it is set to 5000 milliseconds.
    EXPECT_EQ(w().tmrClearMessage.Interval(), 5000);
    // Emptied by hand, so that any text after Bob's second request would have to be a new notice.
    w().lblMessage->clear();
    busyRequestFrom(bob);
    EXPECT_TRUE(w().lblMessage->text().isEmpty()); // the notice came only the first time
    // Both requests are refused and noted in the pane; only the queueing happens once.
    EXPECT_EQ(sentCount("CNTPRIVATE", cellOf("Bob")), 2);
    EXPECT_EQ(noticeCount(QStringLiteral("Rejected private chat request from ") + cellOf("Bob")), 2);
    busyRequestFrom(carl);
    busyRequestFrom(dan);
    ASSERT_EQ(G.PrivateWaitCount, 3);
    // The list counts from 1: Bob is at 1, Carl at 2 and Dan at 3.
    EXPECT_EQ(G.PrivateWaitList[1], cellOf("Bob"));
    EXPECT_EQ(G.PrivateWaitList[3], cellOf("Dan"));
    EXPECT_EQ(G.PrivatePartner, cellOf("Ann"));

    // Changed just before Exit: the whispers carry the text colour in force when they are sent.
    G.ChatTextColor[1] = QStringLiteral("00000255");
    QTest::mouseClick(chat.cmdExit, Qt::LeftButton);
    for (PeerUser* p : {&bob, &carl, &dan}) {
        const auto whisper = p->waitFor("WHISPER", "me");
        ASSERT_TRUE(whisper) << p->nick().constData();
        EXPECT_EQ(whisper->data, ("00000255" + kAvailable).toLatin1());
    }
    EXPECT_TRUE(ann.waitFor("SERVER", "OUTPRIVATE"));
    // Order is judged by the client's own log, since arrivals at different peers say nothing about
    // which was sent first. The whispers must go out before OUTPRIVATE to the partner.
    const qsizetype bobAt = sentAt("WHISPER", cellOf("Bob") + "00000255" + kAvailable);
    const qsizetype danAt = sentAt("WHISPER", cellOf("Dan") + "00000255" + kAvailable);
    const qsizetype outAt = sentAt("OUTPRIVATE", cellOf("Ann"));
    EXPECT_TRUE(bobAt >= 0 && bobAt < danAt && danAt < outAt);
    // Exit leaves nothing behind: the list, the partner and the chat flag are all reset, and the
    // form is unloaded.
    EXPECT_EQ(G.PrivateWaitCount, 0);
    EXPECT_TRUE(G.PrivateWaitList[1].isEmpty());
    EXPECT_FALSE(G.InPrivateChat);
    EXPECT_TRUE(G.PrivatePartner.isEmpty());
    EXPECT_FALSE(Forms::find<frmPrivateChat>());
}

// Closing by the window's close box is a different path from Exit: the partner is told, but Bob
// stays on the list and hears nothing.
TEST_F(PrivateChatTest, TheCloseBoxSendsOutprivateAndKeepsTheWaitingList)
{
    PeerUser ann("Ann"), bob("Bob");
    ASSERT_TRUE(login(ann));
    ASSERT_TRUE(login(bob));
    frmPrivateChat& chat = openWith(ann);
    busyRequestFrom(bob);
    chat.close();
    EXPECT_TRUE(ann.waitFor("SERVER", "OUTPRIVATE"));
    EXPECT_FALSE(G.InPrivateChat);
    EXPECT_EQ(G.PrivateWaitCount, 1);
    EXPECT_TRUE(bob.nothingBeforeMarker());
}

TEST_F(PrivateChatTest, AFullWaitingListRefusesWithoutTheAddedNotice)
{
    PeerUser ann("Ann"), bob("Bob");
    ASSERT_TRUE(login(ann));
    ASSERT_TRUE(login(bob));
    openWith(ann);
    // Fills entries 1 to 99, which is as many as the list takes. The count is set to match,
    // because it is what tells the client how far the list is in use.
    for (int i = 1; i <= 99; ++i)
        G.PrivateWaitList[i] = QStringLiteral("user%1").arg(i);
    G.PrivateWaitCount = 99;
    w().lblMessage->clear();
    busyRequestFrom(bob);
    // Bob is still refused properly; he is just not recorded, so neither the count nor the notice
    // label changes.
    EXPECT_EQ(sentCount("CNTPRIVATE", cellOf("Bob")), 1);
    EXPECT_EQ(G.PrivateWaitCount, 99);
    EXPECT_TRUE(w().lblMessage->text().isEmpty());
}

// An acceptance that comes too late must not replace the running chat. Bob believes that a chat
// has begun, so he is sent OUTPRIVATE to end it on his side.
TEST_F(PrivateChatTest, AnAcceptanceDuringTheChatIsAnsweredWithOutprivate)
{
    PeerUser ann("Ann"), bob("Bob");
    ASSERT_TRUE(login(ann));
    ASSERT_TRUE(login(bob));
    frmPrivateChat& chat = openWith(ann);
    // The user had asked Bob before; Bob accepts now.
    w().Send_UDP_Message(QStringLiteral("REQPRIVATE"), G.NickName, cellOf("Bob"));
    // Waiting here makes sure that the request has reached Bob before he accepts it.
    ASSERT_TRUE(bob.waitFor("SERVER", "REQPRIVATE"));
    ASSERT_TRUE(bob.send("BEGPRIVATE", "me"));
    const auto out = bob.waitFor("SERVER", "OUTPRIVATE");
    ASSERT_TRUE(out);
    EXPECT_EQ(noticeCount(QStringLiteral("Rejected private chat request from ") + cellOf("Bob")), 1);
    EXPECT_EQ(G.PrivatePartner, cellOf("Ann"));
    // The requester's name must survive as well as the partner's, since Bob's acceptance passes
    // through the same handling.
    EXPECT_EQ(G.PrivateRequester, cellOf("Ann"));
    EXPECT_EQ(Forms::find<frmPrivateChat>(), &chat);
    EXPECT_EQ(chat.windowTitle(), QStringLiteral("me in private chat with Ann"));
}

// Bob's request arrives while Ann's box is still open, so his box opens inside hers and is
// answered first. His Yes starts the chat; when Ann's Yes is handled afterwards, the client is
// already busy.
TEST_F(PrivateChatTest, NestedBoxesAnswerTheirOwnRequestersAndALateYesIsBusy)
{
    PeerUser ann("Ann"), bob("Bob");
    ASSERT_TRUE(login(ann));
    ASSERT_TRUE(login(bob));
    // The code given to during runs while Ann's box is open, and it does not return until Bob's
    // chat window exists. That forces the nesting.
    script().expectMsgBox(QStringLiteral("Ann has requested"), Mb::Yes).during([&] {
        ASSERT_TRUE(bob.send("REQPRIVATE", "me"));
        ASSERT_TRUE(Pump::waitFor([] { return Forms::find<frmPrivateChat>() != nullptr; }));
    });
    script().expectMsgBox(QStringLiteral("Bob has requested"), Mb::Yes);
    ASSERT_TRUE(ann.send("REQPRIVATE", "me"));
    // Ann ends up on the waiting list, so a count of 1 shows that her late Yes has been worked
    // through.
    ASSERT_TRUE(Pump::waitFor([&] { return !script().pendingExpectations() && G.PrivateWaitCount == 1; }));

    EXPECT_TRUE(bob.waitFor("SERVER", "BEGPRIVATE"));
    const auto busy = ann.waitFor("SERVER", "MESSAGE");
    ASSERT_TRUE(busy);
    EXPECT_TRUE(busy->data.startsWith("me is in another private chat"));
    // Her Yes must not go out as an acceptance: the server would then hear of a second chat. She
    // gets CNTPRIVATE instead.
    EXPECT_EQ(sentCount("BEGPRIVATE", cellOf("Ann")), 0);
    EXPECT_EQ(sentCount("CNTPRIVATE", cellOf("Ann")), 1);
    EXPECT_EQ(G.PrivatePartner, cellOf("Bob"));
    EXPECT_EQ(G.PrivateWaitList[1], cellOf("Ann"));
}

// While a box asks about one user, a chat with another begins. The answer must still go to the
// user named in the box, not to the name that arrived last.
TEST_F(PrivateChatTest, AnAcceptanceWhileARequestBoxIsOpenOpensThatChatAndTheBoxAnswersItsOwnRequester)
{
    struct Case
    {
        int answer;
        const char* requester;
        const char* accepter;
        QByteArray heard; // what the requester hears from the server
    };
    // With Yes the requester is told to wait and is queued; with No she or he is declined and the
    // list stays empty.
    const Case cases[] = {
        {Mb::Yes, "Ann", "Bob", "me is in another private chat and will tell you when free."},
        {Mb::No, "Carl", "Dan", "me declined your private chat request."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requester);
        PeerUser requester(c.requester), accepter(c.accepter);
        ASSERT_TRUE(login(requester));
        ASSERT_TRUE(login(accepter));
        // The user asked the accepter before; the acceptance comes while the box asks about the other.
        w().Send_UDP_Message(QStringLiteral("REQPRIVATE"), G.NickName, cellOf(c.accepter));
        // The accepter must have the client's request before answering it from inside the box
        // below.
        ASSERT_TRUE(accepter.waitFor("SERVER", "REQPRIVATE"));
        script().expectMsgBox(QString::fromLatin1(c.requester) + " has requested", c.answer).during([&] {
            ASSERT_TRUE(accepter.send("BEGPRIVATE", "me"));
            ASSERT_TRUE(Pump::waitFor([] { return Forms::find<frmPrivateChat>() != nullptr; }));
        });
        ASSERT_TRUE(requester.send("REQPRIVATE", "me"));
        ASSERT_TRUE(Pump::waitFor([&] { return !script().pendingExpectations(); }));

        const auto heard = requester.waitFor("SERVER", "MESSAGE");
        ASSERT_TRUE(heard);
        EXPECT_EQ(heard->data, c.heard);
        EXPECT_EQ(sentCount("BEGPRIVATE", cellOf(c.requester)), 0);
        // A decline sent to the accepter would mean that the box had taken the newer name for its
        // own.
        EXPECT_EQ(sentCount("DNYPRIVATE", cellOf(c.accepter)), 0);
        EXPECT_EQ(G.PrivatePartner, cellOf(c.accepter));
        frmPrivateChat* chat = Forms::find<frmPrivateChat>();
        ASSERT_TRUE(chat);
        EXPECT_EQ(chat->windowTitle(), "me in private chat with " + QString::fromLatin1(c.accepter));
        EXPECT_EQ(G.PrivateWaitCount, c.answer == Mb::Yes ? 1 : 0);
        // The chat with the accepter is the one the server agreed: lines pass.
        QTest::keyClicks(chat->txtSend, QStringLiteral("hello"));
        // Seeing the line arrive at the accepter proves that the server, too, holds these two as
        // partners.
        QTest::keyClick(chat->txtSend, Qt::Key_Return);
        EXPECT_TRUE(accepter.waitFor("SERVER", "PRIVATE"));

        QTest::mouseClick(chat->cmdExit, Qt::LeftButton);
        ASSERT_TRUE(accepter.waitFor("SERVER", "OUTPRIVATE"));
        // Exit has emptied the list, so the second case starts from a count of 0 like the first.
        EXPECT_EQ(G.PrivateWaitCount, 0);
        requester.logoff();
        accepter.logoff();
    }
}

TEST_F(PrivateChatTest, PrivateLinesOutsideAChatAndUnreadableColours)
{
    PeerUser ann("Ann");
    ASSERT_TRUE(login(ann));
    // No window: nothing happens.
    w().Handle_Server_Message(QStringLiteral("PRIVATE"), 10, QStringLiteral("00000255hi"));
    // With no window open, a line or a departure from the server must be ignored, not open a form.
    w().Handle_Server_Message(QStringLiteral("OUTPRIVATE"), 0, QString());
    EXPECT_FALSE(Forms::find<frmPrivateChat>());

    frmPrivateChat& chat = openWith(ann);
    // Sets red as the last colour read. The next line has "abcdefgh" where eight digits belong, so
    // it keeps that red, and its text still begins at the ninth character.
    w().Handle_Server_Message(QStringLiteral("PRIVATE"), 10, QStringLiteral("00000255red"));
    w().Handle_Server_Message(QStringLiteral("PRIVATE"), 10, QStringLiteral("abcdefghstill red"));
    EXPECT_EQ(colourOfLine(chat.txtMessages, QStringLiteral("Ann>still red")), QColor(255, 0, 0));
}

// An arriving line brings a minimised chat back when PrivatePopup is on. The chat sound plays with
// PlaySound at 0 and is silent at 1, even though PlayChatSound stays on.
TEST_F(PrivateChatTest, PopupRestoresTheWindowAndTheChatSoundFollowsTheSoundMode)
{
    PeerUser ann("Ann");
    ASSERT_TRUE(login(ann));
    const QString wave = writeScratchFile(QStringLiteral("chat.wav"), "RIFF");
    G.ChatSound = wave;
    G.PlayChatSound = true;
    G.PlaySound = 0;
    G.PrivatePopup = true;
    frmPrivateChat& chat = openWith(ann);
    chat.showMinimized();
    // Drops whatever was recorded while the chat was being opened, so that the count below covers
    // just the two lines.
    sounds.clear();
    w().Handle_Server_Message(QStringLiteral("PRIVATE"), 10, QStringLiteral("00000000hi"));
    EXPECT_FALSE(chat.isMinimized());
    type(chat, "back");
    // One sound for the line received and one for the line sent.
    ASSERT_EQ(sounds.played.size(), 2u);
    EXPECT_EQ(sounds.played[0].flags, 1);

    G.PlaySound = 1;
    sounds.clear();
    w().Handle_Server_Message(QStringLiteral("PRIVATE"), 10, QStringLiteral("00000000hi"));
    type(chat, "quiet");
    EXPECT_TRUE(sounds.played.empty());
}

// A line that does not fit is refused whole: nothing is cut, the pane stays as it was, and the
// text remains in the box for the user to shorten.
TEST_F(PrivateChatTest, ALineTooLongStaysInItsBox)
{
    PeerUser ann("Ann");
    ASSERT_TRUE(login(ann));
    frmPrivateChat& chat = openWith(ann);
    const QString longText(9990, QLatin1Char('x'));
    chat.txtSend->setText(longText);
    // Taken before Return, so that even an empty line added to the pane would show up.
    const int before = chat.txtMessages->textLength();
    QTest::keyClick(chat.txtSend, Qt::Key_Return);
    EXPECT_EQ(w().lblMessage->text(), QStringLiteral("Line too long to send"));
    EXPECT_EQ(chat.txtSend->Text(), longText);
    EXPECT_EQ(chat.txtMessages->textLength(), before);
    EXPECT_EQ(sentCount("PRIVATE", cellOf("Ann") + "00000000" + longText), 0);
}

TEST_F(PrivateChatTest, PrintWindowPrintsThePlainConversation)
{
    PeerUser ann("Ann");
    ASSERT_TRUE(login(ann));
    const QString pdf = scratchFile(QStringLiteral("private.pdf"));
    // Sends printing to a file, which lets the test read back what was printed. The setting
    // outlives the print, so it is changed back right after it.
    Print_To_Pdf_For_Test(pdf);
    frmPrivateChat& chat = openWith(ann);
    type(chat, "a line to keep");
    // Gives just the beginning of the message, as the rest follows after "on ".
    script()
        .expectMsgBox(QStringLiteral("The text from your Chat Window was printed on "))
        .title(QStringLiteral("Print Complete"));
    chat.mnuPrintWindow->trigger();
    Print_To_Pdf_For_Test(QString());
    QProcess p;
    // The test needs the pdftotext program on the machine; a missing program fails here with the
    // process's error text.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000) && p.exitCode() == 0) << p.errorString().toStdString();
    // Turns line breaks and runs of blanks into single blanks, so that the page layout and the
    // padding of Ann's cell do not affect the search.
    const QString words = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    EXPECT_TRUE(words.contains(QStringLiteral("Entering private chat with Ann"))) << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("me>a line to keep"))) << words.toStdString();
}

TEST_F(PrivateChatTest, APrintThatFailsShowsTheErrorBoxFromThePaneMenu)
{
    PeerUser ann("Ann");
    ASSERT_TRUE(login(ann));
    frmPrivateChat& chat = openWith(ann);
    chat.show();
    // A file that cannot be written is a printer that fails.
    Print_To_Pdf_For_Test(scratchFile(QStringLiteral("no such folder/private.pdf")));
    const QString head = QStringLiteral("An error occurred while trying to print your Chat Window:\r\n");
    script().expectMsgBox(head).title(QStringLiteral("Error During Print"));
    // Boxes shown so far, against which the single new one is counted at the end.
    const size_t before = script().records().size();

    // In a scrolling text widget the viewport receives the mouse events, so the right click goes
    // there.
    QWidget* pane = chat.txtMessages->viewport();
    QTest::mouseClick(pane, Qt::RightButton, {}, pane->rect().center());
    ASSERT_TRUE(Pump::waitFor([&] { return chat.PrintMenu->isVisible(); }));
    // Clicks the entry where it is drawn in the menu instead of triggering its action, so the path
    // from pane to menu to print is covered as a whole.
    QTest::mouseClick(chat.PrintMenu, Qt::LeftButton, {},
                      chat.PrintMenu->actionGeometry(chat.mnuPrintWindow).center());
    Print_To_Pdf_For_Test(QString());

    ASSERT_EQ(script().records().size(), before + 1); // no "Print Complete" after it
    EXPECT_EQ(script().last()->icon, Mb::Critical);
    EXPECT_GT(script().last()->text.size(), head.size()); // the failure's description follows
    EXPECT_EQ(Forms::find<frmPrivateChat>(), &chat);
}

// Closing the main window has to end the private chat while the client is still logged on.
TEST_F(PrivateChatTest, ClosingTheMainWindowSendsOutprivateBeforeLogoff)
{
    PeerUser ann("Ann");
    ASSERT_TRUE(login(ann));
    openWith(ann);
    w().close();
    EXPECT_TRUE(ann.waitFor("SERVER", "OUTPRIVATE"));
    const qsizetype outAt = sentAt("OUTPRIVATE", cellOf("Ann"));
    // LOGOFF carries a single blank as its data. Were it missing, its position would be -1 and the
    // comparison below would fail as well.
    const qsizetype logoffAt = sentAt("LOGOFF", QStringLiteral(" "));
    EXPECT_TRUE(outAt >= 0 && outAt < logoffAt) << G.DebugLog.toStdString();
}

} // namespace
