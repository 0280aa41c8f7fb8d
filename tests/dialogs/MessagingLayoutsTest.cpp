// The data layouts of the messaging windows: list cells, the channel broadcast record, the
// all-users report, the sticky answers and the message-board entry.

#include "dialogs/MessagingLayouts.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace Layouts = MessagingLayouts;

namespace {

// Short names are filled to 16 characters and longer ones cut, so each result is exactly one cell.
QString cell(const char* name)
{
    return QString::fromLatin1(name).leftJustified(16, QLatin1Char(' '), true);
}

// Rows are cut by position alone: nothing is trimmed, a cell of blanks still counts as a row, and
// a rest shorter than 16 becomes the last row as it is.
TEST(MessagingLayouts, NameCellsAreRowsAndAShortLastCellIsARow)
{
    struct Case
    {
        const char* what;
        QString data;
        QStringList rows;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"two cells", cell("Bob") + cell("Ann"), {cell("Bob"), cell("Ann")}},
        {"a short last cell", cell("Bob") + "Ann", {cell("Bob"), "Ann"}},
        {"one short cell", "x", {"x"}},
        {"blanks kept", cell("") + cell("A"), {cell(""), cell("A")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Layouts::nameCells(c.data), c.rows) << c.what;
}

// The four digits give the length of the channel block in characters, not the number of channels
// and not the text: two channels make 2 x 16 = 32, so "0032". A receiver needs this number to find
// where the text begins, so each row must be filled or cut to 16 first.
TEST(MessagingLayouts, BroadChannelRecordCountsTheChannelBlock)
{
    struct Case
    {
        const char* what;
        QStringList channels;
        QString text;
        QString record;
    };
    const Case cases[] = {
        {"two channels", {cell("Lobby"), cell("Zed")}, "hi", "0032" + cell("Lobby") + cell("Zed") + "hi"},
        {"one channel, short row filled", {"Lobby"}, "hi", "0016" + cell("Lobby") + "hi"},
        {"a long row is cut", {"abcdefghijklmnopqrst"}, "x", "0016abcdefghijklmnopx"},
        {"no channel", {}, "hi", "0000hi"},
        {"line breaks kept", {cell("A")}, "a\r\nb", "0016" + cell("A") + "a\r\nb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Layouts::broadChannelRecord(c.channels, c.text), c.record) << c.what;
    // Of a longer number only the last four digits.
    QStringList many;
    // 625 cells would make 10000 and leave "0000", which looks like no channel at all. One more
    // gives 10016 and so a result that can be told apart.
    for (int i = 0; i < 626; ++i)
        many << cell("c");
    EXPECT_TRUE(Layouts::broadChannelRecord(many, "").startsWith("0016")); // 10016
}

// The names lose their blanks here and are joined with a comma; the caller chooses the brackets.
TEST(MessagingLayouts, TargetsHeaderNamesEveryTargetOrNobody)
{
    EXPECT_EQ(Layouts::targetsHeader({cell("Ann"), cell("Bob")}, "(To ", ") "), "(To Ann, Bob) ");
    EXPECT_EQ(Layouts::targetsHeader({cell("Bob")}, "<To ", "> "), "<To Bob> ");
    EXPECT_EQ(Layouts::targetsHeader({}, "(To ", ") "), "(To Nobody) ");
    EXPECT_EQ(Layouts::targetsHeader({}, "<To ", "> "), "<To Nobody> ");
}

TEST(MessagingLayouts, UserReportLinesAre77CharactersAndCrLf)
{
    // The fields come as nickname, address, version, channel and real name, each closed by its own
    // mark. An empty real name therefore still shows as two marks in a row.
    const QString ann = "Ann^10.0.0.1^5.01^Public^Ann Smith^";
    const QString bob = "Bob^10.0.0.2^5.01^Lobby^^";
    // The report has another order than the data: nickname 17, real name 22, channel 17, address
    // 16 and version 5, together 77.
    const QString annLine = QString("Ann").leftJustified(17) + QString("Ann Smith").leftJustified(22) +
                            QString("Public").leftJustified(17) + QString("10.0.0.1").leftJustified(16) +
                            "5.01 ";
    const QString bobLine = QString("Bob").leftJustified(17) + QString(22, ' ') +
                            QString("Lobby").leftJustified(17) + QString("10.0.0.2").leftJustified(16) +
                            "5.01 ";
    ASSERT_EQ(annLine.size(), 77);
    struct Case
    {
        const char* what;
        QString data;
        QString lines;
        int users;
    };
    // The first two characters are skipped whatever they are, even if they are field marks. A user
    // counts only when all five fields are closed; a started one adds neither a line nor to the
    // number.
    const Case cases[] = {
        {"two users", "xx" + ann + bob, annLine + "\r\n" + bobLine + "\r\n", 2},
        {"the head is not read", "^^" + ann, annLine + "\r\n", 1},
        {"a partial user is left out", "xx" + ann + "Bob^10.0.0.2^", annLine + "\r\n", 1},
        {"a long nickname is cut to 17", "xxabcdefghijklmnopqrstu^a^v^c^r^",
         "abcdefghijklmnopq" + QString("r").leftJustified(22) + QString("c").leftJustified(17) +
             QString("a").leftJustified(16) + "v    \r\n",
         1},
        {"a sixth field starts the next user", "xx" + ann + "Bob^" + "10.0.0.2^5.01^Lobby^^",
         annLine + "\r\n" + bobLine + "\r\n", 2},
        {"too short", "x", "", 0},
        {"no complete user", "xxa^b^c^", "", 0},
    };
    for (const Case& c : cases) {
        const Layouts::UserReport r = Layouts::serverUserReport(c.data);
        EXPECT_EQ(r.lines, c.lines) << c.what;
        EXPECT_EQ(r.users, c.users) << c.what;
    }
    EXPECT_EQ(Layouts::userReportCaption(1), "There is only one user logged on to the server");
    EXPECT_EQ(Layouts::userReportCaption(2), "There are 2 users logged on to the server");
    // Only exactly one user gets the singular sentence, so zero uses the plural form.
    EXPECT_EQ(Layouts::userReportCaption(0), "There are 0 users logged on to the server");
    // The headings are padded to the same widths as the columns: 17, 22, 17 and 16.
    EXPECT_EQ(Layouts::userReportHeading(),
              "Nickname         Real Name             Channel          IP Address      Version");
}

TEST(MessagingLayouts, StickyAnswersQuoteTheMessageToTheSendersCell)
{
    // The answer goes to the sender's cell, so a bare name is filled first. The original message
    // follows on a line of its own, behind the reply.
    EXPECT_EQ(Layouts::stickyRespondData("Ann", "00000255", "ok\r\nbye", "hi there"),
              cell("Ann") + "00000255ok\r\nbye\r\n ==> Response to message: hi there");
    EXPECT_EQ(Layouts::stickyIgnoreData(cell("Ann"), "00000000", "hi"),
              cell("Ann") + "00000000YOUR MESSAGE HAS BEEN IGNORED.  Message was: hi");
    // A name of 20 characters is cut to 16, because a longer one would push the colour digits out
    // of place. An empty message still leaves the whole sentence.
    EXPECT_EQ(Layouts::stickyIgnoreData("abcdefghijklmnopqrst", "00000000", ""),
              "abcdefghijklmnop00000000YOUR MESSAGE HAS BEEN IGNORED.  Message was: ");
}

TEST(MessagingLayouts, BoardDataStartsWithTheTenCharacterTime)
{
    struct Case
    {
        const char* what;
        QTime time;
        QString text;
        QString data;
    };
    // The day never shows in the data; only the time of day does.
    const QDate day(2026, 12, 15);
    // Eight characters of time and two blanks make the ten, so the text starts at the eleventh.
    // Hours need their leading zero, or 9:30 would shift the text by one; noon and midnight both
    // show as 12.
    const Case cases[] = {
        {"afternoon", QTime(15, 4), "Out to lunch", "03:04 pm  Out to lunch"},
        {"morning", QTime(9, 30), "x", "09:30 am  x"},
        {"noon", QTime(12, 0), "x", "12:00 pm  x"},
        {"midnight", QTime(0, 5), "x", "12:05 am  x"},
        {"an empty text: the time alone", QTime(15, 4), "", "03:04 pm  "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Layouts::boardData(QDateTime(day, c.time), c.text), c.data) << c.what;
}

TEST(MessagingLayouts, TypedLineBreaksGoOutAsCrLf)
{
    EXPECT_EQ(Layouts::withCrLf("a\nb"), "a\r\nb");
    // A break that is already CR LF must not get a second CR, so mixed input comes out uniform.
    EXPECT_EQ(Layouts::withCrLf("a\r\nb\n"), "a\r\nb\r\n");
    EXPECT_EQ(Layouts::withCrLf("plain"), "plain");
}

} // namespace

// The first eight characters are the colour field and are dropped from the text even when they
// hold no number, as in "abc     hello". Leading blanks and a plus sign are accepted, and reading
// stops at the first character that is no digit: "12abcdef" gives 12.
TEST(MessagingLayouts, PartnerLineReadsItsColourOnlyWhenItStartsAsANumber)
{
    struct Case
    {
        const char* data;
        bool coloured;
        QColor colour;
        const char* text;
    };
    // Red is the lowest byte, then green, then blue: 65280 is 255 x 256, so pure green, and
    // 1671168 is 25 x 65536 + 128 x 256, so blue 0x19 and green 0x80. A sign alone is not a
    // number.
    const Case cases[] = {
        {"255     hello", true, QColor(255, 0, 0), "hello"},
        {"  65280 x", true, QColor(0, 255, 0), "x"},
        {"+1671168", true, QColor(0, 0x80, 0x19), ""},
        {"12abcdefrest", true, QColor(12, 0, 0), "rest"},
        {"abc     hello", false, QColor(), "hello"},
        {"-", false, QColor(), ""},
        {"", false, QColor(), ""},
    };
    for (const Case& c : cases) {
        const MessagingLayouts::PartnerLine line = MessagingLayouts::partnerLine(QString::fromLatin1(c.data));
        // An invalid colour is how the result says that the line brought none.
        EXPECT_EQ(line.colour.isValid(), c.coloured) << c.data;
        if (c.coloured) {
            EXPECT_EQ(line.colour, c.colour) << c.data;
        }
        EXPECT_EQ(line.text, QString::fromLatin1(c.text)) << c.data;
    }
}
