// The alert records as plain functions: the list runs and their lines, the detail record,
// the submitted record, the rights rules and the editor's date and time checks.

#include "dialogs/AlertRecords.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace AlertRecords;

namespace {

// Text shorter than width is filled with blanks on the right, and the last argument makes longer
// text lose its end. The result has exactly width characters either way, which keeps the fields
// that follow at their fixed positions in a joined record.
QString pad(const QString& s, int width)
{
    return s.leftJustified(width, QLatin1Char(' '), true);
}

// One 89-character list record.
QString listRecordText(const QString& title, const QString& date, const QString& time, const QString& flag,
                       const QString& name, const QString& number)
{
    // The sum 50 + 10 + 5 + 1 + 20 + 3 gives 89 only when date, time and flag come at full length,
    // because these three go in unpadded. A number such as "  7" brings its own leading blanks; a
    // shorter one is filled on the right.
    return pad(title, 50) + date + time + flag + pad(name, 20) + pad(number, 3);
}

TEST(AlertListRecords, RunsOf89AndAShortLastPiece)
{
    const QString one = listRecordText("First", "2024-03-07", "09:30", "N", "Ann Smith", "  7");
    const QString two = listRecordText("Second", "2024-04-01", "24:00", "Y", "Bob", "123");
    struct Case
    {
        const char* what;
        QString data;
        int pieces;
        int lastLength;
    };
    // The cut at 150 leaves one full run and 150 - 89 = 61 characters. A last piece is kept at its
    // own length, neither padded nor dropped, and empty data gives no piece at all rather than one
    // empty piece.
    const Case cases[] = {
        {"empty", "", 0, 0},
        {"one record", one, 1, 89},
        {"two records", one + two, 2, 89},
        {"150 characters: the second from 61", (one + two).left(150), 2, 61},
        {"a short piece alone", "abc", 1, 3},
    };
    for (const Case& c : cases) {
        const QStringList p = listPieces(c.data);
        ASSERT_EQ(p.size(), c.pieces) << c.what;
        // The empty case has no last piece, and calling last() on an empty list is not allowed.
        if (c.pieces) {
            EXPECT_EQ(p.last().size(), c.lastLength) << c.what;
        }
    }

    const ListRecord r = listRecord(two);
    // The fields come back with their padding: listRecord cuts by position and leaves trimming to
    // whoever uses the field.
    EXPECT_EQ(r.title, pad("Second", 50));
    EXPECT_EQ(r.expiryDate, "2024-04-01");
    EXPECT_EQ(r.expiryTime, "24:00");
    EXPECT_EQ(r.publicFlag, "Y");
    EXPECT_EQ(r.realName, pad("Bob", 20));
    EXPECT_EQ(r.number, "123");

    // A 61-character piece ends at the time's first character: the fields beyond are empty.
    const ListRecord s = listRecord(two.left(61));
    EXPECT_EQ(s.expiryDate, "2024-04-01");
    EXPECT_EQ(s.expiryTime, "2");
    EXPECT_EQ(s.publicFlag, "");
    EXPECT_EQ(s.number, "");
}

TEST(AlertListRecords, LinePositionsFollowThePads)
{
    const ListRecord r =
        listRecord(listRecordText("Title", "2024-03-07", "09:30", "Y", "A Very Long Real Name", " 42"));
    struct Case
    {
        const char* res;
        int poster, flag, number, length;
    };
    // Positions count from 1, so the checks below subtract 1 for mid(). The three-character number
    // ends the line: 96 + 3 - 1 = 98 for "VGA" and 104 + 3 - 1 = 106 for the wider layout. An
    // empty name must give the same pads as "8514".
    const Case cases[] = {{"VGA", 69, 86, 96, 98}, {"8514", 76, 94, 104, 106}, {"", 76, 94, 104, 106}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.res);
        const Pads p = padsFor(QString::fromLatin1(c.res));
        const QString line = listLine(r, p);
        EXPECT_EQ(line.size(), c.length);
        EXPECT_EQ(posterPosition(p), c.poster);
        EXPECT_EQ(publicFlagPosition(p), c.flag);
        EXPECT_EQ(numberPosition(p), c.number);
        // The poster column is narrower than the record's 20-character name. For "VGA" it fills
        // positions 69 to 84, which leaves one column before the flag at 86; in the wider layout
        // it fills 76 to 91, with two columns before 94.
        EXPECT_EQ(line.mid(c.poster - 1, 16), "A Very Long Real"); // 16 of the 20 characters
        EXPECT_EQ(line.mid(c.flag - 1, 1), "Y");
        EXPECT_EQ(line.right(3), " 42");
        EXPECT_EQ(linePoster(line, p), "A Very Long Real");
        EXPECT_EQ(linePublicFlag(line, p), "Y");
        // lineNumber returns the number without its blanks, while the line itself keeps " 42" at
        // the full three characters.
        EXPECT_EQ(lineNumber(line, p), "42");
        EXPECT_EQ(line.left(50), pad("Title", 50));
        // The expiry columns: date, one blank, time.
        EXPECT_EQ(line.mid(50 + p.title, 16), "2024-03-07 09:30");
    }
    // A short piece keeps the columns.
    const Pads vga = padsFor("VGA");
    EXPECT_EQ(listLine(listRecord("short"), vga).size(), 98);
}

