// The private chat relays and the operator panel. A pair is recorded only when the accepter
// answers a request that is really pending, and lines pass only inside a recorded pair: the
// client cannot tell who sent a "PRIVATE" line, so the server must keep strangers out.

#include "ChatServer.h"
#include "connection/DatagramFrame.h"

namespace {

// Runs private chats as a small state machine over two tables keyed by user key, and keeps the
// operator panel's switches and the message of the day. "REQPRIVATE" files a pending request under
// its target; the target's "BEGPRIVATE" turns it into a pair, while a refusal just uses it up.
// "PRIVATE" lines pass as long as the pair exists, which ends with "OUTPRIVATE" or with
// endPrivateChats when a user leaves. Because the tables hold keys and the datagrams hold
// nicknames, the handlers resolve the name with findByNick first.
const QString Server = QStringLiteral("SERVER");

} // namespace

void ChatServer::addPrivateRoutes()
{
    routes_.insert(QStringLiteral("REQPRIVATE"), {&ChatServer::onReqPrivate, true, 1});
    routes_.insert(QStringLiteral("BEGPRIVATE"), {&ChatServer::onBegPrivate, true, 1});
    routes_.insert(QStringLiteral("DNYPRIVATE"), {&ChatServer::onPrivateRefusal, true, 1});
    routes_.insert(QStringLiteral("CNTPRIVATE"), {&ChatServer::onPrivateRefusal, true, 1});
    routes_.insert(QStringLiteral("OUTPRIVATE"), {&ChatServer::onOutPrivate, true, 1});
    routes_.insert(QStringLiteral("PRIVATE"), {&ChatServer::onPrivateLine, true, 1});
    routes_.insert(QStringLiteral("OPERPANEL"), {&ChatServer::onOperPanel, true, 1});
    routes_.insert(QStringLiteral("GETMOTD"), {&ChatServer::onGetMotd, true, 1});
    routes_.insert(QStringLiteral("UPDATEMOTD"), {&ChatServer::onUpdateMotd, true, 1});

    // Registering the routes also sets the starting state, so a second call would undo every
    // switch changed since and the updated message. The keys are matched exactly by
    // onOperatorCommand.
    panelOptions_ = {
        {QStringLiteral("Allow new channels"), QStringLiteral("NEWCHANNELS"), true},
        {QStringLiteral("Allow private chats"), QStringLiteral("PRIVATECHATS"), true},
        {QStringLiteral("Pages & sticky messages"), QStringLiteral("PAGES"), true},
        {QStringLiteral("Log every request"), QStringLiteral("LOGREQUESTS"), false},
    };
    motd_ = QStringLiteral("Welcome to the chat server.");
}

// Puts the smaller key first so that both partners reach the same entry: pairOf("B", "A") and
// pairOf("A", "B") both give "A|B". endPrivateChats takes this form apart again.
QString ChatServer::pairOf(const QString& a, const QString& b)
{
    return a < b ? a + QLatin1Char('|') + b : b + QLatin1Char('|') + a;
}

void ChatServer::onReqPrivate(Request& r)
{
    const QString name = r.data.left(DatagramFrame::NameWidth).trimmed();
    const User* target = findByNick(name);
    if (!target) {
        send(*r.user, Server, QStringLiteral("MESSAGE"), name + QStringLiteral(" is not logged on."));
        return;
    }
    if (target->key == r.key) return;
    QStringList& pending = privateRequests_[target->key];
    // A repeated request is stored once, yet the target is told again each time.
    if (!pending.contains(r.key)) pending << r.key;
    send(*target, Server, QStringLiteral("REQPRIVATE"), DatagramFrame::nameCell(r.user->nick));
}

void ChatServer::onBegPrivate(Request& r)
{
    const User* requester = findByNick(r.data.left(DatagramFrame::NameWidth).trimmed());
    if (!requester) return;
    const auto pending = privateRequests_.find(r.key);
    // Here the sender is the accepter, so the lookup uses r.key as the target. removeAll returns
    // how many entries it removed: zero means that user never asked, and otherwise the request is
    // used up and cannot be accepted twice. The end check must come first, as it guards the
    // dereference.
    if (pending == privateRequests_.end() || !pending->removeAll(requester->key)) {
        say(QStringLiteral("%1 BEGPRIVATE ignored: no request from %2").arg(r.key, requester->nick));
        return;
    }
    privatePairs_.insert(pairOf(r.key, requester->key));
    send(*requester, Server, QStringLiteral("BEGPRIVATE"), DatagramFrame::nameCell(r.user->nick));
}

// Both refusals use up the pending request without recording a pair, so a later "BEGPRIVATE" needs
// a new "REQPRIVATE". With no pending request nothing is sent, which stops users from sending
// refusals to people who never asked.
void ChatServer::onPrivateRefusal(Request& r)
{
    const User* requester = findByNick(r.data.left(DatagramFrame::NameWidth).trimmed());
    if (!requester) return;
    const auto pending = privateRequests_.find(r.key);
    if (pending == privateRequests_.end() || !pending->removeAll(requester->key)) return;
    const QString why = r.type == QLatin1String("DNYPRIVATE")
                            ? QStringLiteral(" declined your private chat request.")
                            : QStringLiteral(" is in another private chat and will tell you when free.");
    send(*requester, Server, QStringLiteral("MESSAGE"), r.user->nick + why);
}

