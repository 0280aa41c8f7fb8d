// The server's alerts: kept in memory with their poster, numbered, listed and shown,
// changed only by their poster, by anyone when public, or by an operator, announced to
// every user while one exists and dropped when they expire.

#include "ChatServer.h"
#include "connection/DatagramFrame.h"

#include <QDateTime>

namespace {

const QString Server = QStringLiteral("SERVER");
constexpr int ExpirySweepMs = 60000;
constexpr int MaxNumber = 999;
constexpr int ListRecordWidth = 89;
constexpr int DetailFixedWidth = 120;
constexpr int SubmitFixedWidth = 76; // date 10, time 5, flag 1, title 60
constexpr int TitleWidth = 50;
constexpr int RealNameWidth = 20;
const QString IsoDate = QStringLiteral("yyyy-MM-dd");

QString padCut(const QString& text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '), true);
}

QString numberField(int number)
{
    return QString::number(number).rightJustified(3, QLatin1Char(' '));
}

// "hh:mm" with hours 0 to 24 and minutes 0 to 59, as the client sends it.
bool readTime(const QString& text, int& hours, int& minutes)
{
    if (text.size() != 5 || text[2] != QLatin1Char(':')) return false;
    bool okH = false, okM = false;
    hours = text.left(2).toInt(&okH);
    minutes = text.mid(3, 2).toInt(&okM);
    return okH && okM && hours >= 0 && hours <= 24 && minutes >= 0 && minutes <= 59;
}

QDateTime expiryOf(const QString& date, const QString& time)
{
    int hours = 0, minutes = 0;
    const QDate day = QDate::fromString(date, IsoDate);
    if (!day.isValid() || !readTime(time, hours, minutes)) return {};
    // Hour 24 is the end of the day: midnight of the next one.
    return QDateTime(day, QTime(0, 0)).addSecs(hours * 3600 + minutes * 60);
}

} // namespace

void ChatServer::addAlertRoutes()
{
    routes_.insert(QStringLiteral("CREATEALERT"), {&ChatServer::onCreateAlert, true, 1});
    routes_.insert(QStringLiteral("UPDALERT"), {&ChatServer::onUpdateAlert, true, 1});
    routes_.insert(QStringLiteral("DELALERT"), {&ChatServer::onDeleteAlert, true, 1});
    routes_.insert(QStringLiteral("LISTALERTS"), {&ChatServer::onListAlerts, true, 1});
    routes_.insert(QStringLiteral("SHOWALERT"), {&ChatServer::onShowAlert, true, 1});
    routes_.insert(QStringLiteral("EDITALERT"), {&ChatServer::onShowAlert, true, 1});
    alertExpiryTimer_.setInterval(ExpirySweepMs);
    connect(&alertExpiryTimer_, &QTimer::timeout, this, &ChatServer::dropExpiredAlerts);
    alertExpiryTimer_.start();
}

void ChatServer::sendToAll(const QString& name)
{
    for (const auto& [key, user] : users_)
        send(user, Server, name, QString());
}

void ChatServer::announceAlertTo(const User& user)
{
    dropExpiredAlerts();
    if (!alerts_.empty()) send(user, Server, QStringLiteral("ALERT"), QString());
}

void ChatServer::dropExpiredAlerts()
{
    if (alerts_.empty()) return;
    const QDateTime now = QDateTime::currentDateTime();
    for (auto it = alerts_.begin(); it != alerts_.end();) {
        const QDateTime expiry = expiryOf(it->second.expiryDate, it->second.expiryTime);
        if (!expiry.isValid() || expiry <= now) {
            say(QStringLiteral("alert %1 expired").arg(it->first));
            it = alerts_.erase(it);
        } else {
            ++it;
        }
    }
    if (alerts_.empty()) sendToAll(QStringLiteral("ALERTOFF"));
}

bool ChatServer::mayChange(const User& user, const Alert& alert) const
{
    return user.isOperator || alert.isPublic || alert.posterNick.compare(user.nick, Qt::CaseInsensitive) == 0;
}

// The submitted record: expiry date and time, public flag, title (60), then the text.
bool ChatServer::readAlertRecord(const QString& record, Alert& alert, const User& sender)
{
    if (record.size() < SubmitFixedWidth) return false;
    const QString date = record.left(10);
    const QString time = record.mid(10, 5);
    int hours = 0, minutes = 0;
    if (!QDate::fromString(date, IsoDate).isValid() || !readTime(time, hours, minutes)) {
        send(sender, Server, QStringLiteral("MESSAGE"),
             QStringLiteral("The alert's expiry date or time is not valid."));
        return false;
    }
    const QString title = record.mid(16, 60).trimmed();
    if (title.isEmpty()) {
        send(sender, Server, QStringLiteral("MESSAGE"), QStringLiteral("An alert needs a title."));
        return false;
    }
    alert.expiryDate = date;
    alert.expiryTime = time;
    alert.isPublic = record[15] == QLatin1Char('Y');
    alert.title = title.left(TitleWidth);
    // Whatever is kept must fit the record that shows it.
    alert.text = record.mid(SubmitFixedWidth, DatagramFrame::MaxDataLength - DetailFixedWidth);
    return true;
}

