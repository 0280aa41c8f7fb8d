#pragma once
// The client's UDP socket, used the way the Winsock control was: bound to one local port on every
// IPv4 address, sending only to the remote end set on it, reporting failures by Winsock's error
// numbers, and delivering the received datagrams in arrival order from posted events, a batch
// at a time. What its owner refuses is dropped where it is read, or by a filter in the kernel
// before it takes room in the receive buffer.

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

class QSocketNotifier;
class QUdpSocket;

class UdpSocket : public QObject
{
    Q_OBJECT
public:
    // Winsock's numbers for the failures the callers tell apart.
    static constexpr int ErrPermissionDenied = 10013;
    static constexpr int ErrInvalidArgument = 10022;
    static constexpr int ErrMessageTooLong = 10040;
    static constexpr int ErrAddressInUse = 10048;
    static constexpr int ErrAddressNotAvailable = 10049;
    static constexpr int ErrNetworkDown = 10050;
    static constexpr int ErrNoBufferSpace = 10055;
    static constexpr int ErrHostNotFound = 11001;
    static constexpr int ErrBadState = 40006;  // the socket is closed
    static constexpr int ErrInvalidOp = 40020; // bind on a socket already bound
    static constexpr int ReceiveBufferBytes = 4 * 1024 * 1024;
    static constexpr std::size_t MaxQueued = 65536; // datagrams taken in but not yet delivered
    // How long one turn of the event loop may spend delivering before input, timers and painting
    // get their turn.
    static constexpr std::chrono::microseconds DefaultBatchBudget{8000};
    // Datagrams read in one turn of the event loop; the rest is read in a later turn, so that a
    // flood cannot keep input, timers and painting waiting.
    static constexpr std::size_t ReadLimit = 256;
    // Datagrams one sender on the loopback network may have taken in one second: a plug-in sends
    // its whole reply at once (Verse's longest, a chapter of 176 verses and the reset, is the most
    // any sends), a flood does not stop there.
    static constexpr std::size_t LoopbackBudget = 256;
    static constexpr qint64 LoopbackIntervalMs = 1000;
    // Loopback senders kept apart in one opening; a sender past them is refused as read.
    static constexpr std::size_t MaxLoopbackSenders = 4096;
    // Senders over their budget that the kernel's filter drops; those past it are dropped as read.
    static constexpr std::size_t MaxBarredSenders = 64;

    // Whether a datagram just read is taken at all, asked before anything is copied; one refused
    // never reaches the queue. The bytes are valid during the call only.
    using Acceptance =
        std::function<bool(const QHostAddress& sender, quint16 senderPort, QByteArrayView bytes)>;

    explicit UdpSocket(QObject* parent = nullptr);
    ~UdpSocket() override;

    // The remote end: every send goes there, whoever sent last. An address in numbers is
    // taken as it is; a name is never looked up here (that would block the event loop):
    // remoteAddress() stays null until the second form gives what lookupIPv4 found.
    void setRemoteHost(const QString& host);
    void setRemoteHost(const QString& host, const QHostAddress& resolved);
    QString remoteHost() const { return remoteHost_; }
    QHostAddress remoteAddress() const { return remoteAddress_; }
    void setRemotePort(int port) { remotePort_ = port; }
    int remotePort() const { return remotePort_; }

    // Binds to localPort on every IPv4 address, never sharing it: a port held by another
    // socket fails with ErrAddressInUse. 0 takes a free port. A bound socket must be closed first.
    bool bind(int localPort);
    // Closes the socket and drops the datagrams taken in but not yet delivered.
    void close();
    bool isBound() const;
    int localPort() const;         // 0 while closed
    int receiveBufferSize() const; // as the system reports it, 0 while closed

    // One datagram to the remote end. Fails (ErrBadState) on a closed socket: it never binds
    // a port of its own accord.
    bool sendData(const QByteArray& datagram);

    // The failure of the last bind or send.
    int lastError() const { return lastError_; }
    QString lastErrorDescription() const { return lastErrorDescription_; }

    // Unset: every datagram is taken.
    void setAcceptance(Acceptance accept) { accept_ = std::move(accept); }
    // Where the system can, a datagram is dropped before it takes room in the receive buffer unless
    // it comes from peer at peerPort, or from the loopback network and begins with loopbackPrefix
    // (at most 12 bytes): a flood from elsewhere can then not crowd out the peer's datagrams. What
    // passes still goes to the acceptance. A null peer exempts none. Kept through close and bind.
    void setPrefilter(const QHostAddress& peer, quint16 peerPort, const QByteArray& loopbackPrefix);
    bool prefilterInForce() const { return prefilterInForce_; } // the system took it
    // No prefilter: every datagram reaches the acceptance.
    void clearPrefilter();
    // Once a prefilter is set, whether the loopback network's datagrams (the peer's apart) may come
    // at all: open (the default) or shut, both in the kernel's filter and as they are read. Each
    // opening gives every loopback sender a fresh budget: one past LoopbackBudget in a second is
    // refused as read and, until the next opening, dropped by the kernel's filter.
    void setLoopbackOpen(bool open);
    // While open, a loopback port that a plug-in of the client's own sends from (each binds a port
    // of its own): its whole reply is taken, however long (Stock's help for 999 symbols runs to
    // thousands of lines). The gate's shutting forgets it.
    void allowLoopbackPort(quint16 port);
    // While open, whether loopback senders other than those ports are taken at all (within their
    // budget): only while a program the client cannot tell the port of runs (another's plug-in).
    // Without them the kernel's filter drops every other loopback sender, however many there are.
    // Each opening takes them again until this says otherwise.
    void setLoopbackStrangers(bool taken);
    bool loopbackOpen() const { return loopbackOpen_; }

