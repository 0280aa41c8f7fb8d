#include "connection/FileTransfer.h"

#include "platform/FileWrite.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

namespace {

quint16 g_portForTest = 0;
int g_socketBuffersForTest = 0;

// A peer's bytes must never become a runnable program, also where a file's old mode is kept.
constexpr QFileDevice::Permissions kExecuteBits =
    QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;

void pinBuffers(QTcpSocket* socket)
{
    if (g_socketBuffersForTest <= 0) return;
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, g_socketBuffersForTest);
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, g_socketBuffersForTest);
}

} // namespace

quint16 FileTransfer::port()
{
    return g_portForTest ? g_portForTest : DefaultPort;
}

void FileTransfer::setPortForTest(quint16 port)
{
    g_portForTest = port;
}

void FileTransfer::setSocketBuffersForTest(int bytes)
{
    g_socketBuffersForTest = bytes;
}

FileTransfer::FileTransfer(QObject* parent) : QObject(parent) {}

FileTransfer::~FileTransfer()
{
    close();
}

bool FileTransfer::listen(const QHostAddress& address, quint16 port, const QString& targetPath, qint64 size)
{
    close();
    finished_ = false;
    sending_ = false;
    targetPath_ = targetPath;
    size_ = std::max<qint64>(0, size);
    count_ = 0;
    server_ = new QTcpServer(this);
    server_->setMaxPendingConnections(1);
    if (!server_->listen(address, port)) {
        error_ = server_->errorString();
        delete server_;
        server_ = nullptr;
        return false;
    }
    connect(server_, &QTcpServer::newConnection, this, &FileTransfer::takeConnection);
    return true;
}

void FileTransfer::stopListening()
{
    if (!server_) return;
    server_->close();
    server_->deleteLater();
    server_ = nullptr;
}

bool FileTransfer::isListening() const
{
    return server_ && server_->isListening();
}

// Exactly one connection is taken: the listener closes at once, so later ones are refused.
void FileTransfer::takeConnection()
{
    if (!server_) return;
    QTcpSocket* socket = server_->nextPendingConnection();
    if (socket) socket->setParent(this);
    stopListening();
    if (!socket) return;
    pinBuffers(socket);
    attach(socket);
    everConnected_ = true;
    emit connected();
    if (finished_ || !socket_) return;

    file_.setFileName(targetPath_);
    // Unbuffered: each piece goes to the file's descriptor, so that a failing write is the
    // system's own and is seen at the piece that failed.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        stopStoring(file_.errorString());
        return;
    }
    file_.setPermissions(file_.permissions() & ~kExecuteBits);
    if (size_ == 0) {
        file_.close();
        finish({Outcome::Complete, Failure::None, 0, 0, {}});
        return;
    }
    receive();
}

void FileTransfer::attach(QTcpSocket* socket)
{
    socket_ = socket;
    failedState_ = false;
    connect(socket, &QTcpSocket::connected, this, [this, socket] {
        pinBuffers(socket);
        everConnected_ = true;
        emit connected();
    });
    connect(socket, &QTcpSocket::readyRead, this, &FileTransfer::receive);
    connect(socket, &QTcpSocket::bytesWritten, this, [this](qint64 n) {
        written_ += n;
        pump();
    });
    connect(socket, &QTcpSocket::disconnected, this, &FileTransfer::onDisconnected);
    connect(socket, &QTcpSocket::errorOccurred, this, &FileTransfer::onSocketError);
}

void FileTransfer::connectTo(const QHostAddress& address, quint16 port)
{
    close();
    finished_ = false;
    sending_ = true;
    auto* socket = new QTcpSocket(this);
    attach(socket);
    socket->connectToHost(address, port);
}

bool FileTransfer::send(const QString& sourcePath, qint64 size)
{
    if (!socket_ || finished_) return false;
    sending_ = true;
    size_ = std::max<qint64>(0, size);
    count_ = 0;
    written_ = 0;
    allSent_ = false;
    file_.setFileName(sourcePath);
    if (!file_.open(QIODevice::ReadOnly)) {
        fail(Failure::Source, file_.errorString());
        return false;
    }
    pump();
    return true;
}

// Hands the socket its next blocks while fewer than QueueLimit bytes wait in it, as many whole
// blocks in one write as fit below the limit (at least one); the socket's bytes-written signal
// calls again. A plain loop would queue the whole file at once.
void FileTransfer::pump()
{
    if (!sending_ || pumping_ || finished_ || allSent_ || !socket_ || !file_.isOpen()) return;
    pumping_ = true;
    if (run_.empty()) run_.resize(QueueLimit);
    while (socket_ && !finished_ && count_ < size_ && socket_->bytesToWrite() < QueueLimit) {
        const qint64 blocks = std::max<qint64>(1, (QueueLimit - socket_->bytesToWrite()) / BlockSize);
        const qint64 want = std::min(blocks * BlockSize, size_ - count_);
        const qint64 got = std::max<qint64>(0, file_.read(run_.data(), want));
        // A short read still sends the whole blocks before it: the block it ends in fails.
        const qint64 take = got < want ? got / BlockSize * BlockSize : want;
        if (take > 0) {
            if (socket_->write(run_.data(), take) != take) {
                pumping_ = false;
                fail(Failure::Send, socket_->errorString());
                return;
            }
            count_ += take;
            maxQueued_ = std::max(maxQueued_, socket_->bytesToWrite());
            emit wrote(take);
            emit progress(count_);
        }
        if (got < want) {
            pumping_ = false;
            if (finished_ || !socket_) return;
            if (file_.error() != QFileDevice::NoError)
                fail(Failure::Source, file_.errorString());
            else
                fail(Failure::Source, QStringLiteral("The file has become shorter than the %1 bytes offered.")
                                          .arg(size_));
            return;
        }
    }
    pumping_ = false;
    if (socket_ && !finished_ && count_ >= size_ && !allSent_) {
        allSent_ = true;
        file_.close();
        peerEnd_.watch(socket_->socketDescriptor());
        emit allSent();
    }
}

