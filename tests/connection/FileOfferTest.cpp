// The file offer's data: the "FILESEND" split, the "SENDFILE" and reply records, the address
// check of "ACCEPTFILE" and the bare name proposed for an offered file.

#include "connection/FileOffer.h"

#include <gtest/gtest.h>

namespace {

// One row for the split of an offer, with the size both as the text received and as the number
// read from it.
struct SplitCase
{
    const char* data;
    const char* sizeText;
    const char* fileName;
    // Read from the leading digits: "12abc" gives 12, while no digits or a minus sign give 0. A
    // number too large for 64 bits stops at the maximum instead of wrapping.
    qint64 size;
};

} // namespace

TEST(FileOfferTest, FileSendSplitsAtTheFirstBlank)
{
    // The first blank decides, even at the very start: " 12 a.txt" has an empty size text and the
    // name "12 a.txt". Without a blank both parts stay empty. Blanks around the name are trimmed,
    // so "7   spaced  " gives "spaced".
    const SplitCase cases[] = {
        {"2048 my file.txt", "2048", "my file.txt", 2048},
        {"5000 x.bin", "5000", "x.bin", 5000},
        {"nothing", "", "", 0},
        {"", "", "", 0},
        {" 12 a.txt", "", "12 a.txt", 0},
        {"abc name", "abc", "name", 0},
        {"12abc name", "12abc", "name", 12},
        {"-5 name", "-5", "name", 0},
        {"3000000000 big.iso", "3000000000", "big.iso", 3000000000LL},
        {"99999999999999999999999 x", "99999999999999999999999", "x", std::numeric_limits<qint64>::max()},
        {"7   spaced  ", "7", "spaced", 7},
    };
    for (const SplitCase& c : cases) {
        const auto s = FileOffer::splitFileSend(QString::fromLatin1(c.data));
        EXPECT_EQ(s.sizeText, QLatin1String(c.sizeText)) << c.data;
        EXPECT_EQ(s.fileName, QLatin1String(c.fileName)) << c.data;
        EXPECT_EQ(s.size, c.size) << c.data;
    }
}

TEST(FileOfferTest, RecordsCarryTheCellsAsGiven)
{
    // The name fills 16 characters, then come size, one blank and file name. A name already padded
    // is not padded again, and a short one such as "Bob" is filled up.
    EXPECT_EQ(FileOffer::offerRecord(QStringLiteral("Dave            "), 2048, QStringLiteral("a b.txt")),
              QStringLiteral("Dave            2048 a b.txt"));
    EXPECT_EQ(FileOffer::offerRecord(QStringLiteral("Bob"), 0, QStringLiteral("empty")),
              QStringLiteral("Bob             0 empty"));
    EXPECT_EQ(FileOffer::replyRecord(QStringLiteral("Bob             "), QStringLiteral("me")),
              QStringLiteral("Bob             me"));
}

TEST(FileOfferTest, AcceptedAddressTakesOnlyNumericAddresses)
{
    // A null second value means refused. Outer blanks are dropped, but host names, the short form
    // "127.1" and an address with a scope are not taken.
    const std::pair<const char*, const char*> cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"  10.1.2.3  ", "10.1.2.3"},
        {"::1", "::1"},
        {"", nullptr},
        {"localhost", nullptr},
        {"example.com", nullptr},
        {"127.1", nullptr},
        {"256.1.1.1", nullptr},
        {"1.2.3.4 extra", nullptr},
        {"fe80::1%eth0", nullptr},
    };
    for (const auto& [data, want] : cases) {
        const auto got = FileOffer::acceptedAddress(QString::fromLatin1(data));
        if (want) {
            // Stops here if nothing came back, because the next line dereferences the result.
            ASSERT_TRUE(got) << data;
            EXPECT_EQ(*got, QLatin1String(want)) << data;
        } else {
            EXPECT_FALSE(got) << data;
        }
    }
}

TEST(FileOfferTest, OfferedNamesAreReducedToABareName)
{
    // Both kinds of slash separate folders, and control characters are dropped. What leaves no
    // usable name, such as "dir/" or "dir/..", becomes "received file". The literal with \x01 is
    // split because the c after it would otherwise be read as a hex digit.
    const std::pair<QString, const char*> cases[] = {
        {QStringLiteral("../../x/.bashrc"), ".bashrc"},
        {QStringLiteral("C:\\Windows\\system.ini"), "system.ini"},
        {QStringLiteral("/etc/passwd"), "passwd"},
        {QStringLiteral("plain name.txt"), "plain name.txt"},
        {QStringLiteral("a\tb\x01" "c.txt"), "abc.txt"},
        {QStringLiteral(""), "received file"},
        {QStringLiteral("."), "received file"},
        {QStringLiteral("dir/.."), "received file"},
        {QStringLiteral("dir/"), "received file"},
    };
    for (const auto& [offered, want] : cases)
        EXPECT_EQ(FileOffer::bareFileName(offered), QLatin1String(want)) << offered.toStdString();
}
