/*
 * Checks Ansi's mapping between bytes and characters in both directions, including characters that
 * have no byte.
 */
#include "platform/Ansi.h"

#include <gtest/gtest.h>

TEST(Ansi, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = Ansi::decode(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(Ansi::encode(text), all);
}

TEST(Ansi, WindowsCodePageAndTheFiveUnassignedBytes)
{
    EXPECT_EQ(Ansi::decodeByte(0x80), QChar(0x20AC));
    EXPECT_EQ(Ansi::decodeByte(0x92), QChar(0x2019));
    EXPECT_EQ(Ansi::decodeByte(0xE9), QChar(0x00E9));
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(Ansi::decodeByte(b).unicode(), b);
    EXPECT_EQ(Ansi::encode(QString::fromUtf8("\xE2\x82\xAC")), QByteArray("\x80"));
}

TEST(Ansi, CharactersWithoutAByteBecomeOneQuestionMarkEach)
{
    EXPECT_EQ(Ansi::encode(QString(QChar(0x0101))), QByteArray("?"));
    // U+0080 has no byte, since 0x80 stands for U+20AC.
    EXPECT_EQ(Ansi::encode(QString(QChar(0x0080))), QByteArray("?"));
    // A surrogate pair gives one mark, not two. The literal is split because the b would otherwise
    // extend the hex escape.
    EXPECT_EQ(Ansi::encode(QString::fromUtf8("a\xF0\x9F\x98\x80"
                                             "b")),
              QByteArray("a?b"));
}
