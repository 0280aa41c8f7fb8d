// Verse: the book table, the page search and the daily reading choice as pure functions, then
// the built program run for real against a fixture Bible text site.
#include "Books.h"
#include "DailyReading.h"
#include "PluginFailure.h"
#include "PluginRunner.h"
#include "VerseLookup.h"
#include "support/FreePorts.h"
#include "support/HttpFixture.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Returns a freshly loaded table, so no test depends on what another did with it.
BookTable books()
{
    BookTable b;
    Load_Book_Table(b);
    return b;
}

// A chapter page of the fixture site: each verse's reference, then the text two characters
// after a "top" marker, up to the next "<".
QByteArray chapterPage(const QByteArray& code, int chapter, const QList<int>& verses, int filler = 0)
{
    QByteArray page = "<html><head><title>" + code + "</title></head><body>\r\n";
    // The filler comes before the first verse, so 70000 puts the references of the page beyond
    // 16-bit positions.
    if (filler > 0) page += "<!-- " + QByteArray(filler, 'x') + " -->\r\n";
    for (int v : verses) {
        const QByteArray ref = QByteArray::number(chapter) + ':' + QByteArray::number(v);
        // The "#top" in the link stands before the reference, so a search that starts at the
        // reference does not meet it. In class="top"> the two characters after the marker are the
        // quote and the ">", and the text begins right behind them. The bytes \xe9 and \x80 lie
        // outside ASCII and have to reach the datagram unchanged.
        page += "<p><a href=\"#top\"><b>" + code + ' ' + ref + "</b></a> <span class=\"top\">Words of " +
                ref + " caf\xe9 \x80.</span></p>\r\n";
    }
    return page + "</body></html>\r\n";
}

// Must stay the same as the words chapterPage puts after the marker, since the expected lines are
// built from it.
QByteArray verseText(int chapter, int v)
{
    return "Words of " + QByteArray::number(chapter) + ':' + QByteArray::number(v) + " caf\xe9 \x80.";
}

// Books are counted from 1, and entry 0 stays empty with no chapters. The sum over entries 1 to 66
// notices a wrong chapter count in a single book, which would make the daily reading change books
// too early or too late.
TEST(BookTable, SixtySixBooksOfTheSite)
{
    const BookTable b = books();
    int chapters = 0;
    for (int i = 1; i <= 66; ++i)
        chapters += b[i].Chapters;
    EXPECT_EQ(chapters, 1189);
    EXPECT_TRUE(b[0].BookName.isEmpty());
    EXPECT_EQ(b[0].Chapters, 0);
    EXPECT_EQ(b[1].BookName, QStringLiteral("GENESIS"));
    // The codes are the site's own spellings. They go into the page path and into the reference
    // searched for on the page, so a more usual abbreviation would find nothing.
    EXPECT_EQ(b[22].BookCode, QStringLiteral("Sgs"));
    EXPECT_EQ(b[46].BookCode, QStringLiteral("1Cr"));
    EXPECT_EQ(b[58].BookCode, QStringLiteral("Hbr"));
    EXPECT_EQ(b[66].BookName, QStringLiteral("REVELATION"));
    EXPECT_EQ(b[66].Chapters, 22);
}

TEST(VerseLookup, PagePathAndDisplayName)
{
    // The chapter is filled up with zeros in front and cut to its last three characters: "3" gives
    // 003, "" gives 000 and "1234" gives 234. The cut comes before the encoding, so "../?a" first
    // becomes "/?a" and then %2F%3Fa.
    EXPECT_EQ(Verse_Page_Path("Jhn", "3"), QByteArray("Jhn/Jhn003.html"));
    EXPECT_EQ(Verse_Page_Path("1Pe", "1"), QByteArray("1Pe/1Pe001.html"));
    EXPECT_EQ(Verse_Page_Path("Jhn", ""), QByteArray("Jhn/Jhn000.html"));
    EXPECT_EQ(Verse_Page_Path("Jhn", "03"), QByteArray("Jhn/Jhn003.html"));
    EXPECT_EQ(Verse_Page_Path("Psa", "1234"), QByteArray("Psa/Psa234.html"));
    // The chapter is the user's text: it cannot leave its place in the path.
    EXPECT_EQ(Verse_Page_Path("Jhn", "../?a"), QByteArray("Jhn/Jhn%2F%3Fa.html"));

    // The first letter is made upper case and the others lower case. A leading digit is set off by
    // a blank, which is added even when no name follows it.
    EXPECT_EQ(Verse_Display_Name("1PETER"), QStringLiteral("1 Peter"));
    EXPECT_EQ(Verse_Display_Name("john"), QStringLiteral("John"));
    EXPECT_EQ(Verse_Display_Name("SONGOFSONGS"), QStringLiteral("Songofsongs"));
    EXPECT_EQ(Verse_Display_Name("1thessalonians"), QStringLiteral("1 Thessalonians"));
    EXPECT_EQ(Verse_Display_Name("1"), QStringLiteral("1 "));
}

