// The frame's pure parts: the input file, the reply datagram, the number and text rules.
#include "InputFile.h"
#include "PluginFailure.h"
#include "PluginFrame.h"
#include "PluginText.h"
#include "ReplyDatagram.h"
#include "platform/Ansi.h"

#include <QtGlobal>
#include <gtest/gtest.h>

namespace {

// Joins the parsed items in file order into one string, so that a single comparison covers their
// number, order and inner blanks: "Port=1" becomes "[Port|1]".
QString items(const QByteArray& file)
{
    QStringList out;
    for (const InputItem& i : Parse_Input_File(file))
        out << QStringLiteral("[%1|%2]").arg(i.key, i.value);
    return out.join(QString());
}

// Lines without "=" vanish, while "Data=" still gives an item with an empty value. Keys keep their
// case, and a lone CR or LF ends a line as well as the pair does.
TEST(InputFile, ItemsAsThePluginsReadThem)
{
    const struct
    {
        QByteArray file;
        QString expected;
    } cases[] = {
        {"Port=3201\r\nData=john 3:16\r\nTab=2\r\n", "[Port|3201][Data|john 3:16][Tab|2]"},
        // A comma ends the item; what follows has no "=" and is skipped.
        {"Data=john 3:16, and more\r\n", "[Data|john 3:16]"},
        // The key runs to the last "=".
        {"Data=a=b\r\n", "[Data=a|b]"},
        // Blanks the client leaves at the end go; those in front stay.
        {"Data=12345 \r\nTab=2\r\n", "[Data|12345][Tab|2]"},
        {"Data= x  \r\n", "[Data| x]"},
        {"data=x\ntab=3", "[data|x][tab|3]"},
        {"\r\n\r\n  \r\nnoequals\r\nPort=1\r", "[Port|1]"},
        {"Data=\r\n", "[Data|]"},
        {"Data=caf\xe9 \x80\r\n", QString::fromUtf8("[Data|caf\u00e9 \u20ac]")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(items(c.file), c.expected) << c.file.toStdString();
}

// The header is 32 bytes: 12 for the sender, 16 for the name and 4 digits for the text's length. A
// reset drops the tab it is given, and its five blanks count as text.
TEST(ReplyDatagram, FieldsAreCutAndFilled)
{
    EXPECT_EQ(Build_Reply_Datagram(Reply_Name(QString(), false), QStringLiteral("hi")),
              QByteArray("SERVER      MESSAGE         0002hi"));
    EXPECT_EQ(Build_Reply_Datagram(Reply_Name(QStringLiteral("2"), true), QStringLiteral("     ")),
              QByteArray("SERVER      RESET           0005     "));
    // The tab goes with the name, which is cut at 16.
    EXPECT_EQ(Build_Reply_Datagram(Reply_Name(QStringLiteral("0123456789AB"), false), QString()),
              QByteArray("SERVER      MESSAGE012345678") + "0000");
    // Of a longer length only the last four digits are kept; the text is never cut.
    const QString longText(10005, u'x');
    const QByteArray d = Build_Reply_Datagram(QStringLiteral("MESSAGE"), longText);
    // The length field starts at 12 + 16 = 28, and 10005 % 10000 leaves 5, written "0005". A
    // receiver can't rely on this field for long texts.
    EXPECT_EQ(d.mid(28, 4), QByteArray("0005"));
    EXPECT_EQ(d.size(), 32 + 10005);
    // Every byte of a page goes back out as the byte it came in as.
    QByteArray all;
    // The loop includes the bytes Windows-1252 assigns to no character, so decoding and encoding
    // have to be exact inverses even there.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(Build_Reply_Datagram(QStringLiteral("MESSAGE"), Ansi::decode(all)).mid(32), all);
}

// Blanks, tabs and line ends are skipped even between digits, so " 12 3x" gives 123, and reading
// stops at the first character that doesn't fit. "D" marks an exponent like "e" (2D1 is 20), an
// exponent without digits is ignored, and text with no number gives 0 rather than an error.
TEST(PluginText, LeadingNumber)
{
    const struct
    {
        const char* text;
        double value;
    } cases[] = {
        {"3201", 3201}, {" 12 3x", 123}, {"-5", -5},  {"+7", 7}, {"1.5e2", 150}, {"2D1", 20},
        {"abc", 0},     {"-", 0},        {".5", 0.5}, {"1e", 1}, {"", 0},        {"\t4\n2", 42},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(PluginText::leadingNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

// Halves go to the even neighbour, and the range is checked after rounding: -32768.5 becomes
// -32768 and fits, while 32767.5 becomes 32768 and throws.
TEST(PluginText, SixteenBitConversions)
{
    EXPECT_EQ(PluginText::toInt16(2.5), 2);
    EXPECT_EQ(PluginText::toInt16(3.5), 4);
    EXPECT_EQ(PluginText::toInt16(-2.5), -2);
    EXPECT_EQ(PluginText::toInt16(32767.4), 32767);
    EXPECT_EQ(PluginText::toInt16(-32768.5), -32768);
    EXPECT_THROW(PluginText::toInt16(32767.5), PluginFailure);
    EXPECT_THROW(PluginText::toInt16(40000), PluginFailure);

    EXPECT_EQ(PluginText::textToInt16(QStringLiteral(" 16 ")), 16);
    EXPECT_EQ(PluginText::textToInt16(QStringLiteral("16.5")), 16);
    EXPECT_EQ(PluginText::textToInt16(QStringLiteral("-3")), -3);
    // Unlike leadingNumber, this conversion wants the whole text to be one number. Blanks around
    // it are allowed, but "1 6" and "16x" are refused.
    for (const char* bad : {"x", "", "3:16", "1 6", "16x"}) {
        try {
            PluginText::textToInt16(QString::fromLatin1(bad));
            ADD_FAILURE() << bad;
        } catch (const PluginFailure& f) {
            EXPECT_EQ(f.description, QStringLiteral("Type mismatch")) << bad;
        }
    }
    // A number that is merely too large is reported differently from text that is no number.
    try {
        PluginText::textToInt16(QStringLiteral("40000"));
        ADD_FAILURE();
    } catch (const PluginFailure& f) {
        EXPECT_EQ(f.description, QStringLiteral("Overflow"));
    }
}

// The sharp s stays, as its usual capital "SS" would lengthen the text. The micro sign stays too:
// its Unicode capital is a Greek letter that Windows-1252 lacks.
TEST(PluginText, CaseKeepsOneCharacterForOne)
{
    EXPECT_EQ(PluginText::upper(QString::fromUtf8("stra\u00dfe \u00e9\u00ff\u0161 \u00b5")),
              QString::fromUtf8("STRA\u00dfE \u00c9\u0178\u0160 \u00b5"));
    EXPECT_EQ(PluginText::lower(QString::fromUtf8("PETER \u00c9\u0178 \u00d7")),
              QString::fromUtf8("peter \u00e9\u00ff \u00d7"));
}

TEST(PluginText, WordsAndAddressParts)
{
    // Each single blank separates, so two in a row leave an empty word between them, and an empty
    // text still gives one word.
    EXPECT_EQ(PluginText::splitWords(QStringLiteral("a  b")), (QStringList{"a", "", "b"}));
    EXPECT_EQ(PluginText::splitWords(QString()), QStringList{QString()});
    EXPECT_EQ(PluginText::splitWords(QStringLiteral("a b")), (QStringList{"a", "b"}));
    // An accented letter is encoded as its one ANSI byte, %E9, not as the UTF-8 pair %C3%A9, and a
    // blank becomes %20, not a plus sign.
    EXPECT_EQ(PluginText::encodeUrlPart(QString::fromUtf8("a b&c=d/\u00e9?#%")),
              QByteArray("a%20b%26c%3Dd%2F%E9%3F%23%25"));
    EXPECT_EQ(PluginText::encodeUrlPart(QStringLiteral("AZaz09-._~")), QByteArray("AZaz09-._~"));
}

// Surrounding blanks and the closing slash are dropped, so a path with its own leading slash can
// follow. Credentials, a query, a fragment, or a missing scheme or host give an invalid address.
TEST(SiteAddress, OnlyPlainHttpBaseAddresses)
{
    EXPECT_EQ(Site_Address(QStringLiteral("http://127.0.0.1:8080")).toString(),
              QStringLiteral("http://127.0.0.1:8080"));
    EXPECT_EQ(Site_Address(QStringLiteral(" https://example.org/base/ ")).toString(),
              QStringLiteral("https://example.org/base"));
    for (const char* bad : {"", "file:///etc/passwd", "ftp://example.org", "http://user:pw@example.org",
                            "http://example.org/?q=1", "http://example.org/#f", "example.org", "http://"})
        EXPECT_FALSE(Site_Address(QString::fromLatin1(bad)).isValid()) << bad;
}

TEST(SiteAddress, EncodedPathsStayAsWritten)
{
    qputenv("ZTCHAT_FRAME_TEST_SITE", "http://127.0.0.1:4000/");
    PluginIdentity id;
    id.siteVariable = QStringLiteral("ZTCHAT_FRAME_TEST_SITE");
    id.defaultSite = QStringLiteral("http://default.example.org");
    PluginFrame frame(id, QStringLiteral("."));
    // Decoded, %3F would begin a query and %2F would split the path, so both have to reach the
    // site still encoded.
    EXPECT_EQ(frame.Page_Address("/kjv/Jhn/Jhn3%3Fa%2F..%E9.html").toEncoded(),
              QByteArray("http://127.0.0.1:4000/kjv/Jhn/Jhn3%3Fa%2F..%E9.html"));
    EXPECT_EQ(frame.Page_Address("/q?s=a%26b%3Dc&d=v1&o=t").toEncoded(),
              QByteArray("http://127.0.0.1:4000/q?s=a%26b%3Dc&d=v1&o=t"));
    qunsetenv("ZTCHAT_FRAME_TEST_SITE");
    // The same frame now gives the default site: the variable is read at each call, not when the
    // frame is built.
    EXPECT_EQ(frame.Page_Address("/x").toEncoded(), QByteArray("http://default.example.org/x"));
    qputenv("ZTCHAT_FRAME_TEST_SITE", "file:///etc");
    // An unusable address in the variable gives an invalid URL and does not fall back to the
    // default site.
    EXPECT_FALSE(frame.Page_Address("/passwd").isValid());
    qunsetenv("ZTCHAT_FRAME_TEST_SITE");
}

} // namespace
