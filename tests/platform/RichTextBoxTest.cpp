#include "platform/RichTextBox.h"

#include "platform/PaneLayout.h"
#include "support/Pump.h"
#include "support/ScreenPixels.h"
#include "support/ZtTest.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QImage>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <cmath>

namespace {

using RichTextBoxTest = ZtTest;

QTextCharFormat colour(const QColor& c)
{
    QTextCharFormat f;
    f.setForeground(c);
    return f;
}

TEST_F(RichTextBoxTest, LineBreaksCountAsCrLf)
{
    RichTextBox box;
    box.appendText("ab\r\ncd\nef\rg");
    EXPECT_EQ(box.Text(), QLatin1String("ab\r\ncd\r\nef\r\ng"));
    EXPECT_EQ(box.textLength(), box.Text().size());
    EXPECT_EQ(box.lineCount(), 4);

    // Every client position maps to the document and back, except inside a CR LF.
    const QString t = box.Text();
    for (int c = 0; c <= t.size(); ++c) {
        const bool betweenCrLf = c > 0 && t[c - 1] == QLatin1Char('\r');
        if (!betweenCrLf) {
            EXPECT_EQ(box.toClientPosition(box.toDocPosition(c)), c) << c;
        }
    }
    EXPECT_EQ(box.textRange(1, 4), QLatin1String("b\r\nc"));
    EXPECT_EQ(box.textRange(3, 1), QLatin1String("\n"));
    EXPECT_EQ(box.textRange(2, 1), QLatin1String("\r"));
}

TEST_F(RichTextBoxTest, SelectionInClientPositions)
{
    RichTextBox box;
    box.setText("hello\r\nworld");
    box.setSelStart(7);
    box.setSelLength(5);
    EXPECT_EQ(box.SelText(), QLatin1String("world"));
    EXPECT_EQ(box.SelStart(), 7);
    EXPECT_EQ(box.SelLength(), 5);

    box.setSelStart(4);
    box.setSelLength(4);
    EXPECT_EQ(box.SelText(), QLatin1String("o\r\nw"));

    box.setSelStart(5);
    box.setSelLength(1); // the CR alone takes the whole break
    EXPECT_EQ(box.SelText(), QLatin1String("\r\n"));

    box.setSelStart(999);
    EXPECT_EQ(box.SelStart(), box.textLength());
    EXPECT_EQ(box.SelLength(), 0);
    box.setSelText("!\r\n");
    EXPECT_EQ(box.Text(), QLatin1String("hello\r\nworld!\r\n"));
    EXPECT_EQ(box.SelStart(), box.textLength());
}

TEST_F(RichTextBoxTest, InsertionFormatHoldsUntilTheCaretMoves)
{
    RichTextBox box;
    box.setText("x");
    box.setSelStart(box.textLength());
    box.setSelBold(true);
    box.setSelColor(Qt::red);
    box.setSelStart(box.textLength()); // same place: format kept
    box.setSelText("AB");
    box.setSelStart(1);
    box.setSelLength(2);
    EXPECT_TRUE(box.SelBold());
    EXPECT_EQ(box.SelColor(), QColor(Qt::red));

    box.setSelStart(0);
    box.setSelLength(1);
    EXPECT_FALSE(box.SelBold());
    box.setSelItalic(true); // a selection changes the text itself
    box.setSelStart(0);
    box.setSelLength(1);
    EXPECT_TRUE(box.SelItalic());
}

TEST_F(RichTextBoxTest, PictureCountsOneCharacter)
{
    RichTextBox box;
    QImage smile(22, 12, QImage::Format_RGB32);
    smile.fill(Qt::yellow);
    box.appendText("a");
    box.appendPicture(smile, "SMILE");
    box.appendText("b\r\nc");
    EXPECT_EQ(box.Text(), QString("a") + QChar(RichTextBox::PictureChar) + "b\r\nc");
    EXPECT_EQ(box.textLength(), 6);
    box.setSelStart(2);
    box.setSelLength(4);
    EXPECT_EQ(box.SelText(), QLatin1String("b\r\nc"));

    // A picture pasted from the clipboard goes in at the caret.
    box.setSelStart(0);
    auto* mime = new QMimeData;
    mime->setImageData(smile);
    QApplication::clipboard()->setMimeData(mime);
    box.paste();
    EXPECT_EQ(box.textLength(), 7);
    EXPECT_EQ(box.Text().left(2), QString(QChar(RichTextBox::PictureChar)) + "a");
}

TEST_F(RichTextBoxTest, TextIsNeverInterpretedAsMarkup)
{
    RichTextBox box;
    box.appendText("<b>bold?</b> &amp;", colour(Qt::blue));
    EXPECT_EQ(box.Text(), QLatin1String("<b>bold?</b> &amp;"));
    box.setSelStart(0);
    box.setSelLength(1);
    EXPECT_EQ(box.SelColor(), QColor(Qt::blue));
}

TEST_F(RichTextBoxTest, LongPaneKeepsPositionsRightAtTheEnd)
{
    RichTextBox box;
    const int lines = 20000;
    {
        RichTextBox::Batch batch(box);
        for (int i = 0; i < lines; ++i)
            box.appendText(QStringLiteral("\r\nline %1").arg(i), colour(Qt::black));
    }
    const QString last = QStringLiteral("line %1").arg(lines - 1);
    EXPECT_EQ(box.lineCount(), lines + 1);
    const int start = box.textLength() - int(last.size());
    EXPECT_EQ(box.textRange(start, int(last.size())), last);
    box.setSelStart(start - 2);
    box.setSelLength(int(last.size()) + 2);
    EXPECT_EQ(box.SelText(), QLatin1String("\r\n") + last);
    EXPECT_EQ(box.Text().size(), box.textLength());
}

TEST_F(RichTextBoxTest, AppendingKeepsTheUsersSelection)
{
    RichTextBox box;
    box.setText("abc");
    box.setSelStart(1);
    box.setSelLength(1);
    box.appendText("\r\nmore");
    EXPECT_EQ(box.SelText(), QLatin1String("b"));
}

// ---- Deferred writes: the same text, formats and caret as written at once, in one edit ----

// The document as written so far, run by run, read past the box's own settling.
QString written(const RichTextBox& box)
{
    QString out;
    const QTextDocument* doc = static_cast<const QTextEdit&>(box).document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b != doc->begin()) out += QLatin1Char('|');
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            out += QStringLiteral("[%1%2%3]").arg(f.foreground().color().name(), f.fontWeight() >= QFont::Bold ? "b" : "",
                                                 f.isImageFormat() ? "pic" : it.fragment().text());
        }
    }
    return out;
}

