/*
 * Reads the host name and IPv4 addresses afresh from Qt on each call and caches neither. Two
 * function-local statics hold the tests' overrides: one replaces the interface list, the other the
 * whole answer of query().
 */
#include "platform/LocalAddresses.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

namespace LocalAddresses {
namespace {

std::optional<Info>& testInfo()
{
    static std::optional<Info> info;
    return info;
}

std::optional<QStringList>& testInterfaces()
{
    static std::optional<QStringList> addresses;
    return addresses;
}

} // namespace

QStringList interfaceIPv4()
{
    // An override is returned as given, without the filtering and the removal of duplicates below.
    if (testInterfaces()) return *testInterfaces();
    QStringList out;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& nic : interfaces) {
        const auto flags = nic.flags();
        if (!(flags & QNetworkInterface::IsUp) || (flags & QNetworkInterface::IsLoopBack)) continue;
        for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip.isLoopback()) continue;
            const QString text = ip.toString();
            if (!out.contains(text)) out << text;
        }
    }
    return out;
}

QString firstIPv4()
{
    // value(0) turns an empty list into an empty string, where first() would need an element.
    return interfaceIPv4().value(0);
}

Info query()
{
    // This override wins over the interface one, which still reaches the answer through
    // interfaceIPv4() when set alone.
    if (testInfo()) return *testInfo();
    Info info;
    info.hostName = QHostInfo::localHostName();
    info.hostNameOk = !info.hostName.isEmpty();
    info.addresses = interfaceIPv4();
    // Without a network the name still resolves to this machine: the loopback address.
    if (info.addresses.isEmpty()) info.addresses << QHostAddress(QHostAddress::LocalHost).toString();
    return info;
}

void setInterfacesForTest(std::optional<QStringList> addresses)
{
    testInterfaces() = std::move(addresses);
}

void setForTest(std::optional<Info> info)
{
    testInfo() = std::move(info);
}

} // namespace LocalAddresses