TEST(AlertDetailRecords, FieldsByPosition)
{
    // The fixed fields take 50 + 16 + 20 + 10 + 5 + 10 + 5 + 1 + 3 = 120 characters, and the text
    // is whatever follows. It has no width of its own, so its outer blanks and its CR LF must come
    // back untouched.
    const QString record = pad("The title", 50) + pad("bob", 16) + pad("Bob Builder", 20) + "2024-03-07" +
                           "09:30" + "2024-03-01" + "12:05" + "Y" + "12 " + " text\r\nline two ";
    const Detail d = detailRecord(record);
    EXPECT_EQ(d.title, pad("The title", 50));
    EXPECT_EQ(d.nick, pad("bob", 16));
    EXPECT_EQ(d.realName, pad("Bob Builder", 20));
    EXPECT_EQ(d.expiryDate, "2024-03-07");
    EXPECT_EQ(d.expiryTime, "09:30");
    EXPECT_EQ(d.postedDate, "2024-03-01");
    EXPECT_EQ(d.postedTime, "12:05");
    EXPECT_EQ(d.publicFlag, "Y");
    EXPECT_EQ(d.number, "12 ");
    EXPECT_EQ(d.text, " text\r\nline two ");

    const Detail empty = detailRecord("");
    EXPECT_TRUE(empty.title.isEmpty());
    EXPECT_TRUE(empty.text.isEmpty());

    // Leading blanks are skipped, a minus sign is accepted, and reading stops at the first
    // character that is not a digit, so "1a2" gives 1. A field without a number gives 0 instead of
    // failing.
    struct Case
    {
        const char* field;
        int16_t number;
    };
    for (const Case& c : {Case{"7  ", 7}, Case{"  7", 7}, Case{"123", 123}, Case{"", 0}, Case{"ab ", 0},
                          Case{"1a2", 1}, Case{" -5", -5}})
        EXPECT_EQ(leadingNumber(QString::fromLatin1(c.field)), c.number) << c.field;
}

TEST(AlertRights, ListIgnoresCaseOver16AndTheViewerComparesExactly)
{
    struct ListCase
    {
        const char* what;
        QString poster16, flag, realName;
        bool op, allowed;
    };
    // The poster arrives as the 16 characters cut from a list line. A 17-character real name
    // therefore differs from its own cut form, "Annabel Longname", and gives no right. Sixteen
    // blanks do match an empty real name.
    const ListCase list[] = {
        {"own, other case", pad("ann smith", 16), "N", "ANN SMITH", false, true},
        {"another poster", pad("Bob", 16), "N", "Ann Smith", false, false},
        {"public", pad("Bob", 16), "Y", "Ann Smith", false, true},
        {"operator", pad("Bob", 16), "N", "Ann Smith", true, true},
        {"a name over 16 never matches", "Annabel Longname", "N", "Annabel Longnames", false, false},
        {"blank poster and blank real name", pad("", 16), "N", "", false, true},
    };
    for (const ListCase& c : list)
        EXPECT_EQ(listAllowsChange(c.poster16, c.flag, c.realName, c.op), c.allowed) << c.what;

    struct ViewCase
    {
        const char* what;
        QString poster, realName;
        bool isPublic, op, allowed;
    };
    // Any one of the three grounds is enough: the own name, the public flag or the operator flag.
    // Here the full name is at hand, so the 17-character name that fails in the list passes, while
    // a difference in case now refuses.
    const ViewCase view[] = {
        {"own, exact", "Ann Smith", "Ann Smith", false, false, true},
        {"own, other case", "ann smith", "Ann Smith", false, false, false},
        {"all 20 characters compared", "Annabel Longnames", "Annabel Longnames", false, false, true},
        {"public", "Bob", "Ann", true, false, true},
        {"operator", "Bob", "Ann", false, true, true},
        {"blank poster and blank real name", "", "", false, false, true},
    };
    for (const ViewCase& c : view)
        EXPECT_EQ(viewerAllowsDelete(c.poster, c.isPublic, c.realName, c.op), c.allowed) << c.what;
}

