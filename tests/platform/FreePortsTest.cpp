/*
 * Checks that ten consecutive UDP ports lie within 20000 to 32000 and that each can be bound
 * without sharing.
 */
#include "support/FreePorts.h"

#include <QUdpSocket>
#include <gtest/gtest.h>

TEST(FreePorts, RunOfUdpPortsBelowTheClientsLimitIsFree)
{
    const uint16_t first = freeUdpPort(10);
    ASSERT_GE(first, 20000);
    ASSERT_LE(first + 9, 32000);
    for (int i = 0; i < 10; ++i) {
        QUdpSocket s;
        EXPECT_TRUE(s.bind(QHostAddress::AnyIPv4, first + i, QAbstractSocket::DontShareAddress)) << first + i;
    }
    EXPECT_NE(freeTcpPort(), 0);
}