// The search takes the first place where the reference stands, goes on to the next "top" marker,
// skips two characters and reads up to the next "<". The result is an optional, which keeps a
// reference that is missing apart from one that has no text.
TEST(VerseLookup, FindVerseText)
{
    const QString page =
        QStringLiteral("<b>Jhn 3:16</b><i class=\"top\"></i> <span class=\"top\">For God</span>"
                       "<b>Jhn 3:17</b> no marker text<b>Jhn 3:18</b><a class=\"top\">Ends without tag");
    // The first marker after 3:16 belongs to an empty element, so its text is empty and the search
    // goes on to the next marker, which has "For God".
    EXPECT_EQ(Find_Verse_Text(page, QStringLiteral("Jhn 3:16")), QStringLiteral("For God"));
    // Plain text: Jhn 3:1 stands at the start of Jhn 3:16.
    EXPECT_EQ(Find_Verse_Text(page, QStringLiteral("Jhn 3:1")), QStringLiteral("For God"));
    // The reference and the marker are there, but no "<" ends the text. The result is an empty
    // string and not nullopt, because an optional without a value does not equal QString().
    EXPECT_EQ(Find_Verse_Text(page, QStringLiteral("Jhn 3:18")), QString());
    EXPECT_FALSE(Find_Verse_Text(page, QStringLiteral("Jhn 3:19")).has_value());
    // The reference is matched with regard to case, so the book code must be spelled as on the
    // page.
    EXPECT_FALSE(Find_Verse_Text(page, QStringLiteral("jhn 3:16")).has_value());

    // Far beyond 16-bit positions.
    const QString longPage = QString(100000, u'x') + QStringLiteral("Jhn 3:16") + QString(70000, u'y') +
                             QStringLiteral("top\">Far away<");
    // The reference stands at position 100000 and the marker at 170008, so both the position and
    // the distance between them are beyond 65535.
    EXPECT_EQ(Find_Verse_Text(longPage, QStringLiteral("Jhn 3:16")), QStringLiteral("Far away"));
}

// A line end or a comma ends an item, and blanks around an item are dropped. A line end at the
// very end adds no item, but two in a row leave an empty item between them. Empty contents give an
// empty list.
TEST(DailyReading, HistoryItems)
{
    EXPECT_EQ(Parse_Reading_History("GENESIS 1\r\nGENESIS 2\r\n"), (QStringList{"GENESIS 1", "GENESIS 2"}));
    EXPECT_EQ(Parse_Reading_History("A 1,B 2\n\n C 3 "), (QStringList{"A 1", "B 2", "", "C 3"}));
    EXPECT_TRUE(Parse_Reading_History("").isEmpty());

    // 9999 items are the most that are taken; one more throws.
    QByteArray full;
    for (int i = 0; i < 9999; ++i)
        full += "GENESIS 1\r\n";
    EXPECT_EQ(Parse_Reading_History(full).size(), 9999);
    EXPECT_THROW(Parse_Reading_History(full + "GENESIS 2\r\n"), PluginFailure);
}

// Both ends are included: genesis(1, 3) gives GENESIS 1, GENESIS 2 and GENESIS 3.
QStringList genesis(int from, int to)
{
    QStringList h;
    for (int c = from; c <= to; ++c)
        h << QStringLiteral("GENESIS %1").arg(c);
    return h;
}

