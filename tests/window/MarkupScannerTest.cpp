#include "window/MarkupScanner.h"

#include "window/Emoticons.h"

#include <QFont>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

constexpr int32_t senderColour = 12345;

// Runs written compactly: flags b, i, u, p (Courier New), a colour other than the
// sender's as @G, @R, @L or #value, then the text in quotes; a picture as <NAME>.
QString describe(const QList<MarkupRun>& runs)
{
    QStringList parts;
    for (const MarkupRun& run : runs) {
        if (run.isPicture()) {
            parts << u'<' + Emoticons::pictureName(run.picture) + u'>';
            continue;
        }
        QString s;
        const MarkupStyle& st = run.style;
        if (st.bold) s += u'b';
        if (st.italic) s += u'i';
        if (st.underline) s += u'u';
        if (st.fontName == MarkupScanner::fixedFontName())
            s += u'p';
        else if (st.fontName != MarkupScanner::textFontName())
            s += u'{' + st.fontName + u'}';
        if (st.colour == 32768)
            s += u"@G";
        else if (st.colour == 255)
            s += u"@R";
        else if (st.colour == 16711680)
            s += u"@L";
        else if (st.colour != senderColour)
            s += u'#' + QString::number(st.colour);
        parts << s + u'\'' + run.text + u'\'';
    }
    return parts.join(u' ');
}

QString render(const QString& text, bool useEmoticons = true, bool whisper = false)
{
    return describe(MarkupScanner::scan(text, senderColour, whisper, useEmoticons));
}

struct ScanCase
{
    const char* text;
    const char* expected;
    bool useEmoticons = true;
    bool whisper = false;
};

TEST(MarkupScanner, TagsCodesAndTheirNeighbours)
{
    const ScanCase cases[] = {
        // plain text
        {"", ""},
        {"hello world", "'hello world'"},
        // each tag, in either case, and its closer
        {"[i]a[/i]b", "i'a' 'b'"},
        {"[B]a[/B]b", "b'a' 'b'"},
        {"[u]a[/U]b", "u'a' 'b'"},
        {"[p]word[/p] word", "p'word' ' word'"},
        {"[gr]a[/Gr]b", "@G'a' 'b'"},
        {"[RD]a[/rd]b", "@R'a' 'b'"},
        {"[bL]a[/BL]b", "@L'a' 'b'"},
        {"[b]word[/b] more words", "b'word' ' more words'"},
        // any colour closer restores the sender's colour
        {"[GR]a[/RD]b", "@G'a' 'b'"},
        {"[RD]a[BL]b[/GR]c", "@R'a' @L'b' 'c'"},
        // consecutive tags all apply; crossed nesting just follows the flags
        {"[B][I]x", "bi'x'"},
        {"[b][i][u][p][rd]x", "biup@R'x'"},
        {"[b]a[i]b[/b]c[/i]d", "b'a' bi'b' i'c' 'd'"},
        // unclosed: the state simply lasts to the end of the line
        {"[i]the rest", "i'the rest'"},
        // a tag at the end or alone prints nothing
        {"[B]", ""},
        {"ab[B]", "'ab'"},
        {"[/i][/b]", ""},
        // no-op tags leave one run
        {"a[b][/b]b", "'ab'"},
        {"[b]x[b]y", "b'xy'"},
        // bracketed words that are no tag, and stray or cut brackets
        {"[x] [/x] [bb]", "'[x] [/x] [bb]'"},
        {"[", "'['"},
        {"[b", "'[b'"},
        {"[GR", "'[GR'"},
        {"x[/B", "'x[/B'"},
        {"[[b]x", "'[' b'x'"},
        {"[b][[i]x", "b'[' bi'x'"},
        // the character after a tag is printed untested unless it is "["
        {"[b]:)", "b':)'"},
        {"[b]x:)", "b'x' <SMILE>"},
        // the character after a code is always printed untested
        {":):)", "<SMILE> ':)'"},
        {":)[B]x", "<SMILE> '[B]x'"},
        {":)x[B]y", "<SMILE> 'x' b'y'"},
        // codes at the start, the end and inside words
        {"word :)", "'word ' <SMILE>"},
        {"a:)b", "'a' <SMILE> 'b'"},
        {":) :( ;) :D :P :O :E <><",
         "<SMILE> ' ' <FROWN> ' ' <WINK> ' ' <GRIN> ' ' <TONGUE> ' ' <LAUGH> ' ' <EMBARRASSED> ' ' <JESUS>"},
        {":d :p :o :e", "<GRIN> ' ' <TONGUE> ' ' <LAUGH> ' ' <EMBARRASSED>"},
        {"<><<><", "<JESUS> '<><'"},
        // cut or spaced codes are text
        {":", "':'"},
        {"x:", "'x:'"},
        {"<>", "'<>'"},
        {": ) ;-) :x", "': ) ;-) :x'"},
        // emoticons off: codes are text, tags still apply
        {":) [b]x:(", "':) ' b'x:('", false},
        {"<><", "'<><'", false},
        // a whisper is bold from the start until "[/B]"
        {"a[/b]b", "b'a' 'b'", true, true},
        {"[b]a", "b'a'", true, true},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(render(QString::fromLatin1(c.text), c.useEmoticons, c.whisper),
                  QString::fromLatin1(c.expected));
    }
}

