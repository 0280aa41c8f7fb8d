#include "platform/SourceAddress.h"

#include <QUdpSocket>

namespace SourceAddress {

QHostAddress towards(const QHostAddress& target, quint16 port, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return QHostAddress();
    };
    if (target.isNull()) return fail(QStringLiteral("No address to find a route to"));
    QUdpSocket probe;
    probe.connectToHost(target, port);
    if (!probe.waitForConnected(1000)) return fail(probe.errorString());
    const QHostAddress local = probe.localAddress();
    if (local.isNull()) return fail(QStringLiteral("No local address towards %1").arg(target.toString()));
    // An IPv4 target answered through an IPv6 socket shows as mapped: give the plain form.
    bool ok = false;
    const quint32 v4 = local.toIPv4Address(&ok);
    return ok ? QHostAddress(v4) : local;
}

} // namespace SourceAddress
