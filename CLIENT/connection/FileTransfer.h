#pragma once
// One file moved over a direct TCP connection, without widgets: the receiving side listens,
// takes exactly one connection and writes up to the offered size into its target; the sending
// side connects and hands the socket the file cut into blocks of 2048 bytes, as many whole blocks
// in one write as fit below 64 KiB queued: the stream is the same, a write per block costs.
// The receiving side takes what has arrived in pieces of at most 64 KiB, so that a byte costs the
// same in a file of any size.
// The stream carries the file's bytes only. Every ending is reported once, as a Result.
// A receiver that cannot store the file resets the connection at once; the sender tells that
// reset from the orderly close of a receiver that took everything, also after its last byte left.

#include "platform/TcpEnd.h"

#include <QFile>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class QTcpServer;
class QTcpSocket;

class FileTransfer : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 BlockSize = 2048;
    static constexpr qint64 QueueLimit = 64 * 1024; // a block is handed only below this
    static constexpr qint64 ReadPiece = 64 * 1024;  // the receiver's largest read
    static constexpr quint16 DefaultPort = 27101;

    // The port both sides use; tests move it to a free one (0: back to the default).
    static quint16 port();
    static void setPortForTest(quint16 port);
    // Tests pin the kernel's send and receive buffers of each connection, so that they know how
    // much can be in flight at most (0: the system's own sizes).
    static void setSocketBuffersForTest(int bytes);

    enum class Outcome
    {
        Complete,
        Cancelled,
        CutShort, // the connection closed after done of size bytes
        Failed
    };
    enum class Failure
    {
        None,
        Target, // the receiving side's file could not be created or written
        Source, // the sending side's file could not be opened or read, or has become shorter
        Send    // the connection failed while sending or receiving
    };
    struct Result
    {
        Outcome outcome = Outcome::Complete;
        Failure failure = Failure::None;
        qint64 done = 0;
        qint64 size = 0;
        QString reason; // the system's description of a failure
    };

    // The connection's state as the window shows it: 0 closed, 1 open, 2 listening, 3 pending,
    // 4 resolving, 5 resolved, 6 connecting, 7 connected, 8 closing, 9 error.
    enum State
    {
        Closed = 0,
        Open = 1,
        Listening = 2,
        Pending = 3,
        Resolving = 4,
        Resolved = 5,
        Connecting = 6,
        Connected = 7,
        Closing = 8,
        Error = 9
    };

    explicit FileTransfer(QObject* parent = nullptr);
    ~FileTransfer() override;

    // ---- Receiving ----
    // Listens on address:port for one connection, whose bytes go to targetPath (created when the
    // connection is taken, replacing a file there), size bytes at most. False: error() tells why.
    bool listen(const QHostAddress& address, quint16 port, const QString& targetPath, qint64 size);
    void stopListening();
    bool isListening() const;

    // ---- Sending ----
    // Connects to address:port; once connected() comes, send() the file.
    void connectTo(const QHostAddress& address, quint16 port);
    // Starts handing sourcePath's first size bytes to the socket. False when the file cannot be
    // opened (a Failed result has been reported).
    bool send(const QString& sourcePath, qint64 size);
    // Whether a connection has ever stood (a retry serves only one that never did).
    bool everConnected() const { return everConnected_; }

    // ---- Both ----
    // Ends everything without a result: before connecting again, after the result was shown.
    void close();
    // Ends a running transfer, as closing its window does: reports Cancelled unless an ending
    // was already reported, then closes. The other side sees the connection go.
    void cancel();

    int state() const;
    QString error() const { return error_; }
    qint64 count() const { return count_; } // bytes handed to the socket / written to the target
    qint64 size() const { return size_; }
    bool finished() const { return finished_; }
    QHostAddress localAddress() const;
    qint64 maxQueued() const { return maxQueued_; } // the sender's largest number of queued bytes

signals:
    // Sending: the connection stands. Receiving: the one connection was taken.
    void connected();
    void wrote(qint64 bytes); // one write handed to the socket: whole blocks, or the file's last bytes
    // Sending: once a write; receiving: once an arrival. A window paces what it shows of it.
    void progress(qint64 count);
    void allSent(); // every offered byte handed to the socket; the sender waits for the close
    void ended(const FileTransfer::Result& result);

private:
    void takeConnection();
    void attach(QTcpSocket* socket);
    void pump();
    void receive();
    void stopStoring(const QString& reason);
    void dropArrived();
    void onDisconnected();
    void onSocketError();
    void finish(Result result);
    void fail(Failure failure, const QString& reason);

    QTcpServer* server_ = nullptr;
    QPointer<QTcpSocket> socket_;
    QFile file_;
    TcpEnd peerEnd_; // sending, from allSent on: how the receiver ends the connection
    QString targetPath_;
    std::vector<char> piece_; // receiving: one piece of what arrived, on its way to the file
    std::vector<char> run_;   // sending: the next blocks, on their way to the socket
    QString error_;
    qint64 size_ = 0;
    qint64 count_ = 0;
    qint64 written_ = 0; // sending: bytes the socket has passed on
    qint64 maxQueued_ = 0;
    bool sending_ = false;
    bool allSent_ = false;
    bool finished_ = false;
    bool failedState_ = false;
    bool everConnected_ = false;
    bool pumping_ = false;
};