TEST(MarkupScanner, AnyCharacterIsText)
{
    const QChar nul(u'\0');
    const QChar high(char16_t(0xD800));
    const struct
    {
        QString text;
        QString expected;
    } cases[] = {
        {QString(nul) + "[b]" + nul, u'\'' + QString(nul) + "' b'" + nul + u'\''},
        {"a\r\nb", "'a\r\nb'"},
        // only ASCII letters fold: dotless i and accented letters make no tag
        {QString::fromUtf16(u"[\u0131]x[\u00ed]"), QString::fromUtf16(u"'[\u0131]x[\u00ed]'")},
        {QString(high) + "[b]x", u'\'' + QString(high) + "' b'x'"},
        {QString::fromUtf16(u"[b]\U0001F600:)"), QString::fromUtf16(u"b'\U0001F600' <SMILE>")},
        {QString::fromUtf16(u"\u0081\u009d[i]\u00ff"), QString::fromUtf16(u"'\u0081\u009d' i'\u00ff'")},
        {QString(9999, u'['), u'\'' + QString(9999, u'[') + u'\''},
        {QString("[b]").repeated(3333), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.left(40).toStdString());
        EXPECT_EQ(render(c.text), c.expected);
    }
}

TEST(MarkupScanner, PictureRunsKeepTheCodeAsReceived)
{
    const QList<MarkupRun> runs = MarkupScanner::scan(u"[rd]x:d", 7, false, true);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_TRUE(runs[1].isPicture());
    EXPECT_EQ(runs[1].picture, Emoticon::Grin);
    EXPECT_EQ(runs[1].text, ":d");
    EXPECT_EQ(runs[1].style.colour, 255); // the state in force where it stands
}

TEST(MarkupScanner, ScanIntoAppendsAndClosersRestoreTheStartColour)
{
    QList<MarkupRun> out = {MarkupScanner::senderPrefix("x", 1, false, "Arial")};
    MarkupScanner::scanInto(u"[gr]a[/gr]b", MarkupScanner::initialStyle(99, false), true, out);
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out[1].style.colour, 32768);
    EXPECT_EQ(out[2].style.colour, 99);
    EXPECT_EQ(out[2].style, MarkupScanner::initialStyle(99, false));
}

TEST(MarkupScanner, StyleBecomesACharFormat)
{
    const MarkupStyle plain = MarkupScanner::initialStyle(255, false);
    QTextCharFormat f = plain.charFormat();
    EXPECT_EQ(f.fontFamilies().toStringList(), QStringList{"MS Sans Serif"});
    EXPECT_EQ(f.fontWeight(), QFont::Normal);
    EXPECT_FALSE(f.fontItalic());
    EXPECT_FALSE(f.fontUnderline());
    EXPECT_EQ(f.foreground().color(), QColor(255, 0, 0));

    const MarkupStyle styled{"Courier New", 16711680 + 0x0080, true, true, true};
    f = styled.charFormat();
    EXPECT_EQ(f.font().family(), "Courier New");
    EXPECT_EQ(f.fontWeight(), QFont::Bold);
    EXPECT_TRUE(f.fontItalic());
    EXPECT_TRUE(f.fontUnderline());
    EXPECT_EQ(f.foreground().color(), QColor(0x80, 0, 0xFF));
}

