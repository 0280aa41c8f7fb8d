// The server's answers about a user's own state and the operators' commands: finding a
// user, the away and do-not-disturb flags, kicking, moving users between channels, and the
// voice and monitoring requests.

#include "ChatServer.h"
#include "connection/DatagramFrame.h"

namespace {

// Answers requests that look up a user, set the sender's own flags or act on somebody else. The
// handlers take the sender from r.user and find other users by nickname; a request that cannot be
// met is answered with a "MESSAGE", logged or dropped. The flags onAway stores in the User are
// what rowFlags later turns into letters. operatorMove has no route of its own: it inspects a
// request and returns whether it took it, so its caller knows whether to go on.
const QString Server = QStringLiteral("SERVER");

} // namespace

void ChatServer::addOperatorRoutes()
{
    // Every route here demands a log-in, so the handlers use r.user without a null check.
    routes_.insert(QStringLiteral("FIND"), {&ChatServer::onFind, true, 1});
    routes_.insert(QStringLiteral("AWAY"), {&ChatServer::onAway, true, 1});
    routes_.insert(QStringLiteral("DISTURB"), {&ChatServer::onAway, true, 1});
    routes_.insert(QStringLiteral("KICK"), {&ChatServer::onKick, true, 1});
    routes_.insert(QStringLiteral("VOICE"), {&ChatServer::onOperatorOnly, true, 1});
    routes_.insert(QStringLiteral("SPY"), {&ChatServer::onOperatorOnly, true, 1});
}

void ChatServer::onFind(Request& r)
{
    const QString wanted = r.data.trimmed();
    if (wanted.isEmpty()) return;
    const User* found = findByNick(wanted);
    if (!found) {
        send(*r.user, Server, QStringLiteral("MESSAGE"), wanted + QStringLiteral(" is not logged on."));
        return;
    }
    QStringList names;
    for (int t = 1; t <= Tabs; ++t) {
        const auto it = channels_.find(found->tabs[t]);
        // A tab without a channel has an empty key and adds nothing; a channel held in two tabs is
        // named once.
        if (it != channels_.end() && !names.contains(it->second.name)) names << it->second.name;
    }
    const QString where = names.isEmpty() ? QStringLiteral(" is logged on but in no channel.")
                                          : QStringLiteral(" is in channel ") +
                                                names.join(QStringLiteral(", ")) + QLatin1Char('.');
    send(*r.user, Server, QStringLiteral("MESSAGE"), found->nick + where);
}

void ChatServer::onAway(Request& r)
{
    const QString word = r.data.trimmed();
    // Only the exact words ON and OFF count; anything else leaves the flag as it was, without an
    // answer.
    if (word != QLatin1String("ON") && word != QLatin1String("OFF")) return;
    bool& flag = r.type == QLatin1String("AWAY") ? r.user->away : r.user->doNotDisturb;
    flag = word == QLatin1String("ON");
}

// Do-not-disturb first, then a flag the client does not read, then away.
QString ChatServer::rowFlags(const User& user)
{
    // A user who is only away gives "NNY"; with both flags set it is "YNY".
    return QString(user.doNotDisturb ? 'Y' : 'N') + 'N' + (user.away ? 'Y' : 'N');
}

void ChatServer::onKick(Request& r)
{
    if (!r.user->isOperator && !r.user->isAdmin) {
        send(*r.user, Server, QStringLiteral("MESSAGE"), QStringLiteral("Only operators may kick users."));
        return;
    }
    const QString name = r.data.left(DatagramFrame::NameWidth).trimmed();
    const User* target = findByNick(name);
    if (!target) {
        send(*r.user, Server, QStringLiteral("MESSAGE"), name + QStringLiteral(" is not logged on."));
        return;
    }
    // The key is copied because removeUser takes it by reference, and the target's own string may
    // vanish with the user. "KICKED" has to go out first, while target is still valid.
    const QString key = target->key;
    send(*target, Server, QStringLiteral("KICKED"), QString());
    removeUser(key, QStringLiteral("kicked by ") + r.user->nick);
}

// Administrator mode alone is not enough here, unlike in onKick.
void ChatServer::onOperatorOnly(Request& r)
{
    // Taken without an answer; from anyone else it is ignored.
    if (!r.user->isOperator) say(QStringLiteral("%1 %2 ignored: not an operator").arg(r.key, r.type));
}

bool ChatServer::operatorMove(Request& r)
{
    const QString name = r.name.trimmed();
    if (!r.user->isOperator && !r.user->isAdmin) return false;
    // An operator naming nobody or themselves, in any case, is making an ordinary "CREATE", so it
    // goes back to the caller. Past this point the request counts as taken, even when the target
    // is unknown or the channel is empty.
    if (name.isEmpty() || name.compare(r.user->nick, Qt::CaseInsensitive) == 0) return false;

    const QString channel = r.data.left(DatagramFrame::NameWidth).trimmed();
    User* target = findByNick(name);
    if (!target) {
        send(*r.user, Server, QStringLiteral("MESSAGE"), name + QStringLiteral(" is not logged on."));
        return true;
    }
    if (channel.isEmpty()) return true;
    // The user leaves the channel the operator sees them in, from whichever tab holds it there.
    const QString seenIn = r.user->tabs[r.tab];
    // Tab 1 is the fallback when the operator's tab is empty or the target is not in that channel.
    // If the operator's tab 2 and the target's tab 4 hold the same channel, the loop stops at 4
    // and the join uses tab 4.
    int tab = 1;
    for (int t = 1; t <= Tabs && !seenIn.isEmpty(); ++t)
        if (target->tabs[t] == seenIn) {
            tab = t;
            break;
        }
    say(QStringLiteral("%1 moved %2 to %3").arg(r.user->nick, target->nick, channel));
    join(*target, tab, channel, QString(), true);
    return true;
}
