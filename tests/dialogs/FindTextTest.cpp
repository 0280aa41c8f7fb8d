// The find dialog over a chat pane with several lines, line breaks and pictures: hits and
// misses in both directions, each hit selecting exactly the string in the client's count; and
// the pane's kept text, searched after every kind of change, against the document read afresh.

#include "dialogs/frmFindText.h"
#include "platform/RichTextBox.h"
#include "platform/Screen.h"
#include "support/ScreenPixels.h"
#include "support/ZtTest.h"
#include "window/PeerConnectedWindow.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QWindow>
#include <functional>
#include <random>

namespace {

// The first position from `from` on (forward) or down (backward) where the search string
// stands, tested one position at a time; 0 without one.
int32_t positionByPosition(const QString& text, const QString& what, int32_t from, bool forward,
                           bool caseSensitive)
{
    const auto length = int32_t(text.size());
    const auto n = int32_t(what.size());
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    auto matches = [&](int32_t p) {
        return p + n - 1 <= length && QStringView(text).mid(p - 1, n).compare(what, cs) == 0;
    };
    if (forward) {
        for (int32_t p = std::max(from, 1); p <= length; ++p)
            if (matches(p)) return p;
    } else {
        for (int32_t p = std::min(from, length); p >= 1; --p)
            if (matches(p)) return p;
    }
    return 0;
}

// Where a press of a find button starts, as the dialog keeps it: Next after the last hit,
// Previous before it; without one, at 1 or at the end.
int32_t pressStart(int32_t lastHit, bool forward, int32_t length)
{
    if (lastHit > 0) return forward ? lastHit + 1 : lastHit - 1;
    return forward ? 1 : length;
}

// Pieces of random chat text: line breaks, pictures, letters whose case folds oddly (sharp s,
// dotted and dotless i, the Kelvin sign, the long s, a ligature, final sigma, the micro sign,
// letters the client's one-byte encoding holds above 127) and a letter outside the first plane.
const QStringList& oddPieces()
{
    static const QStringList pieces = {"a",
                                       "A",
                                       "b",
                                       "aa",
                                       " ",
                                       "\r\n",
                                       QString(QChar(RichTextBox::PictureChar)),
                                       "\u00DF",
                                       "\u1E9E",
                                       "ss",
                                       "\u0131",
                                       "\u0130",
                                       "i",
                                       "I",
                                       "k",
                                       "\u212A",
                                       "\u017F",
                                       "s",
                                       "S",
                                       "\uFB01",
                                       "fi",
                                       "\u00B5",
                                       "\u03BC",
                                       "\u039C",
                                       "\u03C2",
                                       "\u03C3",
                                       "\u03A3",
                                       "\u0160",
                                       "\u0161",
                                       "\u0178",
                                       "\u00FF",
                                       "\u00E9",
                                       "\u00C9",
                                       "\u20AC",
                                       QString::fromUcs4(U"\U00010400", 1),
                                       QString::fromUcs4(U"\U00010428", 1)};
    return pieces;
}

QString randomText(std::mt19937& rng, const QStringList& pieces, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += pieces[int(rng() % pieces.size())];
    return text;
}

// What to search for: a stretch of the text, its case turned at times, or pieces of its own.
QString randomSearch(std::mt19937& rng, const QString& text, const QStringList& pieces)
{
    QString what;
    if (!text.isEmpty() && rng() % 3 != 0) {
        const auto at = qsizetype(rng() % text.size());
        what = text.mid(at, qsizetype(1 + rng() % 4));
        if (rng() % 3 == 0) what = rng() % 2 ? what.toUpper() : what.toLower();
    }
    while (what.isEmpty())
        what = randomText(rng, pieces, int(1 + rng() % 3));
    return what;
}

class FindTextTest : public PeerConnectedWindowTest
{
protected:
    void SetUp() override
    {
        PeerConnectedWindowTest::SetUp();
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::blue);
        // "abab" CR LF picture "x ab" picture CR LF "AB end": 20 characters.
        RichTextBox* p = pane();
        p->appendText(QStringLiteral("abab\r\n"));
        p->appendPicture(image);
        p->appendText(QStringLiteral("x ab"));
        p->appendPicture(image);
        p->appendText(QStringLiteral("\r\nAB end"));
        ASSERT_EQ(p->Text(), QStringLiteral("abab\r\n\uFFFCx ab\uFFFC\r\nAB end"));
        w().mnuFindText->trigger();
        find = Forms::find<frmFindText>();
        ASSERT_TRUE(find);
    }

