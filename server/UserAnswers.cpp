// The server's user answers: who logs on and off, which users are logged on (for the
// buddy lists), and the "COMMAND" words that report on users.

#include "ChatServer.h"
#include "connection/DatagramFrame.h"

#include <algorithm>
#include <vector>

namespace {

// Answers requests about users and tells the others when somebody comes or goes. Request words
// lead through routes_ to a handler, and the first word of a "COMMAND" request leads through
// commands_ to a report method; addUserRoutes has to fill both tables before these can be reached.
// The methods read the shared users_ and channels_ maps without changing them and answer through
// send, with the name below as sender. Reports of separate lines go through respond, while the
// buddy and user lists are packed into one text that is cut at the datagram's limit.
const QString Server = QStringLiteral("SERVER");

// The "INFO" record: real name 20, phones 15 and 15, additional information 20, host 20.
struct InfoFields
{
    QString realName, phone1, phone2, additional, host;
};

// Cuts by fixed position, 90 characters in all. QString::mid past the end gives an empty string,
// so a short record needs no check: 25 characters yield a real name, a phone1 of five characters
// and three empty fields.
InfoFields infoFields(const QString& info)
{
    return {info.mid(0, 20).trimmed(), info.mid(20, 15).trimmed(), info.mid(35, 15).trimmed(),
            info.mid(50, 20).trimmed(), info.mid(70, 20).trimmed()};
}

// Report fields end at "^": one inside would shift every later field.
QString reportField(const QString& text)
{
    // Trims after replacing, so "^Ann^" comes out as "Ann" and not with blanks around it.
    return QString(text).replace('^', ' ').trimmed();
}

QString addressText(const QHostAddress& address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4).toString() : address.toString();
}

// Pads the label to 12 characters so that values line up: "Host:" gets seven blanks, "Real name:"
// two. A longer label would not be cut, but would push its value to the right.
QString labelled(const char* label, const QString& value)
{
    return QString::fromLatin1(label).leftJustified(12) + value;
}

} // namespace

void ChatServer::addUserRoutes()
{
    routes_.insert(QStringLiteral("GETBUDDIES"), {&ChatServer::onGetBuddies, true, 1});
    routes_.insert(QStringLiteral("COMMAND"), {&ChatServer::onCommand, true, 1});
    // Keys must be in upper case, because onCommand raises the typed word before looking it up.
    commands_.insert(QStringLiteral("WHOIS"), &ChatServer::commandWhois);
    commands_.insert(QStringLiteral("PHONE"), &ChatServer::commandPhone);
    commands_.insert(QStringLiteral("USERS"), &ChatServer::commandUsers);
}

void ChatServer::announceSignOn(const User& user)
{
    // Tab 1 decides the channel that is announced; if it matches no channel, "Public" is sent
    // instead.
    const auto channel = channels_.find(user.tabs[1]);
    const QString data = DatagramFrame::nameCell(user.nick) +
                         (channel == channels_.end() ? QStringLiteral("Public") : channel->second.name);
    for (const auto& [key, other] : users_)
        if (key != user.key) send(other, Server, QStringLiteral("SIGNON"), data);
}

// Goes to whoever is still in users_, so the leaving user is told too unless the caller has
// removed the entry first. Taking the nickname instead of a User lets it work after that removal.
void ChatServer::announceSignOff(const QString& nick)
{
    const QString data = DatagramFrame::nameCell(nick);
    for (const auto& [key, other] : users_)
        send(other, Server, QStringLiteral("SIGNOFF"), data);
}

// Every logged-on user's nickname between bars, as in "|Ann|Bob|".
void ChatServer::onGetBuddies(Request& r)
{
    QString names = QStringLiteral("|");
    for (const auto& [key, user] : users_) {
        const QString entry = user.nick + '|';
        // Stops before a name that would not fit, so no nickname is cut in half and the text still
        // ends in a bar. Users after that one are left out, even if a shorter name would fit.
        if (names.size() + entry.size() > DatagramFrame::MaxDataLength) break;
        names += entry;
    }
    send(*r.user, Server, QStringLiteral("BUDDYLIST"), names);
}