using Step = std::function<void(RichTextBox&)>;

QImage redSquare()
{
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    return red;
}

TEST_F(RichTextBoxTest, DeferredWritesEndAsWritesAtOnce)
{
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat black = colour(Qt::black);
    const std::vector<std::vector<Step>> cases = {
        // lines with a caret move after each, as the renderer and the preview write them
        {[](RichTextBox& b) { b.appendText("one", colour(Qt::red)); }, [&](RichTextBox& b) { b.caretToEnd(bold); },
         [](RichTextBox& b) { b.appendText("\r\ntwo", colour(Qt::blue)); },
         [&](RichTextBox& b) { b.caretToEnd(black); }},
        // text after a caret move takes the caret along and forgets the move's format
        {[&](RichTextBox& b) { b.caretToEnd(bold); }, [](RichTextBox& b) { b.appendText("x", colour(Qt::red)); },
         [](RichTextBox& b) { b.appendText("y", colour(Qt::red)); }},
        // pictures among the text, and an unformatted append that reads the box as it stands
        {[](RichTextBox& b) { b.appendText("a ", colour(Qt::red)); },
         [](RichTextBox& b) { b.appendPicture(redSquare(), QStringLiteral("RED")); },
         [&](RichTextBox& b) { b.caretToEnd(bold); }, [](RichTextBox& b) { b.appendText(" b"); },
         [](RichTextBox& b) { b.appendText("\r\nc", colour(Qt::blue)); }},
        // a CR ending one text and an LF starting the next of the same format are two breaks
        {[](RichTextBox& b) { b.appendText("hi\r", colour(Qt::red)); },
         [](RichTextBox& b) { b.appendText("\nX\r\n", colour(Qt::red)); }},
        // a user's selection is emptied by the caret move, not by the text
        {[](RichTextBox& b) { b.setSelStart(1), b.setSelLength(2); },
         [](RichTextBox& b) { b.appendText("\r\nmore", colour(Qt::red)); },
         [&](RichTextBox& b) { b.caretToEnd({}); }},
    };
    for (size_t n = 0; n < cases.size(); ++n) {
        RichTextBox now;
        RichTextBox later;
        later.setDeferredWrites(true);
        for (RichTextBox* b : {&now, &later}) b->setText("start");
        for (const Step& step : cases[n])
            for (RichTextBox* b : {&now, &later}) step(*b);
        EXPECT_EQ(later.Text(), now.Text()) << n;
        EXPECT_EQ(written(later), written(now)) << n;
        EXPECT_EQ(later.SelStart(), now.SelStart()) << n;
        EXPECT_EQ(later.SelLength(), now.SelLength()) << n;
        EXPECT_EQ(later.SelBold(), now.SelBold()) << n;
        EXPECT_EQ(later.SelColor(), now.SelColor()) << n;
        EXPECT_EQ(later.lastLineOpen(), now.lastLineOpen()) << n;
    }
}