void ChatServer::onOutPrivate(Request& r)
{
    const User* partner = findByNick(r.data.left(DatagramFrame::NameWidth).trimmed());
    // remove is true only if the pair existed, so either partner can end the chat, but a second
    // "OUTPRIVATE" for it goes nowhere.
    if (!partner || !privatePairs_.remove(pairOf(r.key, partner->key))) return;
    send(*partner, Server, QStringLiteral("OUTPRIVATE"), DatagramFrame::nameCell(r.user->nick));
}

void ChatServer::onPrivateLine(Request& r)
{
    const User* partner = findByNick(r.data.left(DatagramFrame::NameWidth).trimmed());
    if (!partner || !privatePairs_.contains(pairOf(r.key, partner->key))) {
        say(QStringLiteral("%1 PRIVATE ignored: no private chat with that user").arg(r.key));
        return;
    }
    // The first cell named the partner and is cut off; only the text after it is passed on, under
    // the name SERVER.
    send(*partner, Server, QStringLiteral("PRIVATE"), r.data.mid(DatagramFrame::NameWidth));
}

// Clears the key in both roles, first as a target of requests and then as a requester in other
// users' lists, before it ends the agreed chats.
void ChatServer::endPrivateChats(const QString& key)
{
    privateRequests_.remove(key);
    for (QStringList& requesters : privateRequests_)
        requesters.removeAll(key);
    // The separator belongs to both patterns so that a key cannot match a longer one: "x:40|" does
    // not fit "x:400|y:50". For key "B" the entry "A|B" matches the suffix and leaves "A" as the
    // partner.
    const QString prefix = key + QLatin1Char('|');
    const QString suffix = QLatin1Char('|') + key;
    for (auto it = privatePairs_.begin(); it != privatePairs_.end();) {
        QString other;
        if (it->startsWith(prefix))
            other = it->mid(prefix.size());
        else if (it->endsWith(suffix))
            other = it->left(it->size() - suffix.size());
        if (other.isEmpty()) {
            ++it;
            continue;
        }
        // erase returns the next entry, so the loop must not advance again. other is a separate
        // string and outlives the erased entry.
        it = privatePairs_.erase(it);
        const auto partner = users_.find(other);
        // The partner may already be gone, hence the lookup. The data is empty here, whereas
        // onOutPrivate sends the name cell of the user who left.
        if (partner != users_.end()) send(partner->second, Server, QStringLiteral("OUTPRIVATE"), QString());
    }
}

void ChatServer::onOperPanel(Request& r)
{
    if (!r.user->isOperator) {
        send(*r.user, Server, QStringLiteral("MESSAGE"),
             QStringLiteral("Only operators may open the panel."));
        return;
    }
    QString list;
    // Each option becomes caption|key>state+, for example "Log every request|LOGREQUESTS>False+",
    // with the plus after the last one too. A caption or key containing one of these separators
    // would make the list ambiguous.
    for (const PanelOption& o : panelOptions_)
        list += o.caption + QLatin1Char('|') + o.key + QLatin1Char('>') +
                (o.on ? QStringLiteral("True") : QStringLiteral("False")) + QLatin1Char('+');
    send(*r.user, Server, QStringLiteral("OPERPANEL"), list);
}


bool ChatServer::onOperatorCommand(Request& r)
{
    const QStringList words = r.data.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // False means the text is no panel option, which leaves the caller free to read it as another
    // command. "PAGES False" fits; "PAGES false" or a third word does not.
    if (words.size() != 2 || (words[1] != QLatin1String("True") && words[1] != QLatin1String("False")))
        return false;
    for (PanelOption& o : panelOptions_) {
        if (o.key != words[0]) continue;
        if (!r.user->isOperator) {
            say(QStringLiteral("%1 COMMAND %2 ignored: not an operator").arg(r.key, o.key));
            // A known key is taken even from a user without operator mode: the attempt is logged
            // and the switch stays as it was.
            return true;
        }
        o.on = words[1] == QLatin1String("True");
        say(QStringLiteral("%1 set %2 %3").arg(r.user->nick, o.key, words[1]));
        return true;
    }
    return false;
}

void ChatServer::onGetMotd(Request& r)
{
    send(*r.user, Server, QStringLiteral("SHOWMOTD"), motd_);
}

void ChatServer::onUpdateMotd(Request& r)
{
    if (!r.user->isOperator) {
        say(QStringLiteral("%1 UPDATEMOTD ignored: not an operator").arg(r.key));
        return;
    }
    // The data replaces the whole message untrimmed, so empty data clears it. The next "GETMOTD"
    // from any logged-on user returns the new text.
    motd_ = r.data;
    say(QStringLiteral("%1 updated the message of the day").arg(r.user->nick));
}
