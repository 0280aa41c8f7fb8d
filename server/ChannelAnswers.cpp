// The server's channel answers: the channel list, a channel's topic and message
// board, and locking a channel against newcomers.

#include "ChatServer.h"
#include "connection/DatagramFrame.h"

#include <QSet>

namespace {

const QString Server = QStringLiteral("SERVER");
constexpr int TopicWidth = 80;
constexpr int BoardTimeWidth = 10;

// List fields end at "|": one inside would shift every later record.
QString listField(const QString& text)
{
    return QString(text).replace('|', ' ').trimmed();
}

} // namespace

void ChatServer::addChannelRoutes()
{
    routes_.insert(QStringLiteral("LIST"), {&ChatServer::onList, true, 1});
    routes_.insert(QStringLiteral("GETTOPIC"), {&ChatServer::onGetTopic, true, 1});
    routes_.insert(QStringLiteral("SETTOPIC"), {&ChatServer::onSetTopic, true, 1});
    routes_.insert(QStringLiteral("GETBOARD"), {&ChatServer::onGetBoard, true, 1});
    routes_.insert(QStringLiteral("BOARD"), {&ChatServer::onBoard, true, 1});
    routes_.insert(QStringLiteral("SILENTBOARD"), {&ChatServer::onBoard, true, 1});
    routes_.insert(QStringLiteral("LOCK"), {&ChatServer::onLock, true, 1});
    routes_.insert(QStringLiteral("UNLOCK"), {&ChatServer::onLock, true, 1});
}

bool ChatServer::isMember(const User& user, const QString& key) const
{
    const auto it = channels_.find(key);
    return it != channels_.end() && it->second.members.contains(user.key);
}

void ChatServer::notifyMembers(const QString& key, const QString& text)
{
    const auto it = channels_.find(key);
    if (it == channels_.end()) return;
    for (const QString& memberKey : it->second.members)
        send(users_.at(memberKey), Server, QStringLiteral("MESSAGE"), text);
}

// Name, password flag, lock flag and topic of every channel, each field ended by "|".
void ChatServer::onList(Request& r)
{
    QString records;
    for (const auto& [key, channel] : channels_) {
        const QString record = listField(channel.name) + '|' + (channel.password.isEmpty() ? 'N' : 'Y') +
                               '|' + (channel.locked ? 'Y' : 'N') + '|' + listField(channel.topic) + '|';
        if (records.size() + record.size() > DatagramFrame::MaxDataLength) break;
        records += record;
    }
    send(*r.user, Server, QStringLiteral("LIST"), records);
}

void ChatServer::onGetTopic(Request& r)
{
    const auto it = channels_.find(channelKey(r.data));
    send(*r.user, Server, QStringLiteral("TOPIC"), it == channels_.end() ? QString() : it->second.topic);
}

// "NAME|topic": only a member sets the topic of a channel.
void ChatServer::onSetTopic(Request& r)
{
    const qsizetype bar = r.data.indexOf('|');
    if (bar < 0) return;
    const QString key = channelKey(r.data.left(bar));
    if (!isMember(*r.user, key)) {
        send(*r.user, Server, QStringLiteral("MESSAGE"), QStringLiteral("You are not in that channel."));
        return;
    }
    Channel& channel = channels_.at(key);
    channel.topic = r.data.mid(bar + 1).left(TopicWidth);
    notifyMembers(key, r.user->nick + QStringLiteral(" set the topic of ") + channel.name +
                           QStringLiteral(": ") + channel.topic);
}

// The entries of the channel's members, one line each: name cell, then the entry.
void ChatServer::onGetBoard(Request& r)
{
    QString board;
    const auto it = channels_.find(channelKey(r.data));
    if (it != channels_.end()) {
        for (const QString& memberKey : it->second.members) {
            const User& m = users_.at(memberKey);
            if (m.board.isEmpty()) continue;
            const QString line = DatagramFrame::nameCell(m.nick) + m.board + QStringLiteral("\r\n");
            if (board.size() + line.size() > DatagramFrame::MaxDataLength) break;
            board += line;
        }
    }
    send(*r.user, Server, QStringLiteral("MSGBOARD"), board);
}

// Kept for "GETBOARD"; "BOARD" also tells every member of the user's channels, once each
// however many channels they share. A board with no text (cleared, or only blanks) is news to
// no one.
void ChatServer::onBoard(Request& r)
{
    r.user->board = r.data;
    if (r.type != QLatin1String("BOARD")) return;
    const QString text = r.data.mid(BoardTimeWidth).trimmed();
    if (text.isEmpty()) return;
    const QString notice = r.user->nick + QStringLiteral(" has a new message: ") + text;
    QSet<QString> told;
    for (int t = 1; t <= Tabs; ++t) {
        const auto it = channels_.find(r.user->tabs[t]);
        if (r.user->tabs[t].isEmpty() || it == channels_.end()) continue;
        for (const QString& memberKey : it->second.members) {
            if (told.contains(memberKey)) continue;
            told.insert(memberKey);
            send(users_.at(memberKey), Server, QStringLiteral("MESSAGE"), notice);
        }
    }
}

// A member locks or unlocks the channel; every member hears the new state. The lobby stays open.
void ChatServer::onLock(Request& r)
{
    const QString key = channelKey(r.data);
    const bool lock = r.type == QLatin1String("LOCK");
    if (!isMember(*r.user, key) || key == channelKey(QStringLiteral("Public"))) {
        send(*r.user, Server, QStringLiteral("MESSAGE"),
             lock ? QStringLiteral("You cannot lock that channel.")
                  : QStringLiteral("You cannot unlock that channel."));
        return;
    }
    Channel& channel = channels_.at(key);
    channel.locked = lock;
    for (const QString& memberKey : channel.members)
        send(users_.at(memberKey), Server, lock ? QStringLiteral("LOCKED") : QStringLiteral("UNLOCKED"),
             channel.name);
}
