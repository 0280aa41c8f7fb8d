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

QStringList interfaceAddresses()
{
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

} // namespace

Info query()
{
    if (testInfo()) return *testInfo();
    Info info;
    info.hostName = QHostInfo::localHostName();
    info.hostNameOk = !info.hostName.isEmpty();
    info.addresses = interfaceAddresses();
    // Without a network the name still resolves to this machine: the loopback address.
    if (info.addresses.isEmpty()) info.addresses << QHostAddress(QHostAddress::LocalHost).toString();
    return info;
}

void setForTest(std::optional<Info> info)
{
    testInfo() = std::move(info);
}

} // namespace LocalAddresses
