/*
 * Runs the chat over one UDP socket: a datagram is decoded, logged, matched to a route by its type
 * word and handed to a handler, which answers with datagrams of its own. A user is known by source
 * address and port, the key of users_. Channels store those keys, and each tab of a user stores a
 * channel key, so join, leave and removeUser must keep tabs, members and users_ in step. Nothing
 * can arrive until start has bound the socket.
 */
#include "ChatServer.h"

#include "connection/DatagramFrame.h"
#include "platform/Ansi.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QVariant>
#include <cstdio>

namespace {

const QString Server = QStringLiteral("SERVER");
const QString PublicChannel = QStringLiteral("Public");
const QVariant ReceiveBufferBytes(4 * 1024 * 1024);
// Counted before escaping: printable turns one character into up to four, so 300 can fill 1200
// columns.
constexpr int ShownDataChars = 300;

// Connect record: version 4, address 15, port 5, start channel cell 16, then the password.
constexpr int ConnectVersionWidth = 4;
// The fields before the channel take 4 + 15 + 5 = 24 places, and its cell ends at 24 + 16 = 40.
constexpr int ConnectChannelAt = 24;
constexpr int ConnectPasswordAt = 40;

// An empty password and "NONE" both mean the channel has none.
QString normalPassword(const QString& given)
{
    // Only upper-case "NONE" counts. join stores and compares passwords in this form, so blanks
    // around one make no difference there.
    const QString p = given.trimmed();
    return p == QLatin1String("NONE") ? QString() : p;
}

// Fields of the channel user rows end at "|": one inside a field would shift the columns.
QString rowField(const QString& text)
{
    return QString(text).replace('|', ' ').trimmed();
}

// Printable ASCII as it is, every other byte as \xNN, so a line never breaks or garbles a terminal.
QString printable(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // The backslash is escaped too, as \x5c, so that typed text such as "\x41" cannot pass for
        // an escaped byte; a line feed becomes \x0a.
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7f && u != '\\')
            out += c;
        else
            out += QStringLiteral("\\x%1").arg(uchar(Ansi::encodeChar(c)), 2, 16, QLatin1Char('0'));
    }
    return out;
}

} // namespace

// The socket is a child of this object, which deletes it. Routes and connections are in place
// before start lets anything in.
ChatServer::ChatServer(const Options& options, QObject* parent)
    : QObject(parent), options_(options), socket_(new QUdpSocket(this))
{
    addRoutes();
    connect(socket_, &QUdpSocket::readyRead, this, &ChatServer::readPending);
    connect(&pingTimer_, &QTimer::timeout, this, &ChatServer::pingTick);
}

ChatServer::~ChatServer() = default;

// An entry holds the handler, whether the sender must be connected, and the tab handed on in
// Request::tab. Inserting a word twice replaces the first entry. The loop gives "CHAT" for tab 1,
// "CHAT2" for tab 2 and so on.
void ChatServer::addRoutes()
{
    routes_.insert(QStringLiteral("CONNECT"), {&ChatServer::onConnect, false, 1});
    routes_.insert(QStringLiteral("INFO"), {&ChatServer::onInfo, true, 1});
    routes_.insert(QStringLiteral("PING"), {&ChatServer::onPing, true, 1});
    routes_.insert(QStringLiteral("PONG"), {&ChatServer::onPong, true, 1});
    routes_.insert(QStringLiteral("REFRESH"), {&ChatServer::onRefresh, true, 1});
    routes_.insert(QStringLiteral("WHISPER"), {&ChatServer::onRelayToNamed, true, 1});
    routes_.insert(QStringLiteral("STICKY1"), {&ChatServer::onRelayToNamed, true, 1});
    routes_.insert(QStringLiteral("STICKY2"), {&ChatServer::onRelayToNamed, true, 1});
    routes_.insert(QStringLiteral("PAGE"), {&ChatServer::onPage, true, 1});
    routes_.insert(QStringLiteral("BROAD"), {&ChatServer::onBroad, true, 1});
    routes_.insert(QStringLiteral("LOGOFF"), {&ChatServer::onLogoff, true, 1});
    routes_.insert(QStringLiteral("GONEHOME"), {&ChatServer::onGoneHome, true, 1});
    for (int tab = 1; tab <= Tabs; ++tab) {
        routes_.insert(tabWord(QStringLiteral("CHAT"), tab), {&ChatServer::onChat, true, tab});
        routes_.insert(tabWord(QStringLiteral("CREATE"), tab), {&ChatServer::onCreate, true, tab});
    }
    addChannelRoutes();
    addOperatorRoutes();
    addMessagingRoutes();
    addAlertRoutes();
    addUserRoutes();
    addFileRoutes();
    addPrivateRoutes();
}