TEST_F(RichTextBoxTest, DeferredWritesWaitForTheTurnOnScreenAndForTheShowOffScreen)
{
    QWidget window;
    auto* box = new RichTextBox(&window);
    box->setDeferredWrites(true);
    window.show();
    Pump::events();
    int edits = 0;
    QObject::connect(static_cast<QTextEdit*>(box)->document(), &QTextDocument::contentsChange,
                     [&](int, int, int added) { edits += added > 0; });

    // On screen: a burst is one edit, once the pending events have run.
    for (int i = 0; i < 50; ++i) {
        box->appendText(QStringLiteral("\r\nline %1").arg(i), colour(i % 2 ? Qt::red : Qt::blue));
        box->caretToEnd(colour(Qt::black));
    }
    EXPECT_TRUE(written(*box).isEmpty());
    EXPECT_TRUE(box->lastLineOpen());
    Pump::events();
    EXPECT_EQ(edits, 1);
    EXPECT_TRUE(written(*box).endsWith(QStringLiteral("[#ff0000line 49]")));

    // A user's selection goes with the line that arrives, not once it is written.
    box->setSelStart(2);
    box->setSelLength(3);
    box->appendText(QStringLiteral("\r\nnext"), colour(Qt::red));
    box->caretToEnd({});
    EXPECT_FALSE(static_cast<QTextEdit*>(box)->textCursor().hasSelection());
    Pump::events();
    EXPECT_EQ(edits, 2);

    // Reading writes at once; so does the user's click.
    box->appendText(QStringLiteral("\r\nread"), colour(Qt::red));
    EXPECT_TRUE(box->Text().endsWith(QStringLiteral("\r\nread")));
    box->appendText(QStringLiteral("\r\nclicked"), colour(Qt::red));
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(written(*box).endsWith(QStringLiteral("[#ff0000clicked]")));
    EXPECT_EQ(edits, 4);

    // Off screen the lines wait for the show, however many turns pass; a clear drops them.
    window.hide();
    box->appendText(QStringLiteral("\r\ngone"), colour(Qt::red));
    box->clearText();
    box->appendText(QStringLiteral("kept"), colour(Qt::red));
    box->appendText(QStringLiteral("\r\n"), colour(Qt::red));
    EXPECT_FALSE(box->lastLineOpen());
    Pump::events();
    EXPECT_TRUE(written(*box).isEmpty());
    window.show();
    EXPECT_EQ(written(*box), QStringLiteral("[#ff0000kept]|"));
}

