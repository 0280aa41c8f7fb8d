#pragma once
// The local address the kernel picks as source towards an address and port: a throwaway UDP
// socket is connected there and its local address read; it sends nothing. The chat client's
// own UDP socket stays unconnected. No name is looked up here: callers pass an address that
// was resolved already.

#include <QHostAddress>
#include <QString>

namespace SourceAddress {

// A null address when target is null or there is no route; error then tells why.
QHostAddress towards(const QHostAddress& target, quint16 port, QString* error = nullptr);

} // namespace SourceAddress
