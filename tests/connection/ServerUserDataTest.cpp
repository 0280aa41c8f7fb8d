// The user notices taken apart: page, log-on and log-off cells, and the buddy list match.

#include "connection/ServerUserData.h"

#include <gtest/gtest.h>

using namespace ServerUserData;

TEST(ServerUserDataTest, PageSignOnAndSignOffCells)
{
    // The sender cell is the first 16 characters, here "Ann" and 13 blanks, and it keeps its
    // padding. The text is whatever follows.
    const PageCells page = pageCells(QStringLiteral("Ann             hi"));
    EXPECT_EQ(page.sender, QStringLiteral("Ann             "));
    EXPECT_EQ(page.text, QStringLiteral("hi"));

    // Data shorter than 16 characters goes wholly to the sender and leaves the text empty. The cut
    // is by position alone: the 17th character of Bob's row is a blank, so it opens the text and
    // must survive.
    const struct
    {
        const char* data;
        const char* sender;
        const char* text;
    } pages[] = {
        {"", "", ""},
        {"Ann", "Ann", ""},
        {"AVeryLongNickname is 17", "AVeryLongNicknam", "e is 17"},
        {"Bob              two  blanks ", "Bob             ", " two  blanks "},
    };
    for (const auto& c : pages) {
        SCOPED_TRACE(c.data);
        const PageCells p = pageCells(QString::fromLatin1(c.data));
        EXPECT_EQ(p.sender, QString::fromLatin1(c.sender));
        EXPECT_EQ(p.text, QString::fromLatin1(c.text));
    }

    // Sign-on data is cut at the same width, but blanks are then trimmed from both ends of each
    // cell. Inner blanks stay, as in "Side Room".
    const struct
    {
        const char* data;
        const char* name;
        const char* channel;
    } signOns[] = {
        {"Ann             Public", "Ann", "Public"},
        {"  Ann           Side Room  ", "Ann", "Side Room"},
        {"Ann", "Ann", ""},
        {"", "", ""},
        {"Ann            \tx", "Ann            \t", "x"}, // only blanks are trimmed
    };
    for (const auto& c : signOns) {
        SCOPED_TRACE(c.data);
        const SignOnCells s = signOnCells(QString::fromLatin1(c.data));
        EXPECT_EQ(s.name, QString::fromLatin1(c.name));
        EXPECT_EQ(s.channel, QString::fromLatin1(c.channel));
    }

    // The name is again the trimmed first cell, so trailing words are ignored. A null string
    // yields an empty name, since QString equality treats null and empty alike.
    EXPECT_EQ(signOffName(QStringLiteral("Ann             trailing words")), QStringLiteral("Ann"));
    EXPECT_EQ(signOffName(QStringLiteral(" Bob")), QStringLiteral("Bob"));
    EXPECT_EQ(signOffName(QString()), QString());
}

TEST(ServerUserDataTest, BuddyListMatchAndNotice)
{
    // The ids skip 4, so the "Dee & Co" case expects 5 and would fail if positions were returned
    // instead of ids.
    const std::vector<BuddyEntry> buddies = {{1, QStringLiteral("Ann")},
                                             {2, QStringLiteral("bob")},
                                             {3, QStringLiteral("Cy")},
                                             {5, QStringLiteral("Dee & Co")}};
    const struct
    {
        const char* name;
        const char* data;
        bool quiet;
        // Ids come in buddy order, once each, however often a name is listed.
        std::vector<int> enabled;
        // Names use the buddy entry's spelling and order, one per occurrence: "|BOB|ann|" gives
        // Ann, then bob. In "|cy|cy|" the middle bar serves both matches.
        QStringList found;
        const char* notice;
    } cases[] = {
        {"nobody listed", "|Zed|Yan|", false, {}, {}, ""},
        {"one", "|Zed|ann|", false, {1}, {"Ann"}, "Buddy Ann is logged on"},
        {"two", "|BOB|ann|", false, {1, 2}, {"Ann", "bob"}, "Buddies Ann and bob are logged on"},
        {"three in lower case",
         "|cy|bob|ann|",
         false,
         {1, 2, 3},
         {"Ann", "bob", "Cy"},
         "Buddies Ann, bob, and Cy are logged on"},
        {"quiet", ">|ann|cy|", true, {1, 3}, {"Ann", "Cy"}, "Buddies Ann and Cy are logged on"},
        {"listed twice", "|ann|Zed|ANN|", false, {1}, {"Ann", "Ann"}, "Buddies Ann and Ann are logged on"},
        {"overlapping", "|cy|cy|", false, {3}, {"Cy", "Cy"}, "Buddies Cy and Cy are logged on"},
        {"only the end of a longer name", "|Lucy|Tabob|", false, {}, {}, ""},
        {"without bars", "ann bob", false, {}, {}, ""},
        {"an ampersand as given", "|dee & co|", false, {5}, {"Dee & Co"}, "Buddy Dee & Co is logged on"},
        {"quiet mark not first", "|ann|>", false, {1}, {"Ann"}, "Buddy Ann is logged on"},
        {"empty", "", false, {}, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BuddyListMatch m = matchBuddyList(QString::fromLatin1(c.data), buddies);
        EXPECT_EQ(m.quiet, c.quiet);
        EXPECT_EQ(m.enabled, c.enabled);
        EXPECT_EQ(m.found, c.found);
        // The wording depends on the found names alone, so a quiet list still gets its full
        // notice.
        EXPECT_EQ(buddyListNotice(m.found), QString::fromLatin1(c.notice));
    }
}

TEST(ServerUserDataTest, ABuddyListedOverAndOverKeepsTwentyNamesAndStillEnablesLaterEntries)
{
    // Ann's 30 hits exceed the name limit before Bob, the later entry, is looked up. Bob's id must
    // be enabled even though his name no longer fits.
    const QString data = QStringLiteral("|ann|").repeated(30) + QStringLiteral("bob|");
    const BuddyListMatch m = matchBuddyList(data, {{1, QStringLiteral("Ann")}, {2, QStringLiteral("Bob")}});
    EXPECT_EQ(m.found.size(), MaxFoundNames);
    EXPECT_EQ(m.found.count(QStringLiteral("Bob")), 0);
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(m.enabled, (std::vector<int>{1, 2}));
    EXPECT_TRUE(buddyListNotice(m.found).startsWith(QStringLiteral("Buddies Ann, Ann, ")));
}
