// The server's part in a file offer: the offer relayed to its target, and the target's answers
// relayed to the offerer named in their first 16 characters.

#include "ChatServer.h"
#include "connection/DatagramFrame.h"

namespace {

const QString Server = QStringLiteral("SERVER");

} // namespace

void ChatServer::addFileRoutes()
{
    routes_.insert(QStringLiteral("SENDFILE"), {&ChatServer::onSendFile, true, 1});
    routes_.insert(QStringLiteral("ACCEPTFILE"), {&ChatServer::onFileAnswer, true, 1});
    routes_.insert(QStringLiteral("DENYFILE"), {&ChatServer::onFileAnswer, true, 1});
}

// "FILESEND" to the target: the offerer's cell as name, the size and the file name as data.
void ChatServer::onSendFile(Request& r)
{
    const QString target = r.data.left(DatagramFrame::NameWidth).trimmed();
    const User* to = findByNick(target);
    if (!to) {
        send(*r.user, Server, QStringLiteral("MESSAGE"), target + QStringLiteral(" is not logged on."));
        return;
    }
    send(*to, QStringLiteral("FILESEND"), DatagramFrame::nameCell(r.user->nick),
         r.data.mid(DatagramFrame::NameWidth));
}

// "ACCEPTFILE" carries the receiver's address as the server sees it; "DENYFILE" the decliner's
// name, the rest of the record.
void ChatServer::onFileAnswer(Request& r)
{
    const QString offerer = r.data.left(DatagramFrame::NameWidth).trimmed();
    const User* to = findByNick(offerer);
    if (!to) return;
    if (r.type == QLatin1String("ACCEPTFILE")) {
        bool ok = false;
        const quint32 v4 = r.address.toIPv4Address(&ok);
        send(*to, Server, QStringLiteral("ACCEPTFILE"), ok ? QHostAddress(v4).toString() : r.address.toString());
    } else {
        send(*to, Server, QStringLiteral("DENYFILE"), r.data.mid(DatagramFrame::NameWidth));
    }
}
