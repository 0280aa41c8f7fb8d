// The local address the kernel sends from towards an address: on loopback alone, 127.0.0.1
// towards every 127.0.0.x, so that aiming beside it tells the source from the target.

#include "platform/SourceAddress.h"

#include <gtest/gtest.h>

TEST(SourceAddressTest, IsTheKernelsSourceNotTheTarget)
{
    const QHostAddress loopback(QHostAddress::LocalHost);
    for (const char* target : {"127.0.0.2", "127.0.0.1", "127.1.2.3"}) {
        QString error;
        const QHostAddress source =
            SourceAddress::towards(QHostAddress(QString::fromLatin1(target)), 3200, &error);
        EXPECT_EQ(source, loopback) << target << ": " << source.toString().toStdString();
        EXPECT_EQ(source.protocol(), QAbstractSocket::IPv4Protocol) << target;
        EXPECT_TRUE(error.isEmpty()) << target << ": " << error.toStdString();
    }
}

TEST(SourceAddressTest, NoTargetIsNoSourceAndSaysWhy)
{
    QString error;
    EXPECT_TRUE(SourceAddress::towards(QHostAddress(), 3200, &error).isNull());
    EXPECT_FALSE(error.isEmpty());
}