// On failure returns false, with the reason in error unless that is null. Binding to loopback
// keeps the server to clients on this machine. The buffer size is set after bind because Qt
// ignores socket options while no socket exists.
bool ChatServer::start(QString* error)
{
    if (!socket_->bind(QHostAddress::LocalHost, options_.port, QAbstractSocket::DontShareAddress)) {
        if (error)
            *error = QStringLiteral("cannot bind 127.0.0.1 port %1: %2")
                         .arg(options_.port)
                         .arg(socket_->errorString());
        return false;
    }
    // A burst from many clients must wait in the socket, not be lost.
    socket_->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, ReceiveBufferBytes);
    if (options_.pingIntervalMs > 0) {
        pingTimer_.setInterval(options_.pingIntervalMs);
        pingTimer_.start();
    }
    return true;
}

// Asked of the socket, not the options: with port 0 the system picks one, known only after bind.
quint16 ChatServer::port() const
{
    return socket_->localPort();
}

void ChatServer::readPending()
{
    while (socket_->hasPendingDatagrams()) {
        const QNetworkDatagram d = socket_->receiveDatagram();
        if (!d.isValid()) break;
        handleDatagram(d.data(), d.senderAddress(), quint16(d.senderPort()));
    }
}

// The datagram is logged before its handler runs, so its line precedes those the handling causes.
// Any datagram that fits a frame clears a connected sender's ping count, even when no route knows
// it. r.user points into users_, so a handler must not touch it after removeUser.
void ChatServer::handleDatagram(const QByteArray& bytes, const QHostAddress& address, quint16 port)
{
    const QString key = keyOf(address, port);
    if (bytes.size() > DatagramFrame::MaxFrameSize) {
        say(QStringLiteral("%1 dropped: %2 bytes, more than a frame can hold").arg(key).arg(bytes.size()));
        return;
    }
    const QString text = Ansi::decode(bytes);
    const DatagramFrame::TextFields f = DatagramFrame::parseText(text);

    auto userIt = users_.find(key);
    User* user = userIt == users_.end() ? nullptr : &userIt->second;
    const auto route = routes_.constFind(f.type);

    QString line = logLine(key, text, f.type);
    if (route == routes_.constEnd())
        line += QStringLiteral("  [ignored: no such request]");
    else if (route->needsLogin && !user)
        line += QStringLiteral("  [ignored: not connected]");
    say(line);

    if (user) user->silentPings = 0;
    if (route == routes_.constEnd() || (route->needsLogin && !user)) return;

    Request r;
    r.address = address;
    r.port = port;
    r.key = key;
    r.type = f.type;
    r.name = f.name;
    r.data = f.data;
    r.tab = route->tab;
    r.user = user;
    (this->*(route->handler))(r);
}

// With a limit of 3, three ticks raise a quiet user's count from 0 to 3, each sending a "PING",
// and the fourth removes them.
void ChatServer::pingTick()
{
    // Removed only after the loop, since removeUser erases from users_ while the loop would still
    // be walking it.
    QStringList silent;
    for (auto& [key, user] : users_) {
        if (user.silentPings >= options_.silentPingLimit) {
            silent << key;
            continue;
        }
        ++user.silentPings;
        send(user, Server, QStringLiteral("PING"), QString());
    }
    for (const QString& key : silent)
        removeUser(key, QStringLiteral("answered no ping"));
}

// ---- handlers ----

void ChatServer::onConnect(Request& r)
{
    const QString nick = r.name.trimmed();
    // A bar would split the name in the buddy answer's "|Ann|Bob|": refused like a name in use,
    // so that the client asks for another.
    if (nick.isEmpty() || nick.contains(QLatin1Char('|'))) {
        sendTo(r.address, r.port, Server, QStringLiteral("DUPUSER"), QString());
        return;
    }
    // Names are compared without case. The sender's own earlier name is no clash, and a refusal
    // here leaves an existing session untouched.
    if (User* other = findByNick(nick); other && other->key != r.key) {
        sendTo(r.address, r.port, Server, QStringLiteral("DUPUSER"), QString());
        return;
    }
    // A second "CONNECT" from the same source starts a new session there.
    if (r.user) {
        removeUser(r.key, QStringLiteral("connected again"));
        r.user = nullptr;
    }
    // Checked after the old session is gone: with a limit of 5 and 5 users, one who reconnects
    // counts as the fifth, not the sixth.
    if (int(users_.size()) >= options_.maxUsers) {
        sendTo(r.address, r.port, Server, QStringLiteral("FULL"), QString());
        return;
    }

    User& user = users_[r.key];
    user.key = r.key;
    user.address = r.address;
    user.port = r.port;
    user.nick = nick;
    user.version = r.data.left(ConnectVersionWidth).trimmed();
    say(QStringLiteral("%1 is %2").arg(r.key, nick));
    send(user, Server, QStringLiteral("CONNECT"), QString());
    grantModes(user);
    grantRights(user);
    announceAlertTo(user);

    QString channel = r.data.mid(ConnectChannelAt, DatagramFrame::NameWidth).trimmed();
    if (channel.isEmpty()) channel = PublicChannel;
    const QString password = r.data.mid(ConnectPasswordAt);
    // Refused by its password, the user still lands somewhere.
    if (!join(user, 1, channel, password) && channelKey(channel) != channelKey(PublicChannel))
        join(user, 1, PublicChannel, QString());
    announceSignOn(user);
}