TEST(AlertSubmitRecords, CreateAndUpdateLayouts)
{
    // Date 10, time 5, flag 1 and title 60 make the fixed 76 characters. An empty text adds
    // nothing after them.
    const QString create = submitRecord("2024-03-07", "09:30", false, "Title", "");
    EXPECT_EQ(create.size(), 76);
    EXPECT_EQ(create, "2024-03-0709:30N" + pad("Title", 60));

    const QString fifty(50, QLatin1Char('t'));
    const QString withText = submitRecord("2024-03-07", "24:00", true, fifty, "a\r\nb ");
    EXPECT_EQ(withText.mid(15, 1), "Y");
    EXPECT_EQ(withText.mid(16, 60), fifty + QString(10, QLatin1Char(' ')));
    EXPECT_EQ(withText.mid(76), "a\r\nb ");

    struct Case
    {
        int16_t number;
        const char* end;
    };
    // An update carries the alert number behind the text, left-aligned in three characters. Since
    // the text can have any length, the number is found from the right end and must keep its
    // trailing blanks: 7 goes as "7  ".
    for (const Case& c : {Case{7, "7  "}, Case{10, "10 "}, Case{123, "123"}}) {
        const QString update = submitRecord("2024-03-07", "09:30", false, "T", "text", c.number);
        EXPECT_EQ(update.size(), 76 + 4 + 3);
        EXPECT_EQ(update.right(3), QString::fromLatin1(c.end));
        EXPECT_EQ(update.mid(76, 4), "text");
    }
}

TEST(AlertChecks, TimeCases)
{
    struct Case
    {
        const char* typed;
        const char* result; // nullptr: refused
    };
    // The text must be four characters, two for the hour and two for the minute, where a blank may
    // stand in for a missing digit: "9 30" and " 930" both give 09:30. Hour 24 passes with minutes
    // up to 59. Signs are refused, though "+1" and "+5" could be read as numbers.
    const Case cases[] = {
        {"2420", "24:20"}, {"2459", "24:59"}, {"2460", nullptr},  {"2500", nullptr}, {"930", nullptr},
        {"9:30", nullptr}, {" 930", "09:30"}, {"9 30", "09:30"},  {"-1-5", nullptr}, {"0000", "00:00"},
        {"1537", "15:37"}, {"    ", nullptr}, {"12345", nullptr}, {"", nullptr},     {"1a30", nullptr},
        {"12 5", "12:05"}, {"+1+5", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<QString> t = checkedTime(QString::fromLatin1(c.typed));
        if (!c.result) {
            EXPECT_FALSE(t) << '"' << c.typed << '"';
            continue;
        }
        // A refusal turns into the word "refused" here, so an unexpected one shows up as a plain
        // mismatch instead of the reading of an empty optional.
        EXPECT_EQ(t.value_or("refused"), QString::fromLatin1(c.result)) << '"' << c.typed << '"';
    }
}

TEST(AlertChecks, DefaultTimeIsAnHourAhead)
{
    EXPECT_EQ(defaultTime(QTime(14, 37)), "1537");
    // An hour after 23:20 is written as 2420, not 0020, so the time still belongs to the same
    // date. The form without a colon is the one checkedTime accepts.
    EXPECT_EQ(defaultTime(QTime(23, 20)), "2420");
    EXPECT_EQ(defaultTime(QTime(0, 5)), "0105");
    EXPECT_EQ(defaultTime(QTime(8, 0)), "0900");
}

TEST(AlertChecks, DateCasesInEveryLocale)
{
    const QLocale locales[] = {
        QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
        QLocale(QLocale::French, QLocale::France), QLocale(QLocale::Japanese, QLocale::Japan), QLocale::c()};
    for (const QLocale& l : locales) {
        SCOPED_TRACE(l.name().toStdString());
        // The yyyy-mm-dd form has to pass unchanged whatever the locale's own date order is. The
        // refused texts include two with the right shape but no such day or month.
        EXPECT_EQ(checkedDate("2024-03-07", l).value_or("refused"), "2024-03-07");
        EXPECT_EQ(checkedDate("2024-12-31", l).value_or("refused"), "2024-12-31");
        for (const char* bad : {"", "   ", "2024-02-30", "2024-13-01", "tomorrow", "07/0x/2024"})
            EXPECT_FALSE(checkedDate(QString::fromLatin1(bad), l)) << bad;
    }
    // Another form the locale reads is rewritten.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // The text is built from the locale's own short pattern, so the test does not fix how that
    // pattern looks. Where it has a two-digit year the century is lost in the text, and the check
    // must still arrive at 2024.
    const QString usShort = QDate(2024, 3, 7).toString(us.dateFormat(QLocale::ShortFormat));
    EXPECT_EQ(checkedDate(usShort, us).value_or("refused"), "2024-03-07") << usShort.toStdString();
    const QLocale de(QLocale::German, QLocale::Germany);
    const QString deShort = QDate(2024, 3, 7).toString(de.dateFormat(QLocale::ShortFormat));
    EXPECT_EQ(checkedDate(deShort, de).value_or("refused"), "2024-03-07") << deShort.toStdString();
}

} // namespace
