// The machine's addresses: the interface list that LocalIP and the connect dialog start from.

#include "platform/LocalAddresses.h"

#include <QHostAddress>
#include <gtest/gtest.h>

// On any machine, one with loopback alone included (the list is empty there).
TEST(LocalAddressesTest, TheMachinesInterfaceAddressesAreIPv4OtherThanLoopbackEachOnce)
{
    const QStringList all = LocalAddresses::interfaceIPv4();
    for (const QString& s : all) {
        const QHostAddress a(s);
        EXPECT_EQ(a.protocol(), QAbstractSocket::IPv4Protocol) << s.toStdString();
        EXPECT_FALSE(a.isLoopback()) << s.toStdString();
        EXPECT_EQ(all.count(s), 1) << s.toStdString();
    }
    EXPECT_EQ(LocalAddresses::firstIPv4(), all.value(0));
}

TEST(LocalAddressesTest, TheConnectDialogsListIsTheInterfacesOrTheLoopbackAddressAlone)
{
    const struct
    {
        QStringList interfaces;
        QString first;
        QStringList listed;
    } cases[] = {
        {{"10.1.1.5", "192.168.1.20"}, "10.1.1.5", {"10.1.1.5", "192.168.1.20"}},
        {{"192.168.1.20"}, "192.168.1.20", {"192.168.1.20"}},
        {{}, "", {"127.0.0.1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interfaces.join(',').toStdString());
        LocalAddresses::setInterfacesForTest(c.interfaces);
        EXPECT_EQ(LocalAddresses::firstIPv4(), c.first);
        const LocalAddresses::Info info = LocalAddresses::query();
        EXPECT_EQ(info.addresses, c.listed);
        EXPECT_EQ(info.lookupError, 0);
    }
}