    RichTextBox* pane(int n = 1) { return w().txtMessages[size_t(n)]; }
    // A server notice in the selected tab's pane, as the plug-ins' lines arrive.
    void notice(const QString& text)
    {
        w().Handle_Server_Message(QStringLiteral("MESSAGE"), int16_t(text.size()), text);
    }
    // One line of many rows in any font, with "everlasting" three times.
    static QString verse()
    {
        return QStringLiteral("For God so loved the world, that he gave his only begotten Son, that "
                              "whosoever believeth in him should not perish, but have everlasting life. ")
            .repeated(3);
    }
    void type(const QString& text)
    {
        find->txtFindText->clear();
        QTest::keyClicks(find->txtFindText, text);
    }

    frmFindText* find = nullptr;
};

} // namespace

TEST_F(FindTextTest, OpensUnderTheMainWindowOnTopWithTheButtonsOff)
{
    EXPECT_EQ(find->windowTitle(), QStringLiteral("Find Text"));
    EXPECT_TRUE(find->isVisible());
    EXPECT_TRUE(find->windowFlags() & Qt::WindowStaysOnTopHint);
    const QRect m = w().frameGeometry();
    EXPECT_EQ(find->frameGeometry().top(), m.y() + m.height());
    EXPECT_EQ(find->frameGeometry().left(), m.x() + Screen::px(100));
    EXPECT_FALSE(find->cmdFindNext->isEnabled());
    EXPECT_FALSE(find->cmdFindPrevious->isEnabled());
    EXPECT_FALSE(find->lblNotFound->isVisible());

    type(QStringLiteral("a"));
    EXPECT_TRUE(find->cmdFindNext->isEnabled());
    EXPECT_TRUE(find->cmdFindPrevious->isEnabled());
    find->txtFindText->clear();
    EXPECT_FALSE(find->cmdFindNext->isEnabled());
    EXPECT_FALSE(find->cmdFindPrevious->isEnabled());
}

TEST_F(FindTextTest, HitsAndMissesInBothDirectionsSelectExactlyTheString)
{
    enum Dir
    {
        Next,
        Previous
    };
    const struct
    {
        Dir dir;
        QString what;
        bool caseSensitive;
        int hit; // 1-based; 0: not found
    } steps[] = {
        {Next, "ab", false, 1},      {Next, "ab", false, 3},  // both hits in "abab"
        {Next, "ab", false, 10},     {Next, "ab", false, 15}, // past a picture; "AB" without regard to case
        {Next, "ab", false, 0},      {Next, "ab", false, 1},  // after a miss Next begins at 1 again
        {Previous, "ab", false, 0},                           // nothing before position 1
        {Previous, "ab", false, 15},                          // after a miss Previous begins at the end
        {Previous, "ab", false, 10}, {Previous, "ab", false, 3},  {Previous, "ab", false, 1},
        {Next, "ab", true, 3},       {Next, "ab", true, 10},      {Next, "ab", true, 0}, // "AB" is not "ab"
        {Next, "AB", true, 15},      {Next, "x a", false, 0}, // a new string goes on from the last hit
        {Next, "x a", false, 8},     {Previous, "end", false, 0}, {Previous, "end", false, 18},
    };
    for (const auto& s : steps) {
        if (find->txtFindText->text() != s.what) type(s.what);
        find->chkCaseSensitive->setChecked(s.caseSensitive);
        QTest::mouseClick(s.dir == Next ? find->cmdFindNext : find->cmdFindPrevious, Qt::LeftButton);
        const std::string where = (s.dir == Next ? "Next " : "Previous ") + s.what.toStdString() +
                                  " expecting " + std::to_string(s.hit);
        if (s.hit > 0) {
            EXPECT_EQ(pane()->SelStart(), s.hit - 1) << where;
            EXPECT_EQ(pane()->SelText(), pane()->Text().mid(s.hit - 1, s.what.size())) << where;
            EXPECT_EQ(pane()->SelText().compare(s.what, Qt::CaseInsensitive), 0) << where;
            EXPECT_FALSE(find->lblNotFound->isVisible()) << where;
        } else {
            EXPECT_EQ(pane()->SelStart(), pane()->textLength()) << where;
            EXPECT_EQ(pane()->SelLength(), 0) << where;
            EXPECT_TRUE(find->lblNotFound->isVisible()) << where;
        }
    }
}