// Operators and administrators are named on the command line; the mode follows the acceptance.
void ChatServer::grantModes(User& user)
{
    const auto named = [&](const QStringList& list) { return list.contains(user.nick, Qt::CaseInsensitive); };
    user.isOperator = named(options_.operators);
    user.isAdmin = named(options_.admins);
    if (user.isOperator) send(user, Server, QStringLiteral("OPERATOR"), QStringLiteral("TRUE"));
    if (user.isAdmin) send(user, Server, QStringLiteral("ADMIN"), QString());
}

// Every user may broadcast, page, refuse to be disturbed and post sticky messages on top. The last
// place works the other way round: its "Y" leaves the Lock button as it was, off for a user and
// on for an operator or administrator.
void ChatServer::grantRights(const User& user)
{
    send(user, QStringLiteral("STATUS"), DatagramFrame::nameCell(user.nick), QStringLiteral("YYYYY"));
}

void ChatServer::onInfo(Request& r)
{
    // Kept unparsed; onRefresh cuts the real name from places 0 to 19 and the phone from 20 to 34,
    // and a record too short gives empty fields.
    r.user->info = r.data;
}

void ChatServer::onPing(Request&) {} // needs no answer; hearing it is enough

void ChatServer::onPong(Request& r)
{
    send(*r.user, Server, QStringLiteral("PING"), QString());
}

void ChatServer::onCreate(Request& r)
{
    if (operatorMove(r)) return;
    // Anyone else's "CREATE" acts on the sender whatever the name field says.
    const QString channel = r.data.left(DatagramFrame::NameWidth).trimmed();
    if (channel.isEmpty()) return;
    join(*r.user, r.tab, channel, r.data.mid(DatagramFrame::NameWidth));
}

// Each member gets the text under their own tab number, not the sender's: a line from tab 1
// reaches someone holding the channel on tab 3 as "CHAT3". Holding it on two tabs brings two
// datagrams, and the sender, being a member, gets an echo.
void ChatServer::onChat(Request& r)
{
    const QString key = r.user->tabs[r.tab];
    const auto it = channels_.find(key);
    if (key.isEmpty() || it == channels_.end()) return;
    const QString sender = DatagramFrame::nameCell(r.user->nick);
    for (const QString& memberKey : it->second.members) {
        const User& member = users_.at(memberKey);
        for (int t = 1; t <= Tabs; ++t)
            if (member.tabs[t] == key) send(member, tabWord(QStringLiteral("CHAT"), t), sender, r.data);
    }
}

void ChatServer::onRefresh(Request& r)
{
    QString rows;
    const auto it = channels_.find(channelKey(r.data));
    if (it != channels_.end()) {
        for (const QString& memberKey : it->second.members) {
            const User& m = users_.at(memberKey);
            // INFO record: real name 20, first phone 15.
            const QString row = rowField(m.nick) + '|' + rowField(m.info.mid(0, 20)) + '|' +
                                rowField(m.info.mid(20, 15)) + '|' + rowFlags(m) + '|';
            if (rows.size() + row.size() > DatagramFrame::MaxDataLength) break;
            rows += row;
        }
    }
    send(*r.user, Server, QStringLiteral("REFRESH"), rows);
}

// The request words sharing this handler are told apart by r.type, passed on unchanged. The
// sender's name comes from the session, not from the request's name field.
void ChatServer::onRelayToNamed(Request& r)
{
    const QString target = r.data.left(DatagramFrame::NameWidth).trimmed();
    const User* to = findByNick(target);
    if (!to) {
        send(*r.user, Server, QStringLiteral("MESSAGE"), target + QStringLiteral(" is not logged on."));
        return;
    }
    send(*to, r.type, DatagramFrame::nameCell(r.user->nick), r.data.mid(DatagramFrame::NameWidth));
}

