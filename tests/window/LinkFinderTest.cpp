// The web link under a caret: where it starts, where it ends, and where there is none.

#include "window/LinkFinder.h"

#include <gtest/gtest.h>

namespace {

// Checks linkAt, which takes a whole text and a caret position and returns the link at that place,
// or an empty string. A table covers the edges of links and lines, and a long text covers large
// positions.
struct LinkCase
{
    // Printed when the case fails, to tell which row it was.
    const char* what;
    QString text;
    // Counts the characters before the caret, so 0 is the start of the text.
    qsizetype caret;
    QString link;
};

const QString kLine = QStringLiteral("see http://a.example/x?q=1 now");
// Caret positions in kLine: the "h" is character 5, the link's last character 26.
constexpr qsizetype kBeforeH = 4;
// The link is 22 characters long and starts after 4, so the caret behind it is at 4 + 22 = 26.
constexpr qsizetype kAfterLink = 26;

} // namespace

// A caret at 4, before the "h", finds nothing, while 5 and 26 both find the link. Capitals and
// https give no link, and a line break of either kind ends the search.
TEST(LinkFinderTest, FindsTheLinkUnderTheCaretOnItsLineOnly)
{
    const LinkCase cases[] = {
        {"inside", kLine, 12, QStringLiteral("http://a.example/x?q=1")},
        {"on its h", kLine, kBeforeH + 1, QStringLiteral("http://a.example/x?q=1")},
        {"just after its end, the blank trimmed", kLine, kAfterLink,
         QStringLiteral("http://a.example/x?q=1")},
        {"just before its h", kLine, kBeforeH, QString()},
        {"in the word after it", kLine, 29, QString()},
        {"on a word without a link", kLine, 2, QString()},
        {"at the start", kLine, 0, QString()},
        {"past the end", kLine, kLine.size() + 1, QString()},
        {"capitals", QStringLiteral("HTTP://A.EXAMPLE"), 8, QString()},
        {"the secure scheme", QStringLiteral("https://a.example"), 10, QString()},
        {"at the very end of the text", QStringLiteral("go http://a.example"), 19,
         QStringLiteral("http://a.example")},
        {"at the end of a line", QStringLiteral("http://a.example\r\nnext"), 9,
         QStringLiteral("http://a.example")},
        {"a word on the line after a link", QStringLiteral("x http://a.example\r\nword"), 22, QString()},
        {"the line break's LF", QStringLiteral("x http://a.example\r\nword"), 20, QString()},
        {"a soft line break", QStringLiteral("http://a.example\u2028word"), 19, QString()},
        {"the second of two", QStringLiteral("http://one http://two"), 18, QStringLiteral("http://two")},
        {"only the scheme", QStringLiteral("http://"), 7, QStringLiteral("http://")},
    };
    for (const LinkCase& c : cases)
        EXPECT_EQ(LinkFinder::linkAt(c.text, c.caret), c.link) << c.what;
}

TEST(LinkFinderTest, PositionsBeyondSixteenBits)
{
    // A pane grows far past 32,767 characters; the line holding the caret is what counts.
    QString text;
    for (int i = 0; i < 4000; ++i)
        text += QStringLiteral("line %1 http://early.example\r\n").arg(i, 5, 10, QLatin1Char('0'));
    // Skips "at " to the link's "h", at 132,003.
    const qsizetype start = text.size() + 3;
    text += QStringLiteral("at http://late.example/page end");
    ASSERT_GT(start, 100000);
    EXPECT_EQ(LinkFinder::linkAt(text, start + 10), QStringLiteral("http://late.example/page"));
    // The caret is behind "end", so neither the link before it on the line nor the earlier ones
    // may be returned.
    EXPECT_EQ(LinkFinder::linkAt(text, text.size()), QString());
    EXPECT_EQ(LinkFinder::linkAt(text, start + 40000), QString());
}