// The last history item decides what comes next: the following chapter, or chapter 1 of the next
// book once the chapters of the book are used up. A last item that is not a known book in upper
// case with a blank and a chapter starts again at GENESIS 1. With five items, "-1" goes back to
// the fourth and "-9" stops at the first, while "-" without a number counts as no argument at all.
TEST(DailyReading, NextChapter)
{
    const BookTable b = books();
    const struct
    {
        QStringList history;
        QString verseArg;
        QString expected; // book and chapter, or "finished"
        // True for a new chapter, which has to be recorded. False for REPEAT and for going back,
        // which must not move the reader's place, and when the readings are finished.
        bool append;
    } cases[] = {
        {{}, "", "GENESIS 1", true},
        {{"GENESIS 1"}, "", "GENESIS 2", true},
        {{"GENESIS 50"}, "", "EXODUS 1", true},
        {{"MALACHI 4"}, "", "MATTHEW 1", true},
        {{"REVELATION 22"}, "", "finished", false},
        {{}, "RESET", "GENESIS 1", true},
        {genesis(1, 3), "REPEAT", "GENESIS 3", false},
        {genesis(1, 3), "repeat", "GENESIS 3", false},
        {{"GENESIS 1"}, "REPEAT", "GENESIS 1", false},
        {genesis(1, 5), "-1", "GENESIS 4", false},
        {genesis(1, 5), "-9", "GENESIS 1", false},
        {genesis(1, 5), "-", "GENESIS 6", true},
        {genesis(1, 5), "anything", "GENESIS 6", true},
        {{"genesis 3"}, "", "GENESIS 1", true},
        {{"NOBLANK"}, "", "GENESIS 1", true},
        {{"PSALMS 149"}, "", "PSALMS 150", true},
    };
    for (const auto& c : cases) {
        const DailyChoice choice = Choose_Daily_Reading(c.history, c.verseArg, b);
        // With finished set, the book and the chapter are not looked at, so nothing is expected of
        // them.
        const QString got = choice.finished ? QStringLiteral("finished")
                                            : choice.bookName + u' ' + QString::number(choice.chapter);
        EXPECT_EQ(got, c.expected) << c.history.join(u',').toStdString() << " / " << c.verseArg.toStdString();
        EXPECT_EQ(choice.append, c.append) << c.expected.toStdString();
    }
}

// REPEAT needs at least one item. 99999 does not fit a signed 16-bit number; 32767 does, but the
// chapter after it, 32768, does not. The "-1e9" is read as a number with an exponent, which makes
// the count to go back too large.
TEST(DailyReading, Failures)
{
    const BookTable b = books();
    const struct
    {
        QStringList history;
        QString verseArg;
        QString description;
    } cases[] = {
        {{}, "REPEAT", "Subscript out of range"},
        {{"GENESIS 99999"}, "", "Overflow"},
        {{"GENESIS 32767"}, "", "Overflow"},
        {{"GENESIS 1"}, "-1e9", "Overflow"},
    };
    for (const auto& c : cases) {
        // EXPECT_THROW would check just the type, so the exception is caught here to compare its
        // description. ADD_FAILURE notes a call that did not throw and lets the other cases run.
        try {
            Choose_Daily_Reading(c.history, c.verseArg, b);
            ADD_FAILURE() << c.verseArg.toStdString();
        } catch (const PluginFailure& f) {
            EXPECT_EQ(f.description, c.description) << c.verseArg.toStdString();
        }
    }
}