// Takes what has arrived, in pieces of at most ReadPiece bytes through one buffer: a read asked
// for the rest of the file would make a buffer that large for every arrival. One arrival is one
// step of progress.
void FileTransfer::receive()
{
    if (!socket_ || sending_) return;
    if (finished_ || !file_.isOpen()) {
        dropArrived(); // beyond the offered size, or after the end
        return;
    }
    if (piece_.empty()) piece_.resize(ReadPiece);
    const qint64 before = count_;
    while (count_ < size_) {
        const qint64 n = socket_->read(piece_.data(), std::min(ReadPiece, size_ - count_));
        if (n <= 0) break;
        qint64 stored = 0;
        QString why;
        const bool all = FileWrite::writeAll(file_.handle(), piece_.data(), n, stored, why);
        count_ += stored;
        if (!all) {
            stopStoring(why);
            return;
        }
    }
    if (count_ == before) return;
    emit progress(count_);
    if (finished_ || !socket_) return;
    if (count_ >= size_) {
        file_.close();
        dropArrived();
        finish({Outcome::Complete, Failure::None, count_, size_, {}});
    }
}

// The target takes no more: the connection is reset at once, not left to drain into nothing,
// so that the sender learns that the file did not arrive, also when its last bytes already sit
// in the buffers.
void FileTransfer::stopStoring(const QString& reason)
{
    if (socket_) TcpEnd::resetOnClose(socket_->socketDescriptor());
    close();
    fail(Failure::Target, reason);
}

// Bytes beyond the offered size mean nothing; they are let go without being copied.
void FileTransfer::dropArrived()
{
    if (socket_) socket_->skip(socket_->bytesAvailable());
}

void FileTransfer::onDisconnected()
{
    if (finished_) return;
    if (!sending_) {
        receive(); // what arrived just before the close
        if (finished_) return;
        finish({Outcome::CutShort, Failure::None, count_, size_, {}});
        return;
    }
    if (!everConnected_) return;
    if (allSent_ && written_ >= size_) {
        // Every byte has left, maybe only into the buffers: a receiver that took them all closes
        // in order after acknowledging them; one that stopped resets, or leaves bytes unacknowledged.
        const auto end = peerEnd_.seen();
        peerEnd_.release();
        if (end && (end->reset || end->unacknowledged > 0))
            finish({Outcome::CutShort, Failure::None, std::min(written_, end->acknowledged), size_, {}});
        else
            finish({Outcome::Complete, Failure::None, written_, size_, {}});
        return;
    }
    finish({Outcome::CutShort, Failure::None, written_, size_, {}});
}

void FileTransfer::onSocketError()
{
    if (!socket_ || finished_) return;
    const auto code = socket_->error();
    error_ = socket_->errorString();
    if (!everConnected_) {
        failedState_ = true; // a connection that never stood: the window offers a retry
        return;
    }
    if (code == QAbstractSocket::RemoteHostClosedError) return; // the close follows
    if (sending_)
        fail(Failure::Send, error_);
    else
        finish({Outcome::CutShort, Failure::None, count_, size_, {}});
}

void FileTransfer::fail(Failure failure, const QString& reason)
{
    finish({Outcome::Failed, failure, count_, size_, reason});
}

void FileTransfer::finish(Result result)
{
    if (finished_) return;
    finished_ = true;
    if (file_.isOpen()) file_.close();
    emit ended(result);
}

void FileTransfer::cancel()
{
    if (!finished_ && (socket_ || server_)) finish({Outcome::Cancelled, Failure::None, count_, size_, {}});
    close();
}

void FileTransfer::close()
{
    stopListening();
    if (file_.isOpen()) file_.close();
    if (socket_) {
        QTcpSocket* s = socket_;
        socket_ = nullptr;
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
    peerEnd_.release();
    allSent_ = false;
    failedState_ = false;
}

int FileTransfer::state() const
{
    if (failedState_) return Error;
    if (server_ && server_->isListening()) return Listening;
    if (!socket_) return Closed;
    switch (socket_->state()) {
    case QAbstractSocket::UnconnectedState:
        return Closed;
    case QAbstractSocket::HostLookupState:
        return Resolving;
    case QAbstractSocket::ConnectingState:
        return Connecting;
    case QAbstractSocket::ConnectedState:
        return Connected;
    case QAbstractSocket::BoundState:
        return Open;
    case QAbstractSocket::ListeningState:
        return Listening;
    case QAbstractSocket::ClosingState:
        return Closing;
    }
    return Closed;
}

QHostAddress FileTransfer::localAddress() const
{
    if (server_) return server_->serverAddress();
    if (socket_) return socket_->localAddress();
    return {};
}
