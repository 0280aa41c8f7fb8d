// The server's messaging answers: the lists of users and channels that the messaging windows
// tick their targets in, and the broadcast to the members of chosen channels.

#include "ChatServer.h"
#include "connection/DatagramFrame.h"

#include <QSet>

namespace {

const QString Server = QStringLiteral("SERVER");
constexpr int BlockLengthWidth = 4;

} // namespace

void ChatServer::addMessagingRoutes()
{
    routes_.insert(QStringLiteral("GETUSERS"), {&ChatServer::onGetUsers, true, 1});
    routes_.insert(QStringLiteral("GETCHANNELS"), {&ChatServer::onGetChannels, true, 1});
    routes_.insert(QStringLiteral("BROADCHANNEL"), {&ChatServer::onBroadChannel, true, 1});
}

// Every logged-on user's name cell.
void ChatServer::onGetUsers(Request& r)
{
    QString cells;
    for (const auto& [key, user] : users_) {
        if (cells.size() + DatagramFrame::NameWidth > DatagramFrame::MaxDataLength) break;
        cells += DatagramFrame::nameCell(user.nick);
    }
    send(*r.user, Server, QStringLiteral("USERLIST"), cells);
}

// Every channel's name cell.
void ChatServer::onGetChannels(Request& r)
{
    QString cells;
    for (const auto& [key, channel] : channels_) {
        if (cells.size() + DatagramFrame::NameWidth > DatagramFrame::MaxDataLength) break;
        cells += DatagramFrame::nameCell(channel.name);
    }
    send(*r.user, Server, QStringLiteral("CHANNELLIST"), cells);
}

// The block length (4 digits), the channels' name cells, then the text. Each member of the listed
// channels gets the text once as "BROAD" from the sender, however many of them it is in.
void ChatServer::onBroadChannel(Request& r)
{
    const QString lengthField = r.data.left(BlockLengthWidth);
    bool ok = lengthField.size() == BlockLengthWidth;
    for (const QChar c : lengthField)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!ok) return;
    const int blockLength = lengthField.toInt();
    const QString block = r.data.mid(BlockLengthWidth, blockLength);
    const QString text = r.data.mid(BlockLengthWidth + blockLength);
    const QString sender = DatagramFrame::nameCell(r.user->nick);
    QSet<QString> told;
    for (qsizetype at = 0; at < block.size(); at += DatagramFrame::NameWidth) {
        const auto it = channels_.find(channelKey(block.mid(at, DatagramFrame::NameWidth)));
        if (it == channels_.end()) continue;
        for (const QString& memberKey : it->second.members) {
            if (told.contains(memberKey)) continue;
            told.insert(memberKey);
            send(users_.at(memberKey), QStringLiteral("BROAD"), sender, text);
        }
    }
}