// The site's pages and the scratch folder last for one test. Runs within a test share the folder,
// and with it verse.ini, which is how the daily reading tests can follow one reader over several
// runs.
class VerseProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.isListening());
        ASSERT_TRUE(runner.ready());
        runner.setSite(site.baseUrl());
        // Verse 36 is the last on this page, which gives the range tests a place to run out of
        // verses.
        site.setPage("/kjv/Jhn/Jhn003.html", chapterPage("Jhn", 3, {1, 2, 16, 17, 18, 35, 36}, 70000));
        site.setPage("/kjv/1Pe/1Pe001.html", chapterPage("1Pe", 1, {1, 2, 3}));
        // The name has two zeros before the number, so this holds for chapters of one digit.
        for (int c = 1; c <= 6; ++c)
            site.setPage("/kjv/Gen/Gen00" + QByteArray::number(c) + ".html",
                         chapterPage("Gen", c, {1, 2, 3}));
        site.setPage("/kjv/Exd/Exd001.html", chapterPage("Exd", 1, {1, 2}));
    }

    // Writes the input file anew and leaves verse.ini as it is. Errors are replies too, so the
    // exit code is expected to be 0 for them as well.
    PluginRunResult run(const QByteArray& data, const QByteArray& tab = {})
    {
        runner.writeInput(data, tab);
        PluginRunResult r = runner.run();
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(allFromPort(r, 3299));
        return r;
    }

    // Points the program at a free port, where the connection should fail. The fixture site itself
    // keeps running, so setSite() with its address brings it back.
    void takeSiteDown() { runner.setSite(QStringLiteral("http://127.0.0.1:%1").arg(freeTcpPort())); }

    HttpFixture site;
    PluginRunner runner{QStringLiteral("verse")};
};

// The input has tab 2, yet the expected lines carry none: the help is sent as soon as the data is
// read, and the tab stands after the data in the file.
TEST_F(VerseProgram, HelpGoesOutBeforeTheTabIsRead)
{
    const QList<QByteArray> help = {
        "      ",
        "Bible Verse Plugin v1.0.35 for Zolvane Trevik Chat",
        "Syntax: \\Verse bk vrs1 vrs2",
        "   bk    = Name of the book (ie John)",
        "   vrs1  = Verse to look up (ie 3:16)",
        "   vrs2  = End verse, if looking up a range",
        "    ",
        "For cases where there are more than one book",
        "with the same name (ie 1 and 2 Peter), enter",
        "the book as 1PETER or 2PETER.",
        "    ",
        "You can also use this plugin for daily chapter readings",
        "of the Bible. Use the syntax \\VERSE DAILY to do",
        "this. The program will keep track of where you are",
        "in your readings.",
        "      ",
        "To start over from the beginning, use \\VERSE DAILY RESET",
        "To view prior verses, use \\VERSE DAILY -n where n is the",
        "number of days that you want to back up.  When doing this,",
        "you will not lose your current place.  To replay the verse",
        "of the day, enter \\VERSE DAILY REPEAT.",
    };
    QList<QByteArray> expected;
    for (const QByteArray& line : help)
        expected << expectedMessage(line);
    // The reset after the help has six blanks, the one after verses has five. The texts are
    // compared byte for byte, so the two cannot be exchanged.
    expected << expectedReset("      ");
    EXPECT_EQ(run("?", "2").bytes(), expected);
    EXPECT_TRUE(site.requests().isEmpty());
}