void ChatServer::onCommand(Request& r)
{
    if (onOperatorCommand(r)) return; // an operator's "<key> True/False" for the panel
    const QString text = r.data.trimmed();
    const qsizetype blank = text.indexOf(' ');
    // Because the text is trimmed first, " whois  Ann Lee " gives the word "WHOIS" and the
    // argument "Ann Lee".
    const QString word = (blank < 0 ? text : text.left(blank)).toUpper();
    const QString argument = blank < 0 ? QString() : text.mid(blank + 1).trimmed();
    const auto command = commands_.constFind(word);
    if (command == commands_.constEnd()) {
        send(*r.user, Server, QStringLiteral("MESSAGE"), QStringLiteral("Unknown command: ") + word);
        return;
    }
    (this->*(*command))(r, argument);
}

void ChatServer::respond(const User& to, const QStringList& lines)
{
    for (const QString& line : lines)
        send(to, Server, QStringLiteral("RESPONSE"), line);
}

void ChatServer::commandWhois(Request& r, const QString& argument)
{
    // The search uses at most NameWidth characters, while the reply below repeats the argument in
    // full.
    const User* who = findByNick(argument.left(DatagramFrame::NameWidth));
    if (!who) {
        respond(*r.user, {argument + QStringLiteral(" is not logged on.")});
        return;
    }
    QStringList channels;
    // Tabs count from 1. A tab without a known channel is skipped, and two tabs on one channel
    // name it once.
    for (int t = 1; t <= Tabs; ++t) {
        const auto it = channels_.find(who->tabs[t]);
        if (it != channels_.end() && !channels.contains(it->second.name)) channels << it->second.name;
    }
    const InfoFields info = infoFields(who->info);
    respond(*r.user,
            {labelled("Nickname:", who->nick), labelled("Real name:", info.realName),
             labelled("Channels:", channels.join(QStringLiteral(", "))), labelled("About:", info.additional),
             labelled("Host:", info.host), labelled("Version:", who->version)});
}

void ChatServer::commandPhone(Request& r, const QString& argument)
{
    const User* who = findByNick(argument.left(DatagramFrame::NameWidth));
    if (!who) {
        respond(*r.user, {argument + QStringLiteral(" is not logged on.")});
        return;
    }
    const InfoFields info = infoFields(who->info);
    // Without this check, a user with neither number would be answered with a bare nickname line.
    if (info.phone1.isEmpty() && info.phone2.isEmpty()) {
        respond(*r.user, {who->nick + QStringLiteral(" has given no phone number.")});
        return;
    }
    QStringList lines{labelled("Nickname:", who->nick)};
    if (!info.phone1.isEmpty()) lines << labelled("Phone:", info.phone1);
    if (!info.phone2.isEmpty()) lines << labelled("Phone 2:", info.phone2);
    respond(*r.user, lines);
}

// Two head characters, then per user five "^"-ended fields: nickname, address, version,
// channel and real name; users in order of their nicknames.
void ChatServer::commandUsers(Request& r, const QString&)
{
    // Holds pointers to the entries in users_, not copies, so users_ must not change until the
    // report is built.
    std::vector<const User*> sorted;
    for (const auto& [key, user] : users_)
        sorted.push_back(&user);
    std::sort(sorted.begin(), sorted.end(),
              [](const User* a, const User* b) { return a->nick.compare(b->nick, Qt::CaseInsensitive) < 0; });
    QString report = QStringLiteral("  ");
    for (const User* user : sorted) {
        const auto channel = channels_.find(user->tabs[1]);
        const QString row = reportField(user->nick) + '^' + addressText(user->address) + '^' +
                            reportField(user->version) + '^' +
                            reportField(channel == channels_.end() ? QString() : channel->second.name) + '^' +
                            reportField(infoFields(user->info).realName) + '^';
        // Adds whole rows or nothing, so the reader gets complete groups of five; what is cut off
        // is the end of the sorted list.
        if (report.size() + row.size() > DatagramFrame::MaxDataLength) break;
        report += row;
    }
    send(*r.user, Server, QStringLiteral("R_USERLIST"), report);
}
