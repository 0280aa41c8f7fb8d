#pragma once
// The local address the kernel picks as source towards a host and port: a throwaway UDP
// socket is connected there and its local address read; it sends nothing. The chat client's
// own UDP socket stays unconnected.

#include <QHostAddress>
#include <QString>

namespace SourceAddress {

// host: a dotted address or a name (looked up). A null address when there is no route or the
// host cannot be resolved; error then tells why.
QHostAddress towards(const QString& host, quint16 port, QString* error = nullptr);

} // namespace SourceAddress