    std::size_t queuedCount() const { return queue_.size(); }
    std::size_t refusedCount() const { return refused_; } // dropped as read, by the acceptance or the gate
    // At least one datagram is delivered per turn, however small the budget.
    void setBatchBudget(std::chrono::microseconds budget) { batchBudget_ = budget; }
    std::chrono::microseconds batchBudget() const { return batchBudget_; }
    std::size_t droppedCount() const { return dropped_; } // lost because the queue was full
    // Tests only: while held, datagrams are taken in and queued but none is delivered.
    void holdDispatchForTest(bool hold);

    static QString describeError(int number);

    // An IPv4 address written in numbers; null for a name or anything else.
    static QHostAddress literalIPv4(const QString& host);
    // Resolves host to its first IPv4 address without blocking: an address in numbers at
    // once, a name through the system's resolver, `done` running later from the event loop
    // (with a null address when it does not resolve). Nothing runs once context is gone.
    static void lookupIPv4(const QString& host, QObject* context, std::function<void(QHostAddress)> done);

signals:
    // Once per datagram, in arrival order, many from one posted event: a handler that waits in
    // a nested event loop still gets the datagrams that follow, nested inside its wait.
    void dataArrival(const QByteArray& datagram, const QHostAddress& sender, quint16 senderPort);
    // An asynchronous socket failure (not one of bind or send, which report by their result).
    void socketError(int number, const QString& description);

protected:
    bool event(QEvent* e) override;

private:
    struct Datagram
    {
        QByteArray bytes;
        QHostAddress sender;
        quint16 port = 0;
    };

    void drain();
    // False when the duplicate is not in use; `limited` tells that the read limit ended the turn.
    bool drainNative(bool& limited);
    bool accepts(const QHostAddress& sender, quint16 port, QByteArrayView bytes);
    // The loopback gate of the prefilter, as a datagram is read: the sender's budget, counted.
    bool loopbackAdmits(bool v4, quint32 address, quint16 port);
    void bar(quint64 sender);
    void enqueue(QByteArray bytes, const QHostAddress& sender, quint16 port);
    void postRead();
    void openReader();
    void closeReader();
    void postDispatch();
    void dispatchBatch();
    void onQtError();
    void fail(int number, const QString& detail = QString());
    void ensureReceiveBuffer();
    void applyPrefilter();

    QUdpSocket* socket_ = nullptr;
    // Linux: the received datagrams are read many to a call from a duplicate of the socket's
    // descriptor, watched by a notifier of our own; Qt's reads cost three calls a datagram.
    int readFd_ = -1;
    QSocketNotifier* reader_ = nullptr;
    std::vector<char> readBuffer_;
    QHostAddress lastSender_;
    quint32 lastSenderIPv4_ = 0;
    bool lastSenderValid_ = false;
    QString remoteHost_;
    QHostAddress remoteAddress_;
    int remotePort_ = 0;
    int lastError_ = 0;
    QString lastErrorDescription_;
    std::deque<Datagram> queue_;
    std::size_t dropped_ = 0;
    Acceptance accept_;
    std::size_t refused_ = 0;
    bool readPosted_ = false;
    bool prefilterSet_ = false;
    QHostAddress prefilterPeer_;
    quint16 prefilterPort_ = 0;
    QByteArray prefilterPrefix_;
    bool prefilterInForce_ = false;
    struct Budget
    {
        qint64 since = 0; // the sender's current second began, ms
        std::size_t taken = 0;
    };
    bool loopbackOpen_ = true;
    std::unordered_map<quint64, Budget> loopbackSenders_; // address << 16 | port
    std::vector<quint64> barred_;                         // in the kernel's filter
    std::vector<quint16> ownPorts_;                       // the client's own plug-ins' ports
    bool strangers_ = true;                               // other loopback senders, budgeted
    bool dispatchPosted_ = false;
    bool dispatchHeld_ = false;
    std::chrono::microseconds batchBudget_ = DefaultBatchBudget;
    bool inCall_ = false; // errors raised inside bind or send are reported by their result
};
