// The chat-text tools run as the user runs them: freezing with real datagrams, cut, copy,
// clear, the separator and repeat lines, the message time, saving the pane and printing it.

#include "window/ChatTextTools.h"

#include "connection/ServerLink.h"
#include "dialogs/frmFindText.h"
#include "platform/Ansi.h"
#include "platform/Clock.h"
#include "platform/PrintRichText.h"
#include "platform/RichTextBox.h"
#include "window/PeerConnectedWindow.h"
#include "window/ServerConnectedWindow.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTextCursor>

namespace {

QImage picture()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

// Selects the first occurrence of what in the pane, in the client's count.
void selectText(RichTextBox* pane, const QString& what)
{
    // A failed assertion here leaves the helper and marks the test as failed, but the caller goes
    // on. The position and the length count a line break as two characters, like Text().
    const qsizetype at = pane->Text().indexOf(what);
    ASSERT_GE(at, 0) << what.toStdString();
    // The start goes first, because the length is counted from it.
    pane->setSelStart(int(at));
    pane->setSelLength(int(what.size()));
}

// A tool from poppler: its output, or a failure when it cannot run.
QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    // waitForFinished also gives false when the program cannot be started, so a missing tool ends
    // here as well as one that takes longer than 30 seconds.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " did not run: " << p.errorString().toStdString();
        // The failure is recorded without stopping the test. The empty answer then gives -1 pages
        // or no words, which the caller's own check reports too.
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString& pdf)
{
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto m = pages.match(runTool(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfWords(const QString& pdf)
{
    // The lone dash sends the text to standard output. simplified turns line breaks, page breaks
    // and runs of spaces into single spaces, so comparisons depend on the words and their order
    // and not on the layout.
    return runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
}

// Fixture that adds a scratch PDF as the printer's target to the connected window, so that a print
// job leaves a file the poppler tools can read back.
class ChatTextToolsTest : public PeerConnectedWindowTest
{
protected:
    void SetUp() override
    {
        PeerConnectedWindowTest::SetUp();
        pdf = scratchFile(QStringLiteral("job.pdf"));
        Print_To_Pdf_For_Test(pdf);
    }
    void TearDown() override
    {
        // The target belongs to the print functions and not to this window, so it would outlast
        // the test. It is cleared before the base tears the window down.
        Print_To_Pdf_For_Test(QString());
        PeerConnectedWindowTest::TearDown();
    }

    RichTextBox* pane(int n = 1) { return w().txtMessages[size_t(n)]; }
    ServerLink& link() { return w().serverLink(); }

    // A chat line from the scripted server, dispatched (or held) before this returns.
    void chatFromServer(const QByteArray& sender, const QByteArray& text)
    {
        // Both values are read before the sending, as they are what the wait below compares with.
        const int held = link().FreezeCount;
        const QString before = pane()->Text();
        ASSERT_TRUE(peer.sendFrame("CHAT", sender, "00000000" + text));
        // The sign of arrival depends on the state: a frozen link leaves the pane alone and raises
        // its count by one, while otherwise the pane's text changes. Waiting for the wrong one
        // would run into the time-out. The pane watched is that of tab 1.
        ASSERT_TRUE(Pump::waitFor(
            [&] { return link().Frozen ? link().FreezeCount == held + 1 : pane()->Text() != before; }));
    }

    QString pdf;
};

} // namespace

// ---- Freezing ----

TEST_F(ServerConnectedWindowTest, FreezingHoldsTheServersChatLinesAndUnfreezingShowsThemInOrder)
{
    PeerUser bob("Bob");
    ASSERT_TRUE(login(bob));
    // Bob's arrival in the user list is in before the freeze.
    ASSERT_TRUE(Pump::waitFor([&] { return w().lstUsers[1]->count() == 2; }));
    // So is everything else the server sent about it: a whisper relayed after it has been shown.
    ASSERT_TRUE(bob.send("WHISPER", DatagramFrame::nameCell(QByteArray("me")) + "00000000settled"));
    // A datagram that came in after the freeze would be held as well, and would spoil the counts
    // of 3 and 997 below.
    ASSERT_TRUE(Pump::waitFor([&] { return w().txtMessages[1]->Text().contains(QStringLiteral("settled")); }));
    ServerLink& link = w().serverLink();
    w().mnuFreeze->trigger();
    EXPECT_TRUE(link.Frozen);
    EXPECT_EQ(w().mnuFreeze->text(), QStringLiteral("Unfreeze"));
    EXPECT_EQ(w().panelText(3), QStringLiteral("FROZEN"));
    const QString before = w().txtMessages[1]->Text();

    for (const char* line : {"00000000one", "00000000two", "00000000three"})
        ASSERT_TRUE(bob.send("CHAT", line));
    // The wait is on the count, because the pane must not change while frozen and so gives no sign
    // that the lines came in.
    ASSERT_TRUE(Pump::waitFor([&] { return link.FreezeCount == 3; }));
    EXPECT_EQ(w().txtMessages[1]->Text(), before);
    // The panel counts down from 1000 places: with three lines held, 997 are left.
    EXPECT_EQ(w().panelText(3), QStringLiteral("FROZEN (997 messages left)"));

    w().mnuFreeze->trigger();
    EXPECT_FALSE(link.Frozen);
    EXPECT_EQ(w().mnuFreeze->text(), QStringLiteral("Freeze"));
    // There is no wait between the trigger and this check, so the held lines must be shown before
    // the trigger returns. The eight digits sent in front of a text are not part of what is shown.
    EXPECT_EQ(w().txtMessages[1]->Text(), before + QStringLiteral("\r\nBob>one\r\nBob>two\r\nBob>three"));
    EXPECT_TRUE(w().panelText(3).startsWith(QStringLiteral("Last Message: ")));
}

TEST_F(ChatTextToolsTest, AFreezeDuringAReplayedBoxHoldsOnlyNewArrivalsAndLosesNoneOfTheRest)
{
    w().mnuFreeze->trigger();
    // The broadcast is sent directly, because chatFromServer sends chat lines. Held first, it will
    // also be replayed first, and its message box opens while three more datagrams still wait.
    ASSERT_TRUE(peer.sendFrame("BROAD", "Bob", "hear ye"));
    ASSERT_TRUE(Pump::waitFor([&] { return link().FreezeCount == 1; }));
    chatFromServer("Bob", "one");
    // A bare datagram is held and replayed like any other.
    link().udpClient_DataArrival(QByteArray(), QHostAddress(QHostAddress::LocalHost), peer.port());
    ASSERT_EQ(link().FreezeCount, 3);
    chatFromServer("Bob", "two");

    // The steps in during run while the box is open, which is in the middle of the replay. The
    // user freezes again there, and "late" arrives while older datagrams are still waiting. The
    // expectation has to be set before the trigger that opens the box.
    script().expectMsgBox(QStringLiteral("hear ye")).title(QStringLiteral("Broadcast from Bob")).during([&] {
        w().mnuFreeze->trigger();
        chatFromServer("Bob", "late");
    });
    w().mnuFreeze->trigger(); // Unfreeze: the broadcast's box comes first
    script().verifyAllUsed();

    // The freeze made inside the box has to outlast the replay it interrupted: the end of the
    // outer unfreeze must not reset the state or the caption.
    EXPECT_TRUE(link().Frozen);
    EXPECT_EQ(w().mnuFreeze->text(), QStringLiteral("Unfreeze"));
    // "one" and "two" belong to the first freeze and are shown although the link is frozen again.
    // Holding them a second time would put them behind "late" or lose them.
    EXPECT_TRUE(pane()->Text().endsWith(QStringLiteral("\r\nBob>one\r\nBob>two")));
    EXPECT_EQ(w().lblMessage->text(), QStringLiteral("UNKNOWN SERVER MESSAGE:")); // the bare datagram
    // The one datagram held is "late", which came after the second freeze.
    EXPECT_EQ(link().FreezeCount, 1);

    w().mnuFreeze->trigger();
    EXPECT_TRUE(pane()->Text().endsWith(QStringLiteral("\r\nBob>two\r\nBob>late")));
    // The slots have to be emptied after the replay, or a later unfreeze could show old lines
    // again.
    for (const QString& slot : link().FreezeBuffer)
        EXPECT_TRUE(slot.isEmpty());
}

TEST_F(ChatTextToolsTest, UnfreezingWithNothingHeldOnlyRestoresTheCaptionAndPanel)
{
    const QString before = pane()->Text();
    w().mnuFreeze->trigger();
    w().mnuFreeze->trigger();
    EXPECT_EQ(w().mnuFreeze->text(), QStringLiteral("Freeze"));
    // No message was shown, so the panel has no time to give and goes back to empty, unlike after
    // a replay.
    EXPECT_TRUE(w().panelText(3).isEmpty());
    EXPECT_EQ(pane()->Text(), before);
}

// ---- Cut, copy, clear and the window-wide keys ----

TEST_F(ChatTextToolsTest, CopyAndCutPutExactlyTheSelectedTextOnTheClipboard)
{
    pane()->appendText(QStringLiteral("hello world\r\nnext "));
    pane()->appendPicture(picture());
    pane()->appendText(QStringLiteral(" line"));
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A picture is put on the clipboard first, so that the check below can tell whether Copy
    // replaces the whole content or leaves an older format beside the new text.
    clipboard->setImage(picture());

    // The selection runs across a line break, which has to reach the clipboard as a carriage
    // return and a line feed.
    selectText(pane(), QStringLiteral("world\r\nne"));
    ASSERT_TRUE(w().mnuCopySelected->isEnabled());
    w().mnuCopySelected->trigger();
    EXPECT_EQ(clipboard->text(), QStringLiteral("world\r\nne"));
    EXPECT_TRUE(clipboard->image().isNull());

    // Nothing selected: Copy empties the clipboard.
    pane()->setSelStart(0);
    w().mnuCopy->trigger();
    EXPECT_TRUE(clipboard->text().isEmpty());

    // U+FFFC stands for the picture in the pane's text and takes one position. The cut takes "t",
    // a space, the picture, a space and "l", which leaves "nex" and "ine".
    selectText(pane(), QStringLiteral("t \uFFFC l"));
    w().mnuCut->trigger();
    EXPECT_EQ(clipboard->text(), QStringLiteral("t  l")); // the picture leaves nothing
    EXPECT_EQ(pane()->Text(), QStringLiteral("hello world\r\nnexine"));
}

TEST_F(ChatTextToolsTest, ClearEmptiesOnlyTheSelectedPaneFromEveryPlaceItIsOffered)
{
    w().Add_To_History(QStringLiteral("kept"));
    pane(2)->appendText(QStringLiteral("other tab"));
    for (QAction* clear : {w().mClearBuffer, w().mnuClear, w().Toolbar1Button(6)}) {
        // The pane is filled again for each action, since the one before has emptied it. The
        // object name in the message tells which of the three failed.
        pane()->appendText(QStringLiteral("some text"));
        clear->trigger();
        EXPECT_TRUE(pane()->Text().isEmpty()) << clear->objectName().toStdString();
    }
    EXPECT_EQ(pane(2)->Text(), QStringLiteral("other tab"));
    // Clearing a pane must leave the message history alone, as other tools still read it.
    EXPECT_EQ(G.MessageHistory[0], QStringLiteral("kept"));
}

TEST_F(ChatTextToolsTest, CtrlXCutsThePaneFromTheWindowButTheInputLineKeepsItsOwnCut)
{
    showActive();
    pane()->appendText(QStringLiteral("pane text"));
    selectText(pane(), QStringLiteral("text"));
    pane()->setFocus();
    // The pane has the focus, and the key has to reach the cut of the window's menu.
    QTest::keyClick(pane(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(pane()->Text(), QStringLiteral("pane "));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("text"));

    w().txtSend->setFocus();
    QTest::keyClicks(w().txtSend, QStringLiteral("typed"));
    w().txtSend->selectAll();
    pane()->appendText(QStringLiteral("more"));
    selectText(pane(), QStringLiteral("more"));
    // Both the input line and the pane have a selection now, so either could answer the key. A Qt
    // text editor claims its own editing keys before a shortcut of the window gets them, so
    // "typed" is cut and "more" stays.
    QTest::keyClick(w().txtSend, Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(w().txtSend->toPlainText().isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("typed"));
    EXPECT_EQ(pane()->Text(), QStringLiteral("pane more"));
}

TEST_F(ChatTextToolsTest, CtrlXCutsWhatAMouseDragSelectedInTheSelectedTabsPane)
{
    showActive();
    pane()->appendText(QStringLiteral("drag this text"));
    EXPECT_FALSE(w().mnuCut->isEnabled());
    QTextCursor at(pane()->document());
    const QPoint from = pane()->cursorRect(at).center();
    // Position 5 lies after the space, so the drag from position 0 covers the five characters of
    // "drag ".
    at.setPosition(5);
    const QPoint to = pane()->cursorRect(at).center();

    // The press finds nothing selected yet; the drag selects.
    QWidget* surface = pane()->viewport();
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    QTest::mouseMove(surface, to);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
    ASSERT_EQ(pane()->SelText(), QStringLiteral("drag "));
    EXPECT_TRUE(w().mnuCut->isEnabled());
    QTest::keyClick(pane(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(pane()->Text(), QStringLiteral("this text"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("drag "));

    // With nothing selected there is nothing to cut.
    EXPECT_FALSE(w().mnuCut->isEnabled());
    // A selection in another tab's pane is not the selected tab's.
    pane(2)->appendText(QStringLiteral("elsewhere"));
    selectText(pane(2), QStringLiteral("where"));
    EXPECT_FALSE(w().mnuCut->isEnabled());
    // Another tab selected: its pane's selection counts, not the one left behind.
    selectText(pane(), QStringLiteral("this"));
    ASSERT_TRUE(w().mnuCut->isEnabled());
    // The selection in the pane of tab 1 is still there, but the menu item goes by the pane of tab
    // 3, which has none.
    w().selectTab(3);
    EXPECT_FALSE(w().mnuCut->isEnabled());
}

TEST_F(ChatTextToolsTest, CtrlFInTheWindowOpensTheFindDialogModeless)
{
    showActive();
    w().txtSend->setFocus();
    QTest::keyClick(w().txtSend, Qt::Key_F, Qt::ControlModifier);
    // The form is looked up and not created, so finding it proves that the key opened it.
    frmFindText* find = Forms::find<frmFindText>();
    ASSERT_TRUE(find);
    EXPECT_TRUE(find->isVisible());
    EXPECT_FALSE(find->isModal());
    // The key must not also type an "f" into the line that had the focus.
    EXPECT_TRUE(w().txtSend->toPlainText().isEmpty());
}

// ---- Separator, repeat and the message time ----

TEST_F(ChatTextToolsTest, SeparatorCarriesTheClockTimeAndRepeatShowsItAgainWithoutRecording)
{
    // The clock is set to 14:09:05, which the separator shows in twelve-hour form with a leading
    // zero: 02:09:05 pm.
    Clock::setForTest(QDateTime(QDate(2024, 3, 7), QTime(14, 9, 5)));
    const QString separator =
        QStringLiteral("<------------------------------ 02:09:05 pm ------------------------------>");
    w().mnuInsSeparator->trigger();
    EXPECT_TRUE(pane()->Text().endsWith(separator + QStringLiteral("\r\n")));
    // Index 0 is the newest entry. The separator is recorded without the line break that follows
    // it in the pane.
    EXPECT_EQ(G.MessageHistory[0], separator);

    w().mnuRepeatMessage->trigger();
    EXPECT_TRUE(
        pane()->Text().endsWith(separator + QStringLiteral("\r\n") + separator + QStringLiteral("\r\n")));
    // Four back from the end skips the closing line break and lands inside the repeated separator,
    // so the bold checked next is that of the repeat.
    pane()->setSelStart(pane()->textLength() - 4);
    EXPECT_TRUE(pane()->SelBold());
    EXPECT_TRUE(G.MessageHistory[1].isEmpty());
    // Recording has to be on again after the repeat, or later lines would be missing from the
    // history.
    EXPECT_TRUE(w().RecordHistory);
}

TEST_F(ChatTextToolsTest, ShowMessageTimeGivesTheNewestArrivalOfTheSelectedLine)
{
    Clock::setForTest(QDateTime(QDate(2024, 3, 7), QTime(9, 30, 0)));
    chatFromServer("Bob", "hello there");
    Clock::setForTest(QDateTime(QDate(2024, 3, 7), QTime(14, 9, 5)));
    chatFromServer("Carol", "something else");
    // The same line arrives a second time, at 14:09:05 instead of 09:30, so the history holds two
    // entries that match.
    chatFromServer("Bob", "hello there");

    const struct
    {
        QString selection;
        QString answer;
    } cases[] = {
        {"Bob>hello there", "Message arrived at 02:09:05 pm"},
        {"Carol>something else\r\n", "Message arrived at 02:09:05 pm"}, // its line break dropped
        {"Bob>hello", "Message was not found in history"},
        {"hello there", "Message was not found in history"}, // the history keeps the sender
    };
    for (const auto& c : cases) {
        selectText(pane(), c.selection);
        w().mnuShowTime->trigger();
        EXPECT_EQ(w().lblMessage->text(), c.answer) << c.selection.toStdString();
        EXPECT_FALSE(w().lblMessage->font().bold());
        EXPECT_EQ(w().tmrClearMessage.Interval(), 5000);
    }
    // The morning arrival is still found when it is the only one.
    G.MessageHistory[0].clear();
    selectText(pane(), QStringLiteral("Bob>hello there"));
    w().mnuShowTime->trigger();
    EXPECT_EQ(w().lblMessage->text(), QStringLiteral("Message arrived at 09:30:00 am"));
}

// ---- Save Buffer ----

TEST_F(ChatTextToolsTest, SaveBufferWritesThePaneTextAndCrLfByteForByte)
{
    Clock::setForTest(QDateTime(QDate(2024, 3, 7), QTime(14, 9, 5)));
    pane()->appendText(QString::fromUtf8("first line\r\nsecond caf\u00e9 "));
    pane()->appendPicture(picture());
    pane()->appendText(QStringLiteral(" end"));
    const QString path = scratchFile(QStringLiteral("Chat 03-07-2024 140905.txt"));
    // The file name comes from the clock, so this older file is in the way of the save. It is
    // longer than the new text: a save that did not cut it off would leave its end behind.
    writeScratchFile(QStringLiteral("Chat 03-07-2024 140905.txt"), "an older save, longer than the new one");

    w().Toolbar1Button(4)->trigger(); // SAVE
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The accented letter is written as the single byte E9 and not as its two UTF-8 bytes. The
    // picture leaves nothing, so the spaces on both sides of it stand together. A line break is
    // added after the last line, which had none in the pane.
    EXPECT_EQ(file.readAll(), QByteArray("first line\r\nsecond caf\xe9  end\r\n"));
    // The notice goes into the pane after the file is written, so it does not appear in the saved
    // text.
    EXPECT_TRUE(pane()->Text().endsWith(QStringLiteral("\r\nChat buffer saved as ") + path +
                                        QStringLiteral(".\r\n")));
}

TEST_F(ChatTextToolsTest, ASaveThatCannotCreateItsFileSaysWhyWithThePath)
{
    Clock::setForTest(QDateTime(QDate(2024, 3, 7), QTime(14, 9, 5)));
    const QString path = scratchFile(QStringLiteral("Chat 03-07-2024 140905.txt"));
    // A folder of that name makes the opening fail whatever rights the test runs with.
    ASSERT_TRUE(QDir().mkdir(path)); // a folder in the file's place
    pane()->appendText(QStringLiteral("text"));
    w().mnuSaveBuffer->trigger();
    const QString text = pane()->Text();
    const QString head = QStringLiteral("\r\nError saving chat buffer as ") + path + QStringLiteral(".\r\n");
    const qsizetype at = text.indexOf(head);
    ASSERT_GE(at, 0) << text.toStdString();
    // More than two characters must follow, as a line break alone would be just that long and give
    // no reason.
    EXPECT_GT(text.size() - (at + head.size()), 2); // the system's description follows
    EXPECT_FALSE(text.contains(QStringLiteral("saved as")));
}

// ---- Printing ----

TEST_F(ChatTextToolsTest, PrintBufferOfALongPanePrintsEveryLineInOrderInsideOneInch)
{
    QStringList lines;
    for (int i = 1; i <= 200; ++i)
        lines << QStringLiteral("line%1 of the chat").arg(i);
    pane()->appendText(lines.join(QStringLiteral("\r\n")));
    pane()->appendPicture(picture());
    // The expected box is announced before the trigger, because the trigger does not return until
    // the box has been answered.
    script()
        .expectMsgBox(QStringLiteral("The contents of your Chat Window was printed on ") + pdf +
                      QStringLiteral("  "))
        .title(QStringLiteral("Print Complete"));
    w().Toolbar1Button(5)->trigger(); // PRINT
    ASSERT_EQ(script().records().size(), 1u);
    EXPECT_EQ(script().records()[0].icon, Mb::Information);
    EXPECT_EQ(script().records()[0].text, QStringLiteral("The contents of your Chat Window was printed on ") +
                                              pdf + QStringLiteral("  "));
    // The job is prepared in this hidden pane, which must be empty again afterwards.
    EXPECT_TRUE(w().txtPrintBuffer->Text().isEmpty());

    EXPECT_GT(pdfPages(pdf), 1);
    // The words are compared in order over the whole job, so a line lost or printed twice at a
    // page break would show. The picture adds no word.
    EXPECT_EQ(pdfWords(pdf).toStdString(), lines.join(QLatin1Char(' ')).toStdString());

    // Every word at least one inch (72 points) inside the paper.
    const QString boxes =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    const QRegularExpression page(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\""));
    const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\""));
    const auto p = page.match(boxes);
    ASSERT_TRUE(p.hasMatch());
    // The size is taken from the first page and used for the words of all pages. The positions
    // count in points from the top left corner, so the far margins are the paper's size less 72.
    const double width = p.captured(1).toDouble(), height = p.captured(2).toDouble();
    int words = 0;
    for (auto it = word.globalMatch(boxes); it.hasNext(); ++words) {
        const auto m = it.next();
        // The half point allows for rounding in the reported positions.
        ASSERT_GE(m.captured(1).toDouble(), 72.0 - 0.5);
        ASSERT_GE(m.captured(2).toDouble(), 72.0 - 0.5);
        ASSERT_LE(m.captured(3).toDouble(), width - 72.0 + 0.5);
        ASSERT_LE(m.captured(4).toDouble(), height - 72.0 + 0.5);
    }
    // 200 lines of four words make 800. Without this count the loop would also pass if the pattern
    // matched nothing.
    EXPECT_EQ(words, 800);
}

TEST_F(ChatTextToolsTest, PrintSelectedPrintsOnlyTheSelection)
{
    pane()->appendText(QStringLiteral("before\r\nchosen words\r\nafter"));
    selectText(pane(), QStringLiteral("chosen words"));
    script()
        .expectMsgBox(QStringLiteral("The selected text from your Chat Window was printed on ") + pdf +
                      QStringLiteral("  "))
        .title(QStringLiteral("Print Complete"));
    w().mnuPrint->trigger();
    EXPECT_EQ(pdfWords(pdf), QStringLiteral("chosen words"));
    EXPECT_EQ(pdfPages(pdf), 1);

    // The selection is not made again: it has to outlast the first job. Both menu items print it,
    // and the second job replaces the file, as the words would otherwise appear twice.
    script().expectMsgBox(QStringLiteral("The selected text")).title(QStringLiteral("Print Complete"));
    w().mnuPrintSelected->trigger();
    EXPECT_EQ(pdfWords(pdf), QStringLiteral("chosen words"));
}

TEST_F(ChatTextToolsTest, PrintBufferOfAnEmptyPanePrintsOnePage)
{
    script()
        .expectMsgBox(QStringLiteral("The contents of your Chat Window"))
        .title(QStringLiteral("Print Complete"));
    w().mnuPrintBuffer->trigger();
    // Even with no text the job goes through, with its completion box and one blank page.
    EXPECT_EQ(pdfPages(pdf), 1);
}

TEST_F(ChatTextToolsTest, APrinterThatFailsGivesTheErrorBoxAndNoCompletion)
{
    // The folder does not exist, so the PDF cannot be created and the job fails from the start.
    Print_To_Pdf_For_Test(scratchFile(QStringLiteral("no such folder/job.pdf")));
    pane()->appendText(QStringLiteral("text"));
    script()
        .expectMsgBox(QStringLiteral("An error occurred while trying to print your Chat Window:\r\n"))
        .title(QStringLiteral("Error During Print"));
    w().mnuPrintBuffer->trigger(); // a "Print Complete" box would fail the test
    ASSERT_EQ(script().records().size(), 1u);
    EXPECT_EQ(script().records()[0].icon, Mb::Critical);
    // The text has to be longer than its fixed heading, so that a reason follows it.
    EXPECT_GT(script().records()[0].text.size(),
              QStringLiteral("An error occurred while trying to print your Chat Window:\r\n").size());
    // The hidden pane is emptied after a failed job too, so nothing of it can get into the next
    // one.
    EXPECT_TRUE(w().txtPrintBuffer->Text().isEmpty());
}

TEST_F(ChatTextToolsTest, WithoutAPrinterTheJobGoesToAPdfNamedLikeTheSavedChat)
{
    // The target from SetUp is taken away, since the job would otherwise go to that file and not
    // show what happens without a printer.
    Print_To_Pdf_For_Test(QString());
    Print_Without_Printer_For_Test(true);
    Clock::setForTest(QDateTime(QDate(2024, 3, 7), QTime(14, 9, 5)));
    pane()->appendText(QStringLiteral("on paper"));
    // The name follows the pattern of the saved chat, date and 24-hour time from the set clock,
    // with pdf as its ending.
    const QString file = scratchFile(QStringLiteral("Chat 03-07-2024 140905.pdf"));
    script()
        .expectMsgBox(QStringLiteral("The contents of your Chat Window was printed on ") + file +
                      QStringLiteral("  "))
        .title(QStringLiteral("Print Complete"));
    w().mnuPrintBuffer->trigger();
    // TearDown resets the target file but not this switch, so it has to be turned back here or it
    // would reach into later tests.
    Print_Without_Printer_For_Test(false);
    EXPECT_EQ(pdfWords(file), QStringLiteral("on paper"));
}