TEST_F(FindTextTest, RandomPressesInARowFollowThePositionByPositionSearch)
{
    std::mt19937 rng(36);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    RichTextBox* p = pane();
    for (int round = 0; round < 40; ++round) {
        p->clearText();
        for (int piece = int(rng() % 30); piece > 0; --piece) {
            const QString& s = oddPieces()[int(rng() % oddPieces().size())];
            if (s == QChar(RichTextBox::PictureChar))
                p->appendPicture(image);
            else
                p->appendText(s);
        }
        const QString text = p->Text();
        // What the dialog keeps: the last hit in either direction, 0 after a miss.
        int32_t lastHit = find->SearchStart;
        for (int press = 0; press < 12; ++press) {
            // One line typed into the search box.
            QString what;
            while (what.isEmpty())
                what = randomSearch(rng, text, oddPieces()).remove(u'\r').remove(u'\n');
            const bool forward = rng() % 2;
            const bool caseSensitive = rng() % 2;
            const auto length = int32_t(text.size());
            const int32_t hit =
                positionByPosition(text, what, pressStart(lastHit, forward, length), forward, caseSensitive);
            lastHit = hit;

            find->txtFindText->setText(what);
            ASSERT_EQ(find->txtFindText->text(), what);
            find->chkCaseSensitive->setChecked(caseSensitive);
            (forward ? find->cmdFindNext : find->cmdFindPrevious)->click();
            const std::string where = "round " + std::to_string(round) + " press " + std::to_string(press) +
                                      (forward ? " Next " : " Previous ") + what.toStdString() +
                                      (caseSensitive ? " (case)" : "");
            ASSERT_EQ(find->SearchStart, lastHit) << where;
            ASSERT_EQ(p->SelStart(), hit > 0 ? hit - 1 : length) << where;
            ASSERT_EQ(p->SelLength(), hit > 0 ? what.size() : 0) << where;
            ASSERT_EQ(find->lblNotFound->isVisible(), hit == 0) << where;
        }
    }
}

TEST_F(FindTextTest, EnterFindsNextAndAnotherTabIsSearchedFromTheLastHit)
{
    pane(2)->appendText(QStringLiteral("ab ab ab"));
    type(QStringLiteral("ab"));
    QTest::keyClick(find->txtFindText, Qt::Key_Return);
    EXPECT_EQ(pane()->SelStart(), 0);
    QTest::keyClick(find->txtFindText, Qt::Key_Return);
    EXPECT_EQ(pane()->SelStart(), 2);

    w().selectTab(2);
    find->cmdFindNext->click(); // from position 4 on
    EXPECT_EQ(pane(2)->SelStart(), 3);
    EXPECT_EQ(pane(2)->SelLength(), 2);
    EXPECT_EQ(pane()->SelStart(), 2); // the first tab's pane keeps its selection

    find->cmdExit->click();
    Pump::events();
    EXPECT_FALSE(Forms::find<frmFindText>());
}

TEST_F(FindTextTest, AfterTheLastCharacterIsCutALineThatArrivesIsFoundWhereItStands)
{
    // The pane keeps the text a find has read; cutting its very last character changes it at
    // the kept end, and a line that arrives then is written from the new end.
    type(QStringLiteral("d"));
    find->cmdFindPrevious->click();
    ASSERT_EQ(pane()->SelStart(), pane()->textLength() - 1);
    ASSERT_TRUE(w().mnuCut->isEnabled());
    w().mnuCut->trigger();
    notice(QStringLiteral("news at noon")); // nothing reads the text in between
    const QString fresh =
        pane()->document()->toRawText().replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    ASSERT_TRUE(fresh.contains(QStringLiteral("\r\nAB en\r\n"))) << fresh.toStdString();

    // "end" is gone: the cut took its "d", and the line break before "news" stands there now.
    for (const QString& what : {QStringLiteral("news"), QStringLiteral("noon"), QStringLiteral("end")}) {
        type(what);
        find->SearchStart = 0;
        find->cmdFindNext->click();
        const qsizetype at = fresh.indexOf(what);
        EXPECT_EQ(pane()->SelStart(), at >= 0 ? at : fresh.size()) << what.toStdString();
        EXPECT_EQ(pane()->SelText(), at >= 0 ? what : QString()) << what.toStdString();
        EXPECT_EQ(find->lblNotFound->isVisible(), at < 0) << what.toStdString();
    }
}

