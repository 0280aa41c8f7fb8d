// The records the client sends about itself, and the password mask of the traffic log.

#include "connection/LoginRecords.h"

#include <gtest/gtest.h>

using namespace LoginRecords;

// The fixed fields are 4 for the version, 15 for the address, 5 for the port and 16 for the
// channel cell, together 40. The password follows with no separator, so its place is known by
// position alone.
TEST(LoginRecords, ConnectRecordIsFortyCharactersBeforeThePassword)
{
    const QString login = QStringLiteral("Public          "); // the start channel's cell, no password
    const QString record = connectRecord("5.01", "192.168.1.20", 3201, login);
    EXPECT_EQ(record, QStringLiteral("5.01192.168.1.20   3201 Public          "));
    EXPECT_EQ(record.size(), 40);
    EXPECT_EQ(connectRecord("5.01", "10.0.0.1", 3201, login + "pw"),
              QStringLiteral("5.0110.0.0.1       3201 Public          pw"));
}

TEST(LoginRecords, ConnectRecordFieldsAreFittedToTheirWidths)
{
    // With an empty login part the record is just its head: 4 + 15 + 5 = 24 characters.
    struct Case
    {
        QString version, ip;
        int port;
        QString expectedHead; // the first 24 characters
    } cases[] = {
        {"5.1", "1.2.3.4", 80, " 5.11.2.3.4        80   "},              // short version right-aligned
        {"15.01", "1.2.3.4", 3201, "5.011.2.3.4        3201 "},          // long one keeps its last four
        {"5.01", "255.255.255.255x", 32000, "5.01255.255.255.25532000"}, // address cut to 15
    };
    for (const Case& c : cases)
        EXPECT_EQ(connectRecord(c.version, c.ip, c.port, {}), c.expectedHead) << c.version.toStdString();
}

TEST(LoginRecords, InfoRecordIsNinetyCharactersOfFittedFields)
{
    const QString r = infoRecord("Jane Q. Public", "555-1234", "", "A much longer note than twenty", "host");
    ASSERT_EQ(r.size(), 90);
    EXPECT_EQ(r.mid(0, 20), QStringLiteral("Jane Q. Public      "));
    EXPECT_EQ(r.mid(20, 15), QStringLiteral("555-1234       "));
    // An empty field is still filled with blanks; otherwise the fields after it would leave their
    // offsets 50 and 70.
    EXPECT_EQ(r.mid(35, 15), QString(15, ' '));
    EXPECT_EQ(r.mid(50, 20), QStringLiteral("A much longer note t"));
    EXPECT_EQ(r.mid(70, 20), QStringLiteral("host                "));
}

// Masking goes by position: everything after character 40 of a "CONNECT" record or after the
// 16-character cell of a "CREATE" word. Even the word "NONE" is masked, while "CREATE7" and lower
// case do not count as "CREATE" words.
TEST(LoginRecords, PasswordsOfConnectAndCreateWordsAreMasked)
{
    const QString cell = QStringLiteral("Lobby           ");
    const QString login = connectRecord("5.01", "1.2.3.4", 3201, cell);
    struct Case
    {
        QString type, data, expected;
    } cases[] = {
        {"CONNECT", login + "secret", login + PasswordMask},
        {"CONNECT", login, login}, // no password: nothing to hide
        {"CREATE", cell + "secret", cell + PasswordMask},
        {"CREATE2", cell + "NONE", cell + PasswordMask},
        {"CREATE6", cell + "x", cell + PasswordMask},
        {"CREATE7", cell + "x", cell + "x"},
        {"create", cell + "x", cell + "x"},
        {"CHAT", cell + "secret", cell + "secret"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(maskedData(c.type, c.data), c.expected) << c.type.toStdString();

    // The header is 12 + 16 + 4 = 32 characters. Its length field stays 0022 (16 + 6) although the
    // mask is longer than the password.
    const QString frame = QStringLiteral("CREATE3     me              0022") + cell + "secret";
    EXPECT_EQ(maskedFrame(frame), QStringLiteral("CREATE3     me              0022") + cell + PasswordMask);
}