// Unlike a whisper, a page arrives in the server's name, so the sender's cell takes the place of
// the target's at the front of the data.
void ChatServer::onPage(Request& r)
{
    const QString target = r.data.left(DatagramFrame::NameWidth).trimmed();
    const User* to = findByNick(target);
    if (!to) {
        send(*r.user, Server, QStringLiteral("MESSAGE"), target + QStringLiteral(" is not logged on."));
        return;
    }
    send(*to, Server, QStringLiteral("PAGE"),
         DatagramFrame::nameCell(r.user->nick) + r.data.mid(DatagramFrame::NameWidth));
}

void ChatServer::onBroad(Request& r)
{
    const QString sender = DatagramFrame::nameCell(r.user->nick);
    for (const auto& [key, user] : users_)
        send(user, QStringLiteral("BROAD"), sender, r.data);
}

void ChatServer::onLogoff(Request& r)
{
    removeUser(r.key, QStringLiteral("logged off"));
}

// Tab 1 is left out, so this request cannot close it. The first tab found is cleared before leave,
// which does nothing while a tab still holds the key.
void ChatServer::onGoneHome(Request& r)
{
    const QString key = channelKey(r.data);
    for (int t = 2; t <= Tabs; ++t) {
        if (r.user->tabs[t] != key) continue;
        r.user->tabs[t].clear();
        leave(*r.user, key);
        return;
    }
}

// ---- channels and users ----

bool ChatServer::join(User& user, int tab, const QString& channelName, const QString& password,
                      bool byOperator)
{
    const QString name = channelName.trimmed();
    const QString key = channelKey(name);
    if (key.isEmpty()) return false;
    const QString given = normalPassword(password);
    const bool lobby = key == channelKey(PublicChannel);

    auto it = channels_.find(key);
    // The lobby and an operator's move skip both refusals. The password is asked even of someone
    // already a member through another tab, while the lock lets a member in again.
    if (it != channels_.end() && !lobby && !byOperator && !it->second.password.isEmpty() && it->second.password != given) {
        send(user, Server, QStringLiteral("PASSWORD"), QString());
        return false;
    }
    if (it != channels_.end() && !lobby && !byOperator && it->second.locked && !it->second.members.contains(user.key)) {
        send(user, Server, QStringLiteral("MESSAGE"), QStringLiteral("Channel ") + it->second.name +
                                                          QStringLiteral(" is locked."));
        send(user, Server, QStringLiteral("PASSWORD"), QString()); // the refusal the client knows
        return false;
    }
    // A channel is erased when its last member goes, so a later join creates it anew, with its own
    // password and no topic or lock.
    if (it == channels_.end()) // the first to come sets the password
        it = channels_.emplace(key, Channel{name, lobby ? QString() : given, {}, {}, false}).first;

    // Copied because the next line overwrites the tab. leave must come after that, or it would
    // find the old key still in the tab and keep the user as a member.
    const QString old = user.tabs[tab];
    user.tabs[tab] = key;
    if (!it->second.members.contains(user.key)) it->second.members << user.key;
    send(user, Server, QStringLiteral("CHANNEL"), it->second.name);
    if (!old.isEmpty() && old != key) leave(user, old);
    refreshChannel(key);
    return true;
}

// The user is gone from the channel once no tab of theirs holds it.
void ChatServer::leave(User& user, const QString& channelKeyText)
{
    // The caller clears or replaces the tab first; a key found in another tab means the user stays
    // a member.
    for (int t = 1; t <= Tabs; ++t)
        if (user.tabs[t] == channelKeyText) return;
    const auto it = channels_.find(channelKeyText);
    if (it == channels_.end()) return;
    it->second.members.removeAll(user.key);
    if (it->second.members.isEmpty())
        channels_.erase(it);
    else
        refreshChannel(channelKeyText);
}