TEST_F(FindTextTest, AHitThatScrollsThePaneShowsWhatThePaneDrawsAfresh)
{
    showActive();
    RichTextBox* p = pane();
    const QScrollBar* bar = p->verticalScrollBar();
    // The hit is in a line of many rows at the top, not measured yet: the pane was written in one
    // burst and shows its end. Finding the hit measures that line, which moves every line below
    // it; the scroll up to the hit, shorter than the pane, keeps the pixels it had drawn of them.
    // The share of the pane that the scroll keeps depends on the fonts: a range of lengths.
    int kept = 0;
    for (int lines = 2; lines < 40; ++lines) {
        p->clearText();
        Pump::events();
        notice(verse());
        for (int i = 0; i < lines; ++i)
            notice(QStringLiteral("line %1").arg(i));
        Pump::events();
        const int atEnd = bar->value();
        if (atEnd == 0) continue; // all of it fits
        find->SearchStart = 0;
        type(QStringLiteral("everlasting"));
        QTest::mouseClick(find->cmdFindNext, Qt::LeftButton);
        ASSERT_EQ(p->SelText(), QStringLiteral("everlasting")) << lines;
        Pump::events();
        ASSERT_LE(bar->value(), atEnd) << lines;
        if (atEnd - bar->value() >= p->viewport()->height()) break; // scrolled past all it kept
        ++kept;
        EXPECT_TRUE(onScreen(p->viewport()) == drawnAfresh(p->viewport()))
            << lines << " lines, scrolled from " << atEnd << " to " << bar->value();
    }
    EXPECT_GT(kept, 0); // some scroll kept a share of what the pane showed
}

TEST_F(FindTextTest, AfterTheWidthChangesEachHitIsDrawnWhereThePaneShowsIt)
{
    showActive();
    pane()->clearText();
    notice(verse());
    Pump::events();
    type(QStringLiteral("everlasting"));
    QTest::mouseClick(find->cmdFindNext, Qt::LeftButton);
    Pump::events();
    // The hit's line was measured at the old width; its rows wrap elsewhere now.
    const int narrow = pane()->width();
    w().resize(w().width() + 300, w().height());
    Pump::events();
    ASSERT_GT(pane()->width(), narrow);
    for (int hit = 2; hit <= 3; ++hit) {
        QTest::mouseClick(find->cmdFindNext, Qt::LeftButton);
        Pump::events();
        ASSERT_EQ(pane()->SelText(), QStringLiteral("everlasting")) << hit;
        EXPECT_TRUE(onScreen(pane()->viewport()) == drawnAfresh(pane()->viewport())) << "hit " << hit;
    }
}