TEST_F(RichTextBoxTest, ALongWaitIsWrittenAShareATurnAndTheViewFollowsEachShare)
{
    QWidget window;
    window.resize(200, 100);
    auto* box = new RichTextBox(&window);
    box->resize(200, 100);
    box->setDeferredWrites(true);
    box->setWriteBudget(std::chrono::nanoseconds(1)); // one run a turn
    window.show();
    Pump::events();
    // Forty lines in two colours; their text as the box counts it.
    const auto appendLines = [&](const QString& word) {
        QString added;
        for (int i = 0; i < 40; ++i) {
            const QString line = QStringLiteral("\r\n%1 %2").arg(word).arg(i);
            box->appendText(line, colour(i % 2 ? Qt::red : Qt::blue));
            added += line;
        }
        return added;
    };
    // Lines whose writing has begun, with the view following, and not ended.
    const auto writeMidway = [&](const QString& word) {
        appendLines(word);
        box->scrollToEndSoon();
        Pump::once();
        Pump::once();
        return box->hasPendingWrites();
    };
    QString expected = QStringLiteral("start");
    box->setText(expected);
    expected += appendLines(QStringLiteral("line"));
    box->caretToEnd(colour(Qt::green));
    box->scrollToEndSoon();
    const QScrollBar* bar = box->verticalScrollBar();
    int turns = 0;
    while (box->hasPendingWrites() && turns < 100) {
        Pump::once();
        ++turns;
        // What is written so far is the start of the text, in order.
        const QString sofar = static_cast<QTextEdit*>(box)->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
        EXPECT_TRUE(expected.startsWith(sofar)) << sofar.toStdString();
        if (turns > 2 && box->hasPendingWrites()) {
            EXPECT_EQ(bar->value(), bar->maximum()) << turns;
        }
    }
    EXPECT_GE(turns, 20); // a share a turn, not all at once
    EXPECT_FALSE(box->hasPendingWrites());
    EXPECT_EQ(box->Text(), expected);
    EXPECT_EQ(box->SelColor(), QColor(Qt::green)); // the caret moved after all of its text
    EXPECT_EQ(bar->value(), bar->maximum());

    // Hidden midway, the view still ends at the end once shown again.
    ASSERT_TRUE(writeMidway(QStringLiteral("more")));
    window.hide();
    Pump::events();
    window.show();
    Pump::events();
    EXPECT_FALSE(box->hasPendingWrites());
    EXPECT_EQ(bar->value(), bar->maximum());

    // A click midway writes the rest, and the view stays where it was clicked.
    ASSERT_TRUE(writeMidway(QStringLiteral("click")));
    const int clickedAt = bar->value();
    QTest::mousePress(box->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(box->hasPendingWrites());
    Pump::events();
    EXPECT_EQ(bar->value(), clickedAt);
    QTest::mouseRelease(box->viewport(), Qt::LeftButton, {}, QPoint(5, 5));

    // A read midway writes the rest at once.
    box->appendText(QStringLiteral("\r\na"), colour(Qt::red));
    box->appendText(QStringLiteral("\r\nb"), colour(Qt::blue));
    Pump::once();
    EXPECT_TRUE(box->hasPendingWrites());
    EXPECT_TRUE(box->Text().endsWith(QStringLiteral("\r\na\r\nb")));
    EXPECT_FALSE(box->hasPendingWrites());
}

// ---- Layout: only what is seen is laid out, and what is seen is where it is drawn ----

class PaneViewTest : public ZtTest
{
protected:
    void SetUp() override
    {
        ZtTest::SetUp();
        box.resize(240, 160);
        box.show();
        Pump::events();
    }
    PaneLayout* layout() { return qobject_cast<PaneLayout*>(box.document()->documentLayout()); }
    // The last line is in view, bottom included, and the bar at its end.
    ::testing::AssertionResult endInView()
    {
        QTextCursor c(box.document());
        c.movePosition(QTextCursor::End);
        const QRect r = box.cursorRect(c);
        const QScrollBar* bar = box.verticalScrollBar();
        if (bar->value() != bar->maximum()) return ::testing::AssertionFailure() << "bar not at its end";
        if (r.bottom() > box.viewport()->height() || r.top() < 0)
            return ::testing::AssertionFailure()
                   << "end at " << r.top() << ".." << r.bottom() << " of " << box.viewport()->height();
        return ::testing::AssertionSuccess();
    }
    RichTextBox box;
};

TEST_F(PaneViewTest, ManyLinesLayOutOnlyWhatIsSeenAndTheEndStaysInView)
{
    const QString wrapping = QStringLiteral("a long line that wraps over several rows of this narrow pane, "
                                            "and again, and once more to be sure");
    for (int i = 0; i < 5000; ++i) {
        box.appendText(
            QStringLiteral("\r\n%1 %2").arg(i).arg(i % 7 == 0 ? wrapping : QStringLiteral("short")));
        if (i % 100 == 99) box.scrollToEndSoon();
        if (i % 500 == 499) Pump::events();
    }
    box.scrollToEndSoon();
    Pump::events();
    EXPECT_TRUE(endInView());
    EXPECT_LT(layout()->laidOutCount(), 600);

    // Block places are contiguous and agree with hit testing, also after an edit in the middle.
    QTextCursor middle(box.document()->findBlockByNumber(2500));
    middle.insertText(QStringLiteral("inserted\nsplit "));
    box.setSelStart(0); // the view goes to the top, laying out what it shows there
    box.ensureCursorVisible();
    Pump::events();
    const QAbstractTextDocumentLayout* l = box.document()->documentLayout();
    for (int n : {0, 1, 2, 2500, 2501, 2502, 4999}) {
        const QTextBlock b = box.document()->findBlockByNumber(n);
        // Measuring lays a block out; a place below a block not yet measured is an estimate.
        l->blockBoundingRect(b);
        l->blockBoundingRect(b.next());
        EXPECT_DOUBLE_EQ(l->blockBoundingRect(b).bottom(), l->blockBoundingRect(b.next()).top()) << n;
        QTextCursor c(b);
        c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 2);
        const QRect r = box.cursorRect(c);
        EXPECT_EQ(box.cursorForPosition(r.center()).position(), c.position()) << n;
    }
    EXPECT_TRUE(
        box.document()->findBlockByNumber(2501).text().startsWith(QStringLiteral("split 2499 a long")));
}