void ChatServer::onCreateAlert(Request& r)
{
    const int listLimit = DatagramFrame::MaxDataLength / ListRecordWidth;
    int number = 1;
    while (alerts_.count(number) && number <= MaxNumber)
        ++number;
    if (number > MaxNumber || int(alerts_.size()) >= listLimit) {
        send(*r.user, Server, QStringLiteral("MESSAGE"), QStringLiteral("No more alerts can be posted."));
        return;
    }
    Alert alert;
    if (!readAlertRecord(r.data, alert, *r.user)) return;
    const QDateTime now = QDateTime::currentDateTime();
    alert.posterNick = r.user->nick;
    alert.posterName = r.user->info.left(RealNameWidth);
    alert.postedDate = now.toString(IsoDate);
    alert.postedTime = now.toString(QStringLiteral("hh:mm"));
    alerts_[number] = alert;
    say(QStringLiteral("alert %1 posted by %2").arg(number).arg(r.user->nick));
    dropExpiredAlerts();
    if (alerts_.count(number))
        sendToAll(QStringLiteral("ALERT"));
    else
        send(*r.user, Server, QStringLiteral("MESSAGE"), QStringLiteral("That alert has already expired."));
}

// The alert a request names by its number, told to the sender when there is none or when
// the sender may not change it; nullptr then.
ChatServer::Alert* ChatServer::findAlert(const User& user, const QString& numberText, bool toChange,
                                         int* number)
{
    bool ok = false;
    const int n = numberText.trimmed().toInt(&ok);
    const auto it = alerts_.find(n);
    if (!ok || it == alerts_.end()) {
        send(user, Server, QStringLiteral("MESSAGE"), QStringLiteral("No such alert."));
        return nullptr;
    }
    if (toChange && !mayChange(user, it->second)) {
        send(user, Server, QStringLiteral("MESSAGE"), QStringLiteral("You may not change that alert."));
        return nullptr;
    }
    if (number) *number = n;
    return &it->second;
}

// The submitted record followed by the alert's number in its last 3 characters.
void ChatServer::onUpdateAlert(Request& r)
{
    if (r.data.size() < SubmitFixedWidth + 3) return;
    Alert* alert = findAlert(*r.user, r.data.right(3), true);
    if (!alert) return;
    Alert changed = *alert;
    if (!readAlertRecord(r.data.left(r.data.size() - 3), changed, *r.user)) return;
    *alert = changed;
    dropExpiredAlerts();
}

void ChatServer::onDeleteAlert(Request& r)
{
    int number = 0;
    if (!findAlert(*r.user, r.data, true, &number)) return;
    alerts_.erase(number);
    if (alerts_.empty()) sendToAll(QStringLiteral("ALERTOFF"));
}

// Title 50, expiry date 10 and time 5, public flag, poster's real name 20, number 3.
void ChatServer::onListAlerts(Request& r)
{
    dropExpiredAlerts();
    QString records;
    for (const auto& [number, a] : alerts_) {
        if (records.size() + ListRecordWidth > DatagramFrame::MaxDataLength) break;
        records += padCut(a.title, TitleWidth) + a.expiryDate + a.expiryTime + (a.isPublic ? 'Y' : 'N') +
                   padCut(a.posterName, RealNameWidth) + numberField(number);
    }
    send(*r.user, Server, QStringLiteral("ALERTLIST"), records);
}

// Title 50, poster's name cell 16 and real name 20, expiry date and time, posted date and
// time, public flag, number 3, then the text.
void ChatServer::onShowAlert(Request& r)
{
    dropExpiredAlerts();
    int number = 0;
    const Alert* found = findAlert(*r.user, r.data, r.type == QLatin1String("EDITALERT"), &number);
    if (!found) return;
    const Alert& a = *found;
    const QString record = padCut(a.title, TitleWidth) + DatagramFrame::nameCell(a.posterNick) +
                           padCut(a.posterName, RealNameWidth) + a.expiryDate + a.expiryTime +
                           padCut(a.postedDate, 10) + padCut(a.postedTime, 5) + (a.isPublic ? 'Y' : 'N') +
                           numberField(number) + a.text;
    send(*r.user, Server, r.type, record);
}
