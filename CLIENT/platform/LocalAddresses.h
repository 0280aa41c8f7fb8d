#pragma once
// This machine's host name and its IPv4 addresses as the connect dialog lists them:
// the non-loopback interface addresses (a host-name lookup gives 127.0.1.1 on Debian),
// or the loopback address alone on a machine without any.

#include <QString>
#include <QStringList>
#include <optional>

namespace LocalAddresses {

struct Info
{
    bool hostNameOk = true;
    QString hostName;
    int lookupError = 0;   // non-zero: the address lookup failed with this error number
    QStringList addresses; // dotted IPv4 text, in the order the system gives them
};

Info query();

// Tests give the machine they need; nullopt: back to the real one.
void setForTest(std::optional<Info> info);

} // namespace LocalAddresses
