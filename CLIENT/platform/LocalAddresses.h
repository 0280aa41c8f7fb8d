#pragma once
// This machine's IPv4 addresses: the interface addresses that LocalIP starts from, and the
// host name and list that the connect dialog shows (the non-loopback interface addresses, as a
// host-name lookup gives 127.0.1.1 on Debian, or the loopback address alone on a machine
// without any).

#include <QString>
#include <QStringList>
#include <optional>

namespace LocalAddresses {

// The non-loopback IPv4 addresses of the interfaces that are up, dotted, each once, in the
// order the system gives them; empty on a machine whose only network is loopback.
QStringList interfaceIPv4();
// The first of them, or empty: LocalIP at start-up.
QString firstIPv4();

struct Info
{
    bool hostNameOk = true;
    QString hostName;
    int lookupError = 0;   // non-zero: the address lookup failed with this error number
    QStringList addresses; // dotted IPv4 text, in the order the system gives them
};

Info query();

// Tests give the interface addresses they need; nullopt: back to the machine's own.
void setInterfacesForTest(std::optional<QStringList> addresses);
// Tests give the whole answer of query() they need; nullopt: back to the real one.
void setForTest(std::optional<Info> info);

} // namespace LocalAddresses