// Tab 2 is given in each case, but just the message about the unknown book carries it. "john
// 3:16" has two blanks, so the word after the book is empty and counts as a missing verse. The
// type mismatch and the overflow end the run at once, without a reset.
TEST_F(VerseProgram, ArgumentMessages)
{
    const struct
    {
        QByteArray data;
        QList<QByteArray> expected;
    } cases[] = {
        {"", {expectedMessage("You must supply a verse"), expectedReset("      ")}},
        {"john  3:16", {expectedMessage("You must supply a verse"), expectedReset("      ")}},
        {"john 3:16 4:1",
         {expectedMessage("End verse must be within the same chapter as starting verse"),
          expectedReset("    ")}},
        // The book is looked up after the input file was read: the tab is known by then.
        {"jon 3:16", {expectedMessage("Book jon not found", "2"), expectedReset("      ")}},
        {"john 3:x", {expectedMessage("Verse plugin encountered error Type mismatch")}},
        {"john 3:16 3:40000", {expectedMessage("Verse plugin encountered error Overflow")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.data, "2").bytes(), c.expected) << c.data.toStdString();
    // These arguments are refused before the page would be fetched.
    EXPECT_TRUE(site.requests().isEmpty());
}

// One chapter page is fetched for a run and the verses of the range are looked up in it one after
// the other. The first verse not found ends the range: 3:35 to 3:40 gives 35, 36 and a not-found
// line for 37, and nothing for 38 to 40. Without a colon, "316" leaves the chapter empty and the
// verse 0, hence page Jhn000 and ":0".
TEST_F(VerseProgram, VersesFromTheChapterPage)
{
    const struct
    {
        QByteArray data;
        QByteArray target;
        // Stays empty when the end verse lies before the start or is not a number. The page is
        // still requested and the reset still sent. For "03:16" the right page is fetched, but its
        // references read 3:16, so the search fails.
        QList<QByteArray> lines;
    } cases[] = {
        {"john 3:16", "/kjv/Jhn/Jhn003.html", {"John 3:16 - " + verseText(3, 16)}},
        {"JOHN 3:16 3:18",
         "/kjv/Jhn/Jhn003.html",
         {"John 3:16 - " + verseText(3, 16), "John 3:17 - " + verseText(3, 17),
          "John 3:18 - " + verseText(3, 18)}},
        {"john 3:35 3:40",
         "/kjv/Jhn/Jhn003.html",
         {"John 3:35 - " + verseText(3, 35), "John 3:36 - " + verseText(3, 36),
          "John 3:37 - Bible verse not found"}},
        {"john 3:18 3:16", "/kjv/Jhn/Jhn003.html", {}},
        {"john 3:16 x", "/kjv/Jhn/Jhn003.html", {}},
        {"1peter 1:3", "/kjv/1Pe/1Pe001.html", {"1 Peter 1:3 - " + verseText(1, 3)}},
        {"john 316", "/kjv/Jhn/Jhn000.html", {"John :0 - Bible verse not found"}},
        {"john 03:16", "/kjv/Jhn/Jhn003.html", {"John 03:16 - Bible verse not found"}},
        // The chapter is percent-encoded into the path.
        {"john 3?a:1", "/kjv/Jhn/Jhn3%3Fa.html", {"John 3?a:1 - Bible verse not found"}},
    };
    for (const auto& c : cases) {
        site.clearRequests();
        QList<QByteArray> expected;
        for (const QByteArray& line : c.lines)
            expected << expectedMessage(line, "2");
        expected << expectedReset("     ");
        EXPECT_EQ(run(c.data, "2").bytes(), expected) << c.data.toStdString();
        // Exactly one target is expected, even for a range of three verses.
        EXPECT_EQ(site.targets(), QList<QByteArray>{c.target}) << c.data.toStdString();
    }
}

TEST_F(VerseProgram, SiteNotThere)
{
    takeSiteDown();
    // A failed connection reads like a page without the verse: a not-found line, then the usual
    // reset.
    EXPECT_EQ(
        run("john 3:16").bytes(),
        (QList<QByteArray>{expectedMessage("John 3:16 - Bible verse not found"), expectedReset("     ")}));
}

TEST_F(VerseProgram, MissingInputFileEndsQuietly)
{
    // Runs directly, because the fixture's run() would write the input file that has to be absent
    // here.
    const PluginRunResult r = runner.run();
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.datagrams.isEmpty()); // no port is known to tell
}

// Lines for verses 1 up to the given number, without a tab. The book is the display name, such as
// "Genesis", not the upper-case name kept in verse.ini.
QList<QByteArray> chapterLines(const QByteArray& book, int chapter, int verses)
{
    QList<QByteArray> out;
    for (int v = 1; v <= verses; ++v)
        out << expectedMessage(book + ' ' + QByteArray::number(chapter) + ':' + QByteArray::number(v) +
                               " - " + verseText(chapter, v));
    return out;
}

