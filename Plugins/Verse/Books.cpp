/*
 * Holds the fixed list of the 66 books and copies it into the caller's table. The order of the
 * rows is the order of the daily readings, because Choose_Daily_Reading goes on to the next entry
 * after a book's last chapter.
 */
#include "Books.h"

namespace {
struct Row
{
    // Upper case, as it is compared with upper-case input, and without a blank, since both the
    // arguments and the history entries are split at blanks.
    const char* name;
    // Goes into the page path and into the reference searched for on the page, so its letter case
    // matters.
    const char* code;
    // Also the last chapter's number: the daily reading after it is chapter 1 of the next book.
    std::int16_t chapters;
};

constexpr Row Rows[66] = {
    {"GENESIS", "Gen", 50},       {"EXODUS", "Exd", 40},        {"LEVITICUS", "Lev", 27},
    {"NUMBERS", "Num", 36},       {"DEUTERONOMY", "Deu", 34},   {"JOSHUA", "Jos", 24},
    {"JUDGES", "Jdg", 21},        {"RUTH", "Rth", 4},           {"1SAMUEL", "1Sa", 31},
    {"2SAMUEL", "2Sa", 24},       {"1KINGS", "1Ki", 22},        {"2KINGS", "2Ki", 25},
    {"1CHRONICLES", "1Ch", 29},   {"2CHRONICLES", "2Ch", 36},   {"EZRA", "Ezr", 10},
    {"NEHEMIAH", "Neh", 13},      {"ESTHER", "Est", 10},        {"JOB", "Job", 42},
    {"PSALMS", "Psa", 150},       {"PROVERBS", "Pro", 31},      {"ECCLESIASTES", "Ecc", 12},
    {"SONGOFSONGS", "Sgs", 8},    {"ISAIAH", "Isa", 66},        {"JEREMIAH", "Jer", 52},
    {"LAMENTATIONS", "Lam", 5},   {"EZEKIEL", "Eze", 48},       {"DANIEL", "Dan", 12},
    {"HOSEA", "Hsa", 14},         {"JOEL", "Joe", 3},           {"AMOS", "Amo", 9},
    {"OBADIAH", "Oba", 1},        {"JONAH", "Jon", 4},          {"MICAH", "Mic", 7},
    {"NAHUM", "Nah", 3},          {"HABAKKUK", "Hab", 3},       {"ZEPHANIAH", "Zep", 3},
    {"HAGGAI", "Hag", 2},         {"ZECHARIAH", "Zec", 14},     {"MALACHI", "Mal", 4},
    {"MATTHEW", "Mat", 28},       {"MARK", "Mar", 16},          {"LUKE", "Luk", 24},
    {"JOHN", "Jhn", 21},          {"ACTS", "Act", 28},          {"ROMANS", "Rom", 16},
    {"1CORINTHIANS", "1Cr", 16},  {"2CORINTHIANS", "2Cr", 13},  {"GALATIANS", "Gal", 6},
    {"EPHESIANS", "Eph", 6},      {"PHILIPPIANS", "Phl", 4},    {"COLOSSIANS", "Col", 4},
    {"1THESSALONIANS", "1Th", 5}, {"2THESSALONIANS", "2Th", 3}, {"1TIMOTHY", "1Ti", 6},
    {"2TIMOTHY", "2Ti", 4},       {"TITUS", "Tts", 3},          {"PHILEMON", "Phm", 1},
    {"HEBREWS", "Hbr", 13},       {"JAMES", "Jam", 5},          {"1PETER", "1Pe", 5},
    {"2PETER", "2Pe", 3},         {"1JOHN", "1Jo", 5},          {"2JOHN", "2Jo", 1},
    {"3JOHN", "3Jo", 1},          {"JUDE", "Jud", 1},           {"REVELATION", "Rev", 22},
};
} // namespace

void Load_Book_Table(BookTable& Books)
{
    // Rows count from 0 and the table from 1: GENESIS goes to entry 1, REVELATION to entry 66.
    // Entry 0 is not touched.
    for (int i = 0; i < 66; ++i)
        Books[i + 1] = {QString::fromLatin1(Rows[i].name), QString::fromLatin1(Rows[i].code),
                        Rows[i].chapters};
}
