#pragma once
// The reference chat server: one UDP socket on 127.0.0.1, each user known by the address and port
// its datagrams come from, channels joined per chat tab, and the relays and answers the chat client
// relies on. A test peer, not a product: one thread, everything in memory.

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>
#include <map>

class QUdpSocket;

class ChatServer : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        quint16 port = 3200;        // 0 takes a free one
        int pingIntervalMs = 30000; // the server's own "PING"; 0 never
        int maxUsers = 250;         // "FULL" beyond this
        int silentPingLimit = 3;    // a user who answers none of this many pings in a row is dropped
        QStringList operators;      // nicknames granted operator mode at log-in
        QStringList admins;         // nicknames granted administrator mode at log-in
    };

    explicit ChatServer(const Options& options, QObject* parent = nullptr);
    ~ChatServer() override;

    // Binds 127.0.0.1 at the port of the options; false with a reason when the port is taken.
    bool start(QString* error);
    quint16 port() const;

private:
    static constexpr int Tabs = 6;

    struct User
    {
        QString key; // "address:port", the only thing the server trusts
        QHostAddress address;
        quint16 port = 0;
        QString nick;                       // trimmed, at most 16 characters
        QString info;                       // the INFO record as sent
        QString version;                    // the client version of its "CONNECT"
        std::array<QString, Tabs + 1> tabs; // channel key per chat tab 1..6, empty for none
        int silentPings = 0;
        QString board; // the user's message-board entry: the time (10) and the text
        bool isOperator = false;
        bool isAdmin = false;
        bool away = false;
        bool doNotDisturb = false;
    };

    struct Channel
    {
        QString name;        // as its first member wrote it
        QString password;    // empty for none
        QStringList members; // user keys in joining order
        QString topic;
        bool locked = false; // no newcomers while set
    };

    struct Request
    {
        QHostAddress address;
        quint16 port = 0;
        QString key;
        QString type; // the type cut at its first blank
        QString name; // the name field with its blanks
        QString data;
        int tab = 1; // the chat tab a numbered word carries
        User* user = nullptr;
    };

    using Handler = void (ChatServer::*)(Request&);
    struct Route
    {
        Handler handler = nullptr;
        bool needsLogin = true;
        int tab = 1;
    };

    void addRoutes();
    void readPending();
    void handleDatagram(const QByteArray& bytes, const QHostAddress& address, quint16 port);
    void pingTick();

    // The handlers, one per request word.
    void onConnect(Request& r);
    void grantModes(User& user);
    void grantRights(const User& user); // "STATUS" with the user's rights
    void onInfo(Request& r);
    void onPing(Request& r);
    void onPong(Request& r);
    void onCreate(Request& r);
    void onChat(Request& r);
    void onRefresh(Request& r);
    void onRelayToNamed(Request& r); // "WHISPER", "STICKY1", "STICKY2"
    void onPage(Request& r);
    void onBroad(Request& r);
    void onLogoff(Request& r);
    void onGoneHome(Request& r);

    // The channel answers: list, topic, message board, lock (ChannelAnswers.cpp).
    void addChannelRoutes();
    void onList(Request& r);
    void onGetTopic(Request& r);
    void onSetTopic(Request& r);
    void onGetBoard(Request& r);
    void onBoard(Request& r); // "BOARD" and "SILENTBOARD"
    void onLock(Request& r);  // "LOCK" and "UNLOCK"
    bool isMember(const User& user, const QString& channelKey) const;
    void notifyMembers(const QString& channelKey, const QString& text);

    // Users, buddies and pages (UserAnswers.cpp).
    void addUserRoutes();
    void announceSignOn(const User& user);     // to every other user
    void announceSignOff(const QString& nick); // to every remaining user
    void onGetBuddies(Request& r);
    // "COMMAND": the first word of the data, in any case, picks the command; the rest is its argument.
    using Command = void (ChatServer::*)(Request& r, const QString& argument);
    void onCommand(Request& r);
    void commandWhois(Request& r, const QString& argument);
    void commandPhone(Request& r, const QString& argument);
    void commandUsers(Request& r, const QString& argument);
    void respond(const User& to, const QStringList& lines); // one "RESPONSE" per line
    QHash<QString, Command> commands_;

    // Own state and operator commands (OperatorAnswers.cpp).
    void addOperatorRoutes();
    void onFind(Request& r);
    void onAway(Request& r); // "AWAY" and "DISTURB"
    void onKick(Request& r);
    void onOperatorOnly(Request& r); // "VOICE" and "SPY"
    // A "CREATE" whose name field is another user's cell: an operator's move. True when taken.
    bool operatorMove(Request& r);
    static QString rowFlags(const User& user);

    // Messaging: channel broadcasts and boards (MessagingAnswers.cpp).
    void addMessagingRoutes();
    void onGetUsers(Request& r);     // "USERLIST": every user's name cell
    void onGetChannels(Request& r);  // "CHANNELLIST": every channel's name cell
    void onBroadChannel(Request& r); // "BROAD" to the members of the listed channels

    // File offers (FileAnswers.cpp).
    void addFileRoutes();
    void onSendFile(Request& r);
    void onFileAnswer(Request& r); // "ACCEPTFILE" and "DENYFILE"

    // Private chat and the operator panel (PrivateAnswers.cpp).
    void addPrivateRoutes();
    void onReqPrivate(Request& r);
    void onBegPrivate(Request& r);
    void onPrivateRefusal(Request& r); // "DNYPRIVATE" and "CNTPRIVATE"
    void onOutPrivate(Request& r);
    void onPrivateLine(Request& r);
    void endPrivateChats(const QString& key); // the user leaves the server
    void onOperPanel(Request& r);
    // "COMMAND <key> True/False" from an operator: one of the panel's options. True when taken.
    bool onOperatorCommand(Request& r);
    void onGetMotd(Request& r);
    void onUpdateMotd(Request& r);
    static QString pairOf(const QString& a, const QString& b);
    QHash<QString, QStringList> privateRequests_; // target key -> keys of its pending requesters
    QSet<QString> privatePairs_;                  // pairOf(both keys) of every agreed chat
    struct PanelOption
    {
        QString caption;
        QString key;
        bool on = false;
    };
    QList<PanelOption> panelOptions_;
    QString motd_;

    // Alerts (AlertAnswers.cpp).
    struct Alert
    {
        QString posterNick;     // trimmed
        QString posterName;     // the real name of the poster's INFO record, 20 characters
        QString postedDate;     // "yyyy-mm-dd"
        QString postedTime;     // "hh:mm"
        QString expiryDate;     // "yyyy-mm-dd"
        QString expiryTime;     // "hh:mm", hour 24 meaning midnight at the end of the day
        bool isPublic = false;  // anyone may change or delete it
        QString title;          // 50 characters at most
        QString text;
    };
    void addAlertRoutes();
    void onCreateAlert(Request& r);
    void onUpdateAlert(Request& r);
    void onDeleteAlert(Request& r);
    void onListAlerts(Request& r);
    void onShowAlert(Request& r); // "SHOWALERT" and "EDITALERT"
    void announceAlertTo(const User& user); // after the acceptance of a log-in
    bool mayChange(const User& user, const Alert& alert) const;
    Alert* findAlert(const User& user, const QString& numberText, bool toChange, int* number = nullptr);
    bool readAlertRecord(const QString& record, Alert& alert, const User& sender);
    void dropExpiredAlerts();
    void sendToAll(const QString& name);

    // byOperator: an operator's move, which no password or lock refuses.
    bool join(User& user, int tab, const QString& channelName, const QString& password,
              bool byOperator = false);
    void leave(User& user, const QString& channelKey);
    void removeUser(const QString& key, const QString& why);
    void refreshChannel(const QString& channelKey);
    User* findByNick(const QString& nick);

    void send(const User& user, const QString& type, const QString& name, const QString& data);
    void sendTo(const QHostAddress& address, quint16 port, const QString& type, const QString& name,
                const QString& data);
    void say(const QString& line);

    static QString keyOf(const QHostAddress& address, quint16 port);
    static QString channelKey(const QString& name);
    static QString tabWord(const QString& word, int tab);
    static QString logLine(const QString& source, const QString& datagram, const QString& type);

    Options options_;
    QUdpSocket* socket_ = nullptr;
    QTimer pingTimer_;
    QHash<QString, Route> routes_;
    std::map<QString, User> users_;       // by key; stable addresses while a handler runs
    std::map<QString, Channel> channels_; // by channel key (trimmed, upper case)
    std::map<int, Alert> alerts_;         // by alert number, 1 to 999
    QTimer alertExpiryTimer_;
};