// The runs build on each other: each starts from the verse.ini the one before left behind, so
// their order matters.
TEST_F(VerseProgram, DailyReadingsAreRecordedAfterTheyWentOut)
{
    // No history: Genesis 1, posted to its last verse without a not-found line, then recorded.
    EXPECT_EQ(run("DAILY").bytes(), chapterLines("Genesis", 1, 3) << expectedReset("     "));
    EXPECT_EQ(runner.readFile("verse.ini"), QByteArray("GENESIS 1\r\n"));
    // The word DAILY is accepted in lower case, and the chapter after the recorded one follows.
    EXPECT_EQ(run("daily").bytes(), chapterLines("Genesis", 2, 3) << expectedReset("     "));
    EXPECT_EQ(runner.readFile("verse.ini"), QByteArray("GENESIS 1\r\nGENESIS 2\r\n"));

    // Offline the chapter is not marked as read...
    const QString up = site.baseUrl();
    takeSiteDown();
    // Unlike a single verse, a daily reading that cannot be fetched gives no not-found line, just
    // the reset.
    EXPECT_EQ(run("DAILY").bytes(), QList<QByteArray>{expectedReset("     ")});
    EXPECT_EQ(runner.readFile("verse.ini"), QByteArray("GENESIS 1\r\nGENESIS 2\r\n"));
    // ...so it comes next time.
    runner.setSite(up);
    EXPECT_EQ(run("DAILY").bytes(), chapterLines("Genesis", 3, 3) << expectedReset("     "));
    EXPECT_EQ(runner.readFile("verse.ini"), QByteArray("GENESIS 1\r\nGENESIS 2\r\nGENESIS 3\r\n"));
}

// A new chapter is added to the file, while REPEAT and going back leave it unchanged. RESET
// removes what was there, so GENESIS 4 is replaced by GENESIS 1, and it fails when there is no
// file to remove. The errors here have a colon after "error" and are followed by a reset, unlike
// those for wrong arguments.
TEST_F(VerseProgram, DailyReadingVariants)
{
    const QByteArray oneToFive = "GENESIS 1\r\nGENESIS 2\r\nGENESIS 3\r\nGENESIS 4\r\nGENESIS 5\r\n";
    const struct
    {
        QByteArray history; // "-" for no file
        QByteArray data;
        QList<QByteArray> expected;
        QByteArray historyAfter;
    } cases[] = {
        {"GENESIS 50\r\n", "DAILY", chapterLines("Exodus", 1, 2) << expectedReset("     "),
         "GENESIS 50\r\nEXODUS 1\r\n"},
        {"REVELATION 22\r\n",
         "DAILY",
         {expectedMessage("Congratulations, you have finished your daily readings!"), expectedReset("   ")},
         "REVELATION 22\r\n"},
        {"-",
         "DAILY RESET",
         {expectedMessage("Verse plugin encountered error: File not found"), expectedReset("     ")},
         "-"},
        {"GENESIS 4\r\n", "DAILY RESET", chapterLines("Genesis", 1, 3) << expectedReset("     "),
         "GENESIS 1\r\n"},
        {"GENESIS 1\r\nGENESIS 2\r\nGENESIS 3\r\n", "DAILY REPEAT",
         chapterLines("Genesis", 3, 3) << expectedReset("     "), "GENESIS 1\r\nGENESIS 2\r\nGENESIS 3\r\n"},
        {"-",
         "DAILY REPEAT",
         {expectedMessage("Verse plugin encountered error: Subscript out of range"), expectedReset("     ")},
         ""},
        {oneToFive, "DAILY -1", chapterLines("Genesis", 4, 3) << expectedReset("     "), oneToFive},
        {oneToFive, "DAILY -9", chapterLines("Genesis", 1, 3) << expectedReset("     "), oneToFive},
        // A hand-edited last line without its line end is not joined by the next one.
        {"GENESIS 5", "DAILY", chapterLines("Genesis", 6, 3) << expectedReset("     "),
         "GENESIS 5\r\nGENESIS 6\r\n"},
    };
    for (const auto& c : cases) {
        // The case before may have left a history, so it is removed first; "-" then really starts
        // without a file.
        QFile::remove(runner.file(QStringLiteral("verse.ini")));
        if (c.history != "-") runner.writeFile(QStringLiteral("verse.ini"), c.history);
        EXPECT_EQ(run(c.data).bytes(), c.expected)
            << c.history.toStdString() << " / " << c.data.toStdString();
        // "-" asks that the file does not exist, while an empty text is compared with the
        // contents.
        if (c.historyAfter == "-")
            EXPECT_FALSE(QFile::exists(runner.file(QStringLiteral("verse.ini"))));
        else
            EXPECT_EQ(runner.readFile(QStringLiteral("verse.ini")), c.historyAfter) << c.data.toStdString();
    }
}

} // namespace