TEST(MarkupScanner, ColourPrefix)
{
    const struct
    {
        const char* message;
        int32_t colour;
    } cases[] = {
        {"00000255hello", 255}, {"00032768", 32768}, {"16711680", 16711680},  {"", 0},
        {"abcdefgh", 0},        {"12", 12},          {"123456789", 12345678}, {" 0000255", 255},
        {"00 00 25 5", 25},     {"0000025x9", 25},   {"-0000001", -1},        {"+0000010", 10},
        {"\t\n000042", 42},     {"x0000255", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(MarkupScanner::colourPrefixValue(QString::fromLatin1(c.message)), c.colour);
    }
    EXPECT_EQ(MarkupScanner::colourPrefixValue(QString::fromUtf16(u"\u0661\u0662")), 0); // not ASCII digits
}

TEST(MarkupScanner, SplitsTheDatagramAndBuildsThePrefix)
{
    ChatLineFields line = MarkupScanner::splitChatLine("abc             ", "00000255hi [b]there");
    EXPECT_EQ(line.sender, "abc");
    EXPECT_EQ(line.senderColour, 255);
    EXPECT_EQ(line.text, "hi [b]there");

    line = MarkupScanner::splitChatLine(" \tx ", "0000");
    EXPECT_EQ(line.sender, "\tx"); // blanks only, as the name field pads with blanks
    EXPECT_EQ(line.senderColour, 0);
    EXPECT_EQ(line.text, "");

    const MarkupRun prefix = MarkupScanner::senderPrefix("abc", 255, true, "Sans");
    EXPECT_EQ(prefix.text, "\r\nabc>");
    EXPECT_EQ(prefix.style, (MarkupStyle{"Sans", 255, true, false, false}));
    EXPECT_FALSE(MarkupScanner::senderPrefix("abc", 0, false, "Sans").style.bold);
}

TEST(Emoticons, NamesPicturesAndResources)
{
    const char* names[] = {"SMILE", "FROWN", "WINK", "GRIN", "TONGUE", "LAUGH", "EMBARRASSED", "JESUS"};
    for (int i = 0; i < Emoticons::count; ++i) {
        const auto e = static_cast<Emoticon>(i);
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(Emoticons::pictureName(e), names[i]);
        EXPECT_EQ(Emoticons::fromPictureName(names[i]), e);
        const QImage& img = Emoticons::image(e);
        ASSERT_FALSE(img.isNull()) << Emoticons::resourcePath(e).toStdString();
        EXPECT_EQ(img.size(), e == Emoticon::Jesus ? QSize(22, 12) : QSize(13, 12));
        EXPECT_EQ(img.size(), Emoticons::pictureSize(e));
        EXPECT_FALSE(img.hasAlphaChannel()); // 24-bit colour, as the pictures were
    }
    EXPECT_FALSE(Emoticons::fromPictureName("smile"));
    EXPECT_FALSE(Emoticons::fromPictureName("SMILE "));
    EXPECT_FALSE(Emoticons::fromPictureName(""));
}

TEST(Emoticons, ImageFormatInsertsOneCharacter)
{
    QTextDocument doc;
    const Emoticon e = Emoticon::Wink;
    doc.addResource(QTextDocument::ImageResource, QUrl(Emoticons::resourceName(e)), Emoticons::image(e));
    QTextCursor cursor(&doc);
    cursor.insertText("a");
    cursor.insertImage(Emoticons::imageFormat(e));
    cursor.insertText("b");
    EXPECT_EQ(doc.toPlainText(), QString("a") + QChar::ObjectReplacementCharacter + "b");
    cursor.setPosition(2);
    const QTextImageFormat f = cursor.charFormat().toImageFormat();
    EXPECT_EQ(f.name(), "qrc:/emoticons/wink.png");
    EXPECT_EQ(f.width(), 13);
    EXPECT_EQ(f.height(), 12);
    EXPECT_EQ(doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>().size(),
              QSize(13, 12));
}

} // namespace
