// The datagram frame: building and taking apart, with the edge cases of short and garbled input.

#include "connection/DatagramFrame.h"

#include "platform/Ansi.h"

#include <gtest/gtest.h>

using namespace DatagramFrame;

namespace {

// One row for the builder: three inputs and the whole frame expected, which is a type of 12
// characters, a name of 16, a length of four digits and then the data.
struct BuildCase
{
    const char* what;
    QByteArray type, name, data;
    QByteArray expected;
};

// GoogleTest finds this by argument lookup and names a failing row by its text instead of dumping
// the bytes of the struct.
void PrintTo(const BuildCase& c, std::ostream* os)
{
    *os << c.what;
}

class FrameBuild : public ::testing::TestWithParam<BuildCase>
{
};

TEST_P(FrameBuild, MatchesTheWire)
{
    const BuildCase& c = GetParam();
    // Compares whole frames, so a wrong pad or a shifted field shows up as well as wrong content.
    EXPECT_EQ(build(c.type, c.name, c.data), c.expected) << c.what;
    // The text form is the same frame, character for byte.
    EXPECT_EQ(
        buildText(QString::fromLatin1(c.type), QString::fromLatin1(c.name), QString::fromLatin1(c.data)),
        QString::fromLatin1(c.expected))
        << c.what;
}

// Lengths count the data alone. In the WHISPER row that is 16 for the padded name, 8 zeros and 7
// for the rest, hence 0031. A blank counts as data, so " " gives 0001 where empty data gives 0000.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameBuild,
    ::testing::Values(
        BuildCase{"empty data", "LOGOFF", "Bob", "", "LOGOFF      Bob             0000"},
        BuildCase{"one blank", "LOGOFF", "Bob", " ", "LOGOFF      Bob             0001 "},
        BuildCase{"16-character name", "CHAT", "ABCDEFGHIJKLMNOP", "x", "CHAT        ABCDEFGHIJKLMNOP0001x"},
        BuildCase{"longer name is cut", "CHAT", "ABCDEFGHIJKLMNOPQRS", "x",
                  "CHAT        ABCDEFGHIJKLMNOP0001x"},
        BuildCase{"12-character type fills the field", "BROADCHANNEL", "Al", "hi",
                  "BROADCHANNELAl              0002hi"},
        BuildCase{"longer type is cut", "BROADCHANNELX", "Al", "", "BROADCHANNELAl              0000"},
        BuildCase{"empty type and name", "", "", "d", "                            0001d"},
        BuildCase{"data kept as it is", "WHISPER", "Al", "Bob             00000000 hi |x|",
                  "WHISPER     Al              0031Bob             00000000 hi |x|"},
        BuildCase{"bytes above 0x7f", "CHAT", "J\xe9r\xf4me", "\x80\xff",
                  "CHAT        J\xe9r\xf4me          0002\x80\xff"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Frame, DataOver9999IsCutSoTheLengthIsTrue)
{
    // The sizes lie on both sides of 9999, the largest number that four digits can hold.
    for (const int size : {9998, 9999, 10000, 20000}) {
        const QByteArray frame = build("CHAT", "Al", QByteArray(size, 'x'));
        // 9998 and 9999 bytes stay whole; 10000 and 20000 are both cut to 9999.
        const int kept = qMin(size, 9999);
        EXPECT_EQ(frame.size(), HeaderSize + kept) << size;
        // The length stands at offset 28, behind 12 characters of type and 16 of name.
        EXPECT_EQ(frame.mid(28, 4), QByteArray::number(kept).rightJustified(4, '0')) << size;
        // Reading the frame back shows that the announced length and the bytes carried agree after
        // the cut.
        const Fields f = parse(frame);
        EXPECT_TRUE(f.wellFormed) << size;
        EXPECT_EQ(f.data.size(), kept) << size;
    }
    EXPECT_EQ(buildText("CHAT", "Al", QString(12000, 'y')).size(), HeaderSize + 9999);
}

TEST(Frame, CharacterOutsideTheBasicPlaneCountsAsTheOneByteSent)
{
    // One character for the reader but two QChars, a surrogate pair. Counting QChars would
    // announce one byte more than the encoder sends, so the pair has to become a single "?" before
    // length and cut are worked out.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct
    {
        QString data;
        int sent; // data bytes on the wire
        // The frame's last character, which shows where the cut fell: after 9998 x the pair still
        // fits as "?" and "yz" is dropped, while after 9999 x the pair itself is dropped.
        QString lastSent;
    } cases[] = {
        {QStringLiteral("a") + emoji + QStringLiteral("b"), 3, QStringLiteral("b")},
        {emoji + emoji, 2, QStringLiteral("?")},
        // The cut at 9999 falls where the pair sits: the pair is sent whole as one "?".
        {QString(9998, 'x') + emoji + QStringLiteral("yz"), 9999, QStringLiteral("?")},
        {QString(9999, 'x') + emoji, 9999, QStringLiteral("x")},
        {QStringLiteral("lone ") + emoji.left(1), 6, emoji.left(1)}, // an unpaired half stays one character
    };
    for (const auto& c : cases) {
        const QString frame = buildText("CHAT", "Al", c.data);
        const QByteArray wire = Ansi::encode(frame);
        // Equal sizes mean that each character of the text became one byte, which is what lets a
        // length counted in characters hold on the wire.
        EXPECT_EQ(wire.size(), frame.size());
        // The announced length and, below, the bytes really behind the header are checked apart,
        // since either could be wrong alone.
        EXPECT_EQ(readLength(wire.mid(28, 4)), c.sent);
        EXPECT_EQ(wire.size() - HeaderSize, c.sent);
        EXPECT_EQ(frame.right(1), c.lastSent);
        EXPECT_TRUE(parse(wire).wellFormed);
    }
    // The name field starts at offset 12. A pair in it takes one cell as well, or the fields
    // behind it would shift by one on the wire.
    EXPECT_EQ(buildText("CHAT", emoji + QStringLiteral("Al"), "").mid(12, 3), QStringLiteral("?Al"));
}

TEST(Frame, NameCell)
{
    EXPECT_EQ(nameCell(QByteArray("Public")), QByteArray("Public          "));
    EXPECT_EQ(nameCell(QByteArray("")), QByteArray(16, ' '));
    // Cut at 16 characters, in the middle of "channel".
    EXPECT_EQ(nameCell(QString("A very long channel name")), QString("A very long chan"));
    // The same padding with a width of the caller's choice; width 0 leaves nothing.
    EXPECT_EQ(fitted(QByteArray("5.01"), 15).size(), 15);
    EXPECT_EQ(fitted(QByteArray("abc"), 0), QByteArray());
}

// One row for the parser, with the results expected from the byte, view and text forms alike.
struct ParseCase
{
    const char* what;
    QByteArray datagram;
    QByteArray type, name;
    // The number the header announces, not the size of data: a datagram cut short can announce 50
    // and carry 5.
    int length;
    QByteArray data;
    // True needs a whole header, four digits as length and at least the announced data. Extra
    // bytes behind the data do no harm.
    bool wellFormed;
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.what;
}

class FrameParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(FrameParse, TakesItApartAsTheReceiverDoes)
{
    const ParseCase& c = GetParam();
    const Fields f = parse(c.datagram);
    EXPECT_EQ(f.type, c.type) << c.what;
    EXPECT_EQ(f.name, c.name) << c.what;
    EXPECT_EQ(f.length, c.length) << c.what;
    EXPECT_EQ(f.data, c.data) << c.what;
    EXPECT_EQ(f.wellFormed, c.wellFormed) << c.what;
    // The raw field keeps what the type loses at its first blank: for " CHAT" the type is empty
    // but the field still holds the text. A short datagram gives a shorter field.
    EXPECT_EQ(f.typeField, c.datagram.left(12)) << c.what;

    // The look that copies nothing sees the same fields, in the datagram's own bytes.
    const HeaderView h = peekHeader(c.datagram);
    EXPECT_EQ(h.type, c.type) << c.what;
    EXPECT_EQ(h.name, c.name) << c.what;
    if (!h.name.isEmpty()) {
        // Compares addresses, not content: the view must point into the datagram at offset 12, so
        // it is valid only while the datagram lives. An empty name has no address worth checking.
        EXPECT_EQ(h.name.data(), c.datagram.constData() + 12) << c.what;
    }

    // Latin-1 makes one character of each byte, so the offsets are the same in both forms.
    const TextFields t = parseText(QString::fromLatin1(c.datagram));
    EXPECT_EQ(t.type, QString::fromLatin1(c.type)) << c.what;
    EXPECT_EQ(t.name, QString::fromLatin1(c.name)) << c.what;
    EXPECT_EQ(t.length, c.length) << c.what;
    EXPECT_EQ(t.data, QString::fromLatin1(c.data)) << c.what;
}

// A garbled length still yields what can be read. "12ab" gives 12, so the 12 characters after the
// field become data, and "   3" gives 3 and "abc"; neither is well formed. A header that ends
// inside the length gives 0 and no data.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameParse,
    ::testing::Values(ParseCase{"whole frame", "CHAT4       Bob             000500000", "CHAT4",
                                "Bob             ", 5, "00000", true},
                      ParseCase{"empty data, 32 characters", "SERVER      CONNECT         0000", "SERVER",
                                "CONNECT         ", 0, "", true},
                      ParseCase{"characters after the announced data are ignored",
                                "CHAT        Al              0012Hello world!+extra", "CHAT",
                                "Al              ", 12, "Hello world!", true},
                      ParseCase{"shorter than its length says", "CHAT        Al              0050short",
                                "CHAT", "Al              ", 50, "short", false},
                      ParseCase{"type only", "SERVER", "SERVER", "", 0, "", false},
                      ParseCase{"cut inside the name", "SERVER      PI", "SERVER", "PI", 0, "", false},
                      ParseCase{"cut inside the length", "SERVER      PING            00", "SERVER",
                                "PING            ", 0, "", false},
                      ParseCase{"empty datagram", "", "", "", 0, "", false},
                      ParseCase{"type filling 12 has no blank", "BROADCHANNELAl              0001x",
                                "BROADCHANNEL", "Al              ", 1, "x", true},
                      ParseCase{"type beginning with a blank becomes empty",
                                " CHAT       Al              0001x", "", "Al              ", 1, "x", true},
                      ParseCase{"type cut at its first blank", "CHAT X      Al              0001x", "CHAT",
                                "Al              ", 1, "x", true},
                      ParseCase{"lower case is kept", "chat        Al              0001x", "chat",
                                "Al              ", 1, "x", true},
                      ParseCase{"letters for a length read as 0", "CHAT        Al              abcdxyz",
                                "CHAT", "Al              ", 0, "", false},
                      ParseCase{"leading digits of a garbled length",
                                "CHAT        Al              12abxyzxyzxyzxyz", "CHAT", "Al              ",
                                12, "xyzxyzxyzxyz", false},
                      ParseCase{"leading blanks before the digits", "CHAT        Al                 3abcdef",
                                "CHAT", "Al              ", 3, "abc", false},
                      ParseCase{"negative length reads as 0", "CHAT        Al              -001abc", "CHAT",
                                "Al              ", 0, "", false},
                      ParseCase{"9999 announced, less carried", "CHAT        Al              9999abc", "CHAT",
                                "Al              ", 9999, "abc", false},
                      ParseCase{"name keeps its blanks", "WHISPER       Bob  Smith    0000", "WHISPER",
                                "  Bob  Smith    ", 0, "", true}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Frame, RoundTripOfEveryByte)
{
    QByteArray all;
    // Appended one by one, as a string literal would end at the zero byte.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // The data holds zero bytes, blanks and digits too, so its end can come from the length 0256
    // alone.
    const Fields f = parse(build("CHAT6", "Al", all));
    EXPECT_TRUE(f.wellFormed);
    EXPECT_EQ(f.type, "CHAT6");
    EXPECT_EQ(f.data, all);
}

} // namespace