TEST_F(PaneViewTest, PicturesAreDrawnAndAWidthChangeLaysOutAgain)
{
    QImage red(12, 12, QImage::Format_RGB32);
    red.fill(Qt::red);
    box.appendText(QStringLiteral("before "));
    box.appendPicture(red, QStringLiteral("RED"));
    box.appendText(QStringLiteral(" after"));
    Pump::events();
    const QImage shot = box.viewport()->grab().toImage();
    int redPixels = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            redPixels += shot.pixelColor(x, y) == QColor(Qt::red);
    EXPECT_GE(redPixels, 100);

    // Narrower: the same text takes more rows, and the end is still reachable.
    for (int i = 0; i < 40; ++i)
        box.appendText(QStringLiteral("\r\nwords words words words words words words"));
    box.scrollToEnd();
    const qreal wide = box.document()->documentLayout()->documentSize().height();
    box.resize(120, 160);
    Pump::events();
    box.scrollToEnd();
    Pump::events();
    EXPECT_GT(box.document()->documentLayout()->documentSize().height(), wide);
    EXPECT_TRUE(endInView());
}

TEST_F(PaneViewTest, ScrollingUpThroughABurstShowsWhatThePaneDrawsAfresh)
{
    // Lines of one to several rows written in one burst: the pane laid out only the end it shows.
    // A line the scroll brings in grows from its estimate of one row to its true height when it
    // is drawn, and moves all below it, the pixels the scroll kept on screen among them.
    // A piece about half a row wide in the pane's font: zero to four pieces make one to three rows.
    const QFontMetricsF metrics(box.document()->defaultFont());
    QString words;
    while (metrics.horizontalAdvance(words) < box.viewport()->width() * 0.6)
        words += QStringLiteral("words that wrap ");
    const struct
    {
        const char* how;
        QAbstractSlider::SliderAction action;
    } ways[] = {
        // The last page up, shorter than a page, keeps a share of the pane: a few lengths of
        // burst make that share differ.
        {"a page at a time", QAbstractSlider::SliderPageStepSub},
        {"a row at a time", QAbstractSlider::SliderSingleStepSub},
    };
    QScrollBar* bar = box.verticalScrollBar();
    for (const auto& way : ways) {
        int kept = 0;
        for (int lines : {37, 53, 71, 89, 107}) {
            box.clearText();
            for (int i = 0; i < lines; ++i)
                box.appendText(QStringLiteral("\r\n%1 ").arg(i) + words.repeated(i * 7 % 5));
            box.scrollToEnd();
            Pump::events();
            ASSERT_GT(bar->value(), box.viewport()->height()) << lines;
            while (bar->value() > 0) {
                const int from = bar->value();
                bar->triggerAction(way.action);
                Pump::events();
                kept += from - bar->value() < box.viewport()->height();
                if (onScreen(box.viewport()) != drawnAfresh(box.viewport())) {
                    ADD_FAILURE() << way.how << ", " << lines << " lines: stale pixels after the scroll from "
                                  << from << " to " << bar->value();
                    break;
                }
            }
        }
        EXPECT_GT(kept, 0) << way.how; // some scroll kept a share of what the pane showed
    }
}