// The hit's first and last character lie inside the viewport.
::testing::AssertionResult hitInView(const RichTextBox& p)
{
    const QTextCursor sel = p.textCursor();
    QTextCursor start = sel;
    start.setPosition(sel.selectionStart());
    const QRect first = p.cursorRect(start);
    const QRect last = p.cursorRect(sel);
    const QRect view = p.viewport()->rect();
    if (view.contains(first) && view.contains(last)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "hit at " << first.top() << ".." << last.bottom() << ", view 0.." << view.bottom();
}

TEST_F(FindTextTest, EachHitFarBelowOrAboveTheViewOverWrappedLinesIsInTheView)
{
    showActive();
    RichTextBox* p = pane();
    p->clearText();
    Pump::events();
    // Paragraphs of three to four rows in the pane's font, each holding a word of its own in its
    // middle, written in one burst: the pane shows the end and has measured only what it showed.
    const QFontMetricsF metrics(p->document()->defaultFont());
    const qreal width = p->viewport()->width();
    auto paragraph = [&](int n) {
        const QString tag = QStringLiteral(" w%1x ").arg(n);
        QString half;
        while (metrics.horizontalAdvance(half) < width * (1.6 + 0.2 * (n % 3)))
            half += QStringLiteral("and the light shineth in darkness ");
        return half + tag + half;
    };
    constexpr int kParagraphs = 150;
    for (int n = 0; n < kParagraphs; ++n)
        notice(paragraph(n));
    Pump::events();
    const QScrollBar* bar = p->verticalScrollBar();
    ASSERT_EQ(bar->value(), bar->maximum());
    // Each notice is a paragraph; the pane may hold a line before them.
    const QTextDocument* doc = p->document();
    int first = 0;
    while (first < doc->blockCount() &&
           !doc->findBlockByNumber(first).text().contains(QLatin1String(" w0x ")))
        ++first;
    ASSERT_TRUE(doc->findBlockByNumber(first + kParagraphs - 1)
                    .text()
                    .contains(QStringLiteral(" w%1x ").arg(kParagraphs - 1)));
    const QTextBlock last = doc->findBlockByNumber(first + kParagraphs - 1);
    ASSERT_GE(doc->documentLayout()->blockBoundingRect(last).height(), 3 * metrics.lineSpacing())
        << "paragraphs must wrap";

    // Paragraphs in view, first and last (partly shown ones included).
    auto inView = [&](int y) { return p->cursorForPosition(QPoint(1, y)).block().blockNumber(); };
    auto tagOf = [&](int block) { return block - first; };
    enum Dir
    {
        Next,
        Previous
    };
    const struct
    {
        const char* what;
        Dir dir;
        // The paragraph to find: n paragraphs past the last shown (below), or before the first (above).
        int below;
        int above;
    } steps[] = {
        {"far above, from the end", Previous, 0, 60},
        {"near the top first", Next, 0, 0},
        {"five paragraphs below", Next, 5, 0},
        {"just below", Next, 1, 0},
        {"far below", Next, 40, 0},
        {"above", Previous, 0, 8},
        {"far below again", Next, 50, 0},
        {"far above again", Previous, 0, 40},
    };
    int hit = kParagraphs;
    for (const auto& s : steps) {
        int n = 1; // near the top, searched from the start as the dialog does when it opens
        if (s.below == 0 && s.above == 0) find->SearchStart = 0;
        // Past the last hit too: a hit left out of view must not make the next step go back.
        if (s.below > 0) n = std::max(tagOf(inView(p->viewport()->height() - 1)), hit) + s.below;
        if (s.above > 0) n = std::min(tagOf(inView(0)), hit) - s.above;
        ASSERT_GE(n, 0) << s.what;
        ASSERT_LT(n, kParagraphs) << s.what;
        type(QStringLiteral("w%1x").arg(n));
        QTest::mouseClick(s.dir == Next ? find->cmdFindNext : find->cmdFindPrevious, Qt::LeftButton);
        ASSERT_EQ(p->SelText(), find->txtFindText->text()) << s.what;
        hit = n;
        Pump::events(); // drawn, which lays out and places what it shows
        EXPECT_TRUE(hitInView(*p)) << s.what << ": w" << n << "x";
        EXPECT_TRUE(onScreen(p->viewport()) == drawnAfresh(p->viewport())) << s.what;
    }
}

TEST(FindInText, TestsOnlyPositionsWhereTheWholeStringFits)
{
    const QString text = QStringLiteral("abcab");
    EXPECT_EQ(frmFindText::Find_In_Text(text, "ab", 5, true, true), 0);
    EXPECT_EQ(frmFindText::Find_In_Text(text, "ab", 99, false, true), 4);
    EXPECT_EQ(frmFindText::Find_In_Text(text, "ab", -3, true, true), 1);
    EXPECT_EQ(frmFindText::Find_In_Text(text, "", 1, true, true), 0);
    EXPECT_EQ(frmFindText::Find_In_Text(text, "abcabc", 1, true, true), 0);
}

namespace {

// The client's text read afresh from the document, as the pane read it before it kept it.
QString freshText(RichTextBox& box)
{
    return box.document()->toRawText().replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
}

// Every position, 1-based, where what stands in text: what pressing one find button until a
// miss must select, in its order.
std::vector<int32_t> everyMatch(const QString& text, const QString& what, bool caseSensitive, bool forward)
{
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    std::vector<int32_t> at;
    for (qsizetype p = 0; p + what.size() <= text.size(); ++p)
        if (QStringView(text).mid(p, what.size()).compare(what, cs) == 0) at.push_back(int32_t(p + 1));
    if (!forward) std::reverse(at.begin(), at.end());
    return at;
}

std::vector<int32_t> pressUntilMiss(RichTextBox& box, const QString& what, bool caseSensitive, bool forward)
{
    std::vector<int32_t> hits;
    for (int32_t hit = 0; (hit = frmFindText::Find_In_Pane(box, what, hit, forward, caseSensitive)) > 0;) {
        hits.push_back(hit);
        if (hits.size() > 100) break;
    }
    return hits;
}

using FindInPaneTest = ZtTest;

} // namespace

TEST_F(FindInPaneTest, AfterEveryKindOfChangeTheHitsAreThoseOfTheTextReadAfresh)
{
    QWidget window;
    auto* box = new RichTextBox(&window);
    window.show();
    Pump::events();
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QTextCharFormat red;
    red.setForeground(Qt::red);
    const auto lineWithAb = [](int i) { return QStringLiteral("\r\nline %1 ab Ab").arg(i); };
    const struct
    {
        const char* change;
        std::function<void(RichTextBox&)> make;
        bool formatOnly = false;
    } changes[] = {
        {"text set", [](RichTextBox& b) { b.setText(QStringLiteral("abab\r\nx ab")); }},
        {"lines appended", [&](RichTextBox& b) { b.appendText(lineWithAb(1) + lineWithAb(2), red); }},
        {"text appended to the open last line", [](RichTextBox& b) { b.appendText(QStringLiteral("ab b")); }},
        {"lines and a picture written later",
         [&](RichTextBox& b) {
             b.setDeferredWrites(true);
             b.appendText(lineWithAb(3), red);
             b.appendPicture(picture, QStringLiteral("RED"));
             b.appendText(QStringLiteral("ab\r\n"), red);
             b.caretToEnd({});
         }},
        {"the first line cut and a longer one appended",
         [&](RichTextBox& b) {
             QTextCursor c(b.document());
             c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
             c.removeSelectedText();
             b.appendText(lineWithAb(4) + lineWithAb(5), red);
         }},
        {"the oldest line trimmed as a longer one arrives",
         [&](RichTextBox& b) {
             b.document()->setMaximumBlockCount(b.lineCount());
             b.appendText(lineWithAb(6) + QStringLiteral(" and more"), red);
         }},
        {"a picture inserted in the first line",
         [&](RichTextBox& b) {
             b.document()->setMaximumBlockCount(0);
             b.setSelStart(3);
             b.insertPicture(picture);
         }},
        {"two characters replaced by two others",
         [](RichTextBox& b) {
             b.setSelStart(1);
             b.setSelLength(2);
             b.setSelText(QStringLiteral("ab"));
         }},
        {"the last character cut and a line appended after it",
         [&](RichTextBox& b) {
             b.setSelStart(b.textLength() - 1);
             b.setSelLength(1);
             b.setSelText(QString());
             b.appendText(lineWithAb(7), red);
         }},
        {"a selection made bold",
         [](RichTextBox& b) {
             b.setSelStart(0);
             b.setSelLength(8);
             b.setSelBold(true);
         },
         true},
        {"typed by the user into the first line",
         [](RichTextBox& b) {
             b.document()->setUndoRedoEnabled(true); // trimming turned it off
             b.setLocked(false);
             b.setFocus();
             b.setSelStart(2);
             QTest::keyClicks(&b, QStringLiteral("xab"));
             QTest::keyClick(&b, Qt::Key_Backspace);
             QTest::keyClick(&b, Qt::Key_Delete);
             QTest::keyClick(&b, Qt::Key_Return);
         }},
        {"the typing undone", [](RichTextBox& b) { b.undo(); }},
        {"text set over the text read", [](RichTextBox& b) { b.setText(QStringLiteral("xab\r\nab ab")); }},
        {"plain text put in by the widget's own call",
         [](RichTextBox& b) { b.QTextEdit::setPlainText(QStringLiteral("ab\nline ab\nAb")); }},
        {"markup inserted before the end",
         [](RichTextBox& b) {
             QTextCursor c(b.document());
             c.setPosition(1);
             c.insertHtml(QStringLiteral("<b>ab</b><br>AB"));
         }},
        {"cleared", [](RichTextBox& b) { b.clearText(); }},
        {"written anew, longer than before",
         [&](RichTextBox& b) {
             for (int i = 0; i < 20; ++i)
                 b.appendText(lineWithAb(i), red);
         }},
    };
    const struct
    {
        QString what;
        bool caseSensitive;
    } searches[] = {
        {QStringLiteral("ab"), false},
        {QStringLiteral("Ab"), true},
        {QStringLiteral("b\r\nl"), false}, // across a line break
        {QString(QChar(RichTextBox::PictureChar)), true},
    };
    QString before;
    for (const auto& c : changes) {
        c.make(*box);
        const QString kept = box->Text(); // first: reading writes what waits
        const QString fresh = freshText(*box);
        EXPECT_EQ(kept, fresh) << c.change;
        EXPECT_EQ(fresh == before, c.formatOnly) << c.change;
        before = fresh;
        for (const auto& s : searches)
            for (const bool forward : {true, false})
                EXPECT_EQ(pressUntilMiss(*box, s.what, s.caseSensitive, forward),
                          everyMatch(fresh, s.what, s.caseSensitive, forward))
                    << c.change << ": " << (forward ? "Next " : "Previous ") << s.what.toStdString();
    }
}

TEST(FindInText, ALongTextGivesEveryHitInBothDirections)
{
    // Hits near and far apart, each gap about the length of what a search may read at a time.
    QString text;
    for (int round = 0; round < 2; ++round)
        for (const int gap : {3, 997, 4094, 4095, 4096, 4097, 4098, 4099, 8192, 8193, 8194, 12000}) {
            text += QString(gap, u'x');
            text += round ? QStringLiteral("aB") : QStringLiteral("ab");
        }
    text += QStringLiteral("xx");
    for (const bool caseSensitive : {true, false})
        for (const bool forward : {true, false}) {
            std::vector<int32_t> hits;
            for (int32_t hit = 0;
                 (hit = frmFindText::Find_In_Text(text, QStringLiteral("ab"),
                                                  pressStart(hit, forward, int32_t(text.size())), forward,
                                                  caseSensitive)) > 0;)
                hits.push_back(hit);
            EXPECT_EQ(hits, everyMatch(text, QStringLiteral("ab"), caseSensitive, forward))
                << caseSensitive << forward;
        }
}

TEST(FindInText, RandomTextsAndStringsGiveThePositionByPositionHit)
{
    const auto agree = [](const QString& text, const QString& what, int32_t from) {
        for (const bool forward : {true, false})
            for (const bool caseSensitive : {true, false})
                if (frmFindText::Find_In_Text(text, what, from, forward, caseSensitive) !=
                    positionByPosition(text, what, from, forward, caseSensitive))
                    return ::testing::AssertionFailure()
                           << (forward ? "Next " : "Previous ") << what.toStdString() << " from " << from
                           << (caseSensitive ? " (case)" : "");
        return ::testing::AssertionSuccess();
    };
    std::mt19937 rng(220);
    for (int round = 0; round < 3000; ++round) {
        const QString text = randomText(rng, oddPieces(), int(rng() % 30));
        ASSERT_TRUE(agree(text, randomSearch(rng, text, oddPieces()), int32_t(rng() % (text.size() + 6)) - 2))
            << "round " << round;
    }
    // Long texts of few letters: hits close together and overlapping, across every border of
    // what a search may read at a time.
    const QStringList few = {"a", "A", "b", "\r\n"};
    const QStringList strings = {"aa", "aaa", "aAb", "ab", "a\r\n", "b\r\na", "aaaaaaa"};
    for (int round = 0; round < 8; ++round) {
        const QString text = randomText(rng, few, int(9000 + rng() % 4000));
        for (int search = 0; search < 6; ++search)
            ASSERT_TRUE(agree(text, strings[int(rng() % strings.size())],
                              search == 0 ? int32_t(text.size()) : int32_t(rng() % (text.size() + 1))))
                << "long round " << round;
    }
}