// key is read after the User is erased, so it must not refer to that User's own key field. The
// nick and the held channels are copied out for the same reason. Each channel drops the key before
// refreshChannel runs, which looks up its members with at() and would throw on one no longer in
// users_.
void ChatServer::removeUser(const QString& key, const QString& why)
{
    const auto it = users_.find(key);
    if (it == users_.end()) return;
    say(QStringLiteral("%1 (%2) %3").arg(key, it->second.nick, why));
    QStringList held;
    for (int t = 1; t <= Tabs; ++t)
        if (!it->second.tabs[t].isEmpty() && !held.contains(it->second.tabs[t])) held << it->second.tabs[t];
    const QString nick = it->second.nick;
    users_.erase(it);
    endPrivateChats(key);
    for (const QString& ck : held) {
        const auto c = channels_.find(ck);
        if (c == channels_.end()) continue;
        c->second.members.removeAll(key);
        if (c->second.members.isEmpty())
            channels_.erase(c);
        else
            refreshChannel(ck);
    }
    announceSignOff(nick);
}

// Every member gets the channel's name cells, typed with their own tab for it.
void ChatServer::refreshChannel(const QString& key)
{
    const auto it = channels_.find(key);
    if (it == channels_.end()) return;
    QString cells;
    for (const QString& memberKey : it->second.members) {
        // Names past the datagram's limit are left out, but every member still gets the shortened
        // list.
        if (cells.size() + DatagramFrame::NameWidth > DatagramFrame::MaxDataLength) break;
        cells += DatagramFrame::nameCell(users_.at(memberKey).nick);
    }
    const QString channelCell = DatagramFrame::nameCell(it->second.name);
    for (const QString& memberKey : it->second.members) {
        const User& member = users_.at(memberKey);
        for (int t = 1; t <= Tabs; ++t)
            if (member.tabs[t] == key)
                send(member, tabWord(QStringLiteral("REFRESH"), t), channelCell, cells);
    }
}

// The pointer lasts until that user is removed. A blank name finds no one, and onConnect refuses a
// name in use, so the first match is enough.
ChatServer::User* ChatServer::findByNick(const QString& nick)
{
    const QString wanted = nick.trimmed();
    if (wanted.isEmpty()) return nullptr;
    for (auto& [key, user] : users_)
        if (user.nick.compare(wanted, Qt::CaseInsensitive) == 0) return &user;
    return nullptr;
}

// ---- output ----

void ChatServer::send(const User& user, const QString& type, const QString& name, const QString& data)
{
    sendTo(user.address, user.port, type, name, data);
}

void ChatServer::sendTo(const QHostAddress& address, quint16 port, const QString& type, const QString& name,
                        const QString& data)
{
    // A failed or short send is only logged; callers are not told and nothing is sent again.
    const QByteArray frame = Ansi::encode(DatagramFrame::buildText(type, name, data));
    if (socket_->writeDatagram(frame, address, port) != frame.size())
        say(QStringLiteral("%1 send failed: %2").arg(keyOf(address, port), socket_->errorString()));
}

void ChatServer::say(const QString& line)
{
    const QByteArray out = Ansi::encode(line) + '\n';
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fflush(stdout); // the tests and the run script read it as it comes
}

QString ChatServer::keyOf(const QHostAddress& address, quint16 port)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return (ok ? QHostAddress(v4).toString() : address.toString()) + ':' + QString::number(port);
}

// Case and outer blanks do not count: " Public " and "PUBLIC" are one channel. The name as first
// given stays in the Channel for display.
QString ChatServer::channelKey(const QString& name)
{
    return name.trimmed().toUpper();
}

QString ChatServer::tabWord(const QString& word, int tab)
{
    return tab <= 1 ? word : word + QString::number(tab);
}

// One line per datagram: source, the three header fields and the data; channel passwords masked.
QString ChatServer::logLine(const QString& source, const QString& datagram, const QString& type)
{
    const DatagramFrame::TextFields f = DatagramFrame::parseText(datagram);
    QString data = f.data;
    int keep = -1;
    if (type == QLatin1String("CONNECT"))
        keep = ConnectPasswordAt;
    else if (type == QLatin1String("CREATE") || (type.size() == 7 && type.startsWith(QLatin1String("CREATE")) &&
                                                  type[6] >= QLatin1Char('2') && type[6] <= QLatin1Char('6')))
        keep = DatagramFrame::NameWidth; // the channel's password; "CREATEALERT" holds none
    // Masked before the cut to 300, and only when something lies past the kept part, so a record
    // without a password shows no stars.
    if (keep >= 0 && data.size() > keep) data = data.left(keep) + QStringLiteral("********");
    QString shown = printable(data.left(ShownDataChars));
    if (data.size() > ShownDataChars)
        shown += QStringLiteral("...(%1 more)").arg(data.size() - ShownDataChars);
    return QStringLiteral("%1 %2|%3|%4|%5")
        .arg(source.leftJustified(21), printable(f.typeField.leftJustified(DatagramFrame::TypeWidth)),
             printable(f.name), printable(f.lengthField), shown);
}