TEST_F(PaneViewTest, AShortRowBroughtToTheBottomStaysInViewWhateverThePanesHeight)
{
    // A selection far below the view (as a find makes it) and a scroll to the end bring a row to
    // the bottom of the view, where the paragraphs above it are laid out first, a view's height
    // of them. Above those: a line of many rows not laid out yet, counting one row of the pane's
    // font. Were it left out while a pixel of it shows, the paint would lay it out, and its true
    // height would push the row below the view. The row is shorter than one of the pane's font
    // (a line in another family, a fixed-pitch one, can be: here a smaller size makes it so for
    // any font), so the view shows more above it than a view's height less one such row. Lines
    // of one row between, and view heights over two rows, put the top of the view at each
    // place around the long line's bottom.
    const QFont paneFont = box.document()->defaultFont();
    const QFontMetricsF metrics(paneFont);
    QTextCharFormat small;
    small.setFontPointSize(paneFont.pointSizeF() / 2);
    QString wrapping;
    while (metrics.horizontalAdvance(wrapping) < box.viewport()->width() * 4)
        wrapping += QStringLiteral("words that wrap ");
    constexpr int kBetween = 8;
    const int row = int(std::ceil(metrics.lineSpacing()));
    const int frame = box.height() - box.viewport()->height();
    for (const bool toTheEnd : {false, true}) {
        for (int view = kBetween * row; view <= (kBetween + 2) * row; ++view) {
            const std::string where =
                std::string(toTheEnd ? "scrolled to the end" : "selected") + ", view " + std::to_string(view);
            box.resize(box.width(), view + frame);
            box.clearText();
            QString above;
            for (int i = 0; i < 40; ++i)
                above += QStringLiteral("top %1\r\n").arg(i);
            above += wrapping;
            for (int i = 0; i < kBetween; ++i)
                above += QStringLiteral("\r\nbetween %1").arg(i);
            box.appendText(above, {});
            box.appendText(QStringLiteral("\r\ntarget"), small);
            if (!toTheEnd)
                for (int i = 0; i < 40; ++i)
                    box.appendText(QStringLiteral("\r\nbelow %1").arg(i), {});
            box.setSelStart(0);
            Pump::events();
            ASSERT_EQ(box.viewport()->height(), view) << where;
            ASSERT_LT(box.verticalScrollBar()->value(), row) << where; // at the top, the long line far below

            QTextCursor target(box.document());
            if (toTheEnd) {
                box.scrollToEnd();
                target.movePosition(QTextCursor::End);
            } else {
                box.setSelStart(int(box.Text().indexOf(QStringLiteral("target"))));
                box.setSelLength(6);
                target = box.textCursor();
            }
            Pump::events();
            const QRect r = box.cursorRect(target);
            ASSERT_LT(r.height(), row - 1) << where; // the short row that leaves room above
            EXPECT_TRUE(r.top() >= 0 && r.bottom() < view)
                << where << ": the row at " << r.top() << ".." << r.bottom();
        }
    }
}

TEST_F(PaneViewTest, AHiddenPaneScrollsToItsEndWhenShown)
{
    box.hide();
    for (int i = 0; i < 300; ++i)
        box.appendText(QStringLiteral("\r\nline %1").arg(i));
    box.scrollToEnd();
    EXPECT_EQ(layout()->laidOutCount(), 0); // nothing laid out for a pane nobody sees
    box.show();
    Pump::events();
    EXPECT_TRUE(endInView());
}

} // namespace
