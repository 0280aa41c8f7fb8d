#include "platform/UdpSocket.h"

#include "platform/Clock.h"
#include "platform/NameLookup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QPointer>
#include <QSocketNotifier>
#include <QUdpSocket>
#include <QVariant>
#include <algorithm>

#ifdef Q_OS_LINUX
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <linux/filter.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

const QEvent::Type DispatchEvent = QEvent::Type(QEvent::registerEventType());
const QEvent::Type ReadEvent = QEvent::Type(QEvent::registerEventType());

int winsockNumber(QAbstractSocket::SocketError e)
{
    switch (e) {
    case QAbstractSocket::AddressInUseError:
        return UdpSocket::ErrAddressInUse;
    case QAbstractSocket::SocketAddressNotAvailableError:
        return UdpSocket::ErrAddressNotAvailable;
    case QAbstractSocket::SocketAccessError:
        return UdpSocket::ErrPermissionDenied;
    case QAbstractSocket::DatagramTooLargeError:
        return UdpSocket::ErrMessageTooLong;
    case QAbstractSocket::SocketResourceError:
        return UdpSocket::ErrNoBufferSpace;
    case QAbstractSocket::HostNotFoundError:
        return UdpSocket::ErrHostNotFound;
    case QAbstractSocket::NetworkError:
        return UdpSocket::ErrNetworkDown;
    case QAbstractSocket::UnsupportedSocketOperationError:
        return UdpSocket::ErrInvalidArgument;
    default:
        return UdpSocket::ErrInvalidOp;
    }
}

} // namespace

UdpSocket::UdpSocket(QObject* parent) : QObject(parent), socket_(new QUdpSocket(this))
{
    connect(socket_, &QUdpSocket::readyRead, this, &UdpSocket::drain);
    connect(socket_, &QUdpSocket::errorOccurred, this, &UdpSocket::onQtError);
    // However Qt's socket comes to close, the duplicate must not keep its port.
    connect(socket_, &QUdpSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state != QAbstractSocket::BoundState) closeReader();
    });
}

UdpSocket::~UdpSocket()
{
    closeReader();
}

void UdpSocket::setRemoteHost(const QString& host)
{
    setRemoteHost(host, literalIPv4(host));
}

void UdpSocket::setRemoteHost(const QString& host, const QHostAddress& resolved)
{
    remoteHost_ = host;
    remoteAddress_ = resolved;
}

// IPv4 only: the socket is bound to the IPv4 wildcard.
QHostAddress UdpSocket::literalIPv4(const QString& host)
{
    QHostAddress literal;
    if (!literal.setAddress(host.trimmed())) return {};
    bool ok = false;
    const quint32 v4 = literal.toIPv4Address(&ok);
    return ok ? QHostAddress(v4) : QHostAddress();
}

void UdpSocket::lookupIPv4(const QString& host, QObject* context, std::function<void(QHostAddress)> done)
{
    const QString h = host.trimmed();
    QHostAddress probe;
    if (h.isEmpty() || probe.setAddress(h)) {
        done(literalIPv4(h));
        return;
    }
    NameLookup::lookupHost(h, context, [done = std::move(done)](const QHostInfo& info) {
        for (const QHostAddress& a : info.addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol) return done(a);
        done(QHostAddress());
    });
}

bool UdpSocket::bind(int localPort)
{
    lastError_ = 0;
    lastErrorDescription_.clear();
    if (isBound()) {
        fail(ErrInvalidOp, QStringLiteral("the socket is already bound"));
        return false;
    }
    if (localPort < 0 || localPort > 65535) {
        fail(ErrInvalidArgument, QStringLiteral("no such port: %1").arg(localPort));
        return false;
    }
    inCall_ = true;
    // Sharing would let two sockets hold one port on Linux, and the port-in-use error never come.
    const bool ok =
        socket_->bind(QHostAddress::AnyIPv4, quint16(localPort), QAbstractSocket::DontShareAddress);
    inCall_ = false;
    if (!ok) {
        const int number = winsockNumber(socket_->error());
        const QString detail = number == ErrAddressInUse
                                   ? QStringLiteral("local port %1 is held by another socket").arg(localPort)
                                   : socket_->errorString();
        socket_->abort();
        fail(number, detail);
        return false;
    }
    ensureReceiveBuffer();
    applyPrefilter();
    openReader();
    return true;
}

void UdpSocket::setPrefilter(const QHostAddress& peer, quint16 peerPort, const QByteArray& loopbackPrefix)
{
    prefilterSet_ = true;
    prefilterPeer_ = peer;
    prefilterPort_ = peerPort;
    prefilterPrefix_ = loopbackPrefix.left(12);
    if (isBound()) applyPrefilter();
}

void UdpSocket::clearPrefilter()
{
    prefilterSet_ = false;
    prefilterInForce_ = false;
#if defined(Q_OS_LINUX) && defined(SO_DETACH_FILTER)
    if (isBound()) {
        int unused = 0;
        ::setsockopt(int(socket_->socketDescriptor()), SOL_SOCKET, SO_DETACH_FILTER, &unused, sizeof unused);
    }
#endif
}

void UdpSocket::setLoopbackOpen(bool open)
{
    const bool wasBarring = !barred_.empty();
    const bool changed = open != loopbackOpen_;
    loopbackOpen_ = open;
    loopbackSenders_.clear();
    barred_.clear();
    if (!open) ownPorts_.clear();
    strangers_ = true;
    if ((changed || wasBarring) && prefilterSet_ && isBound()) applyPrefilter();
}

void UdpSocket::allowLoopbackPort(quint16 port)
{
    if (port == 0 || std::find(ownPorts_.begin(), ownPorts_.end(), port) != ownPorts_.end()) return;
    ownPorts_.push_back(port);
    if (!strangers_ && prefilterSet_ && isBound()) applyPrefilter();
}

void UdpSocket::setLoopbackStrangers(bool taken)
{
    if (taken == strangers_) return;
    strangers_ = taken;
    if (prefilterSet_ && isBound()) applyPrefilter();
}

bool UdpSocket::loopbackAdmits(bool v4, quint32 address, quint16 port)
{
    if (!prefilterSet_ || !v4 || (address >> 24) != 127) return true; // 127.0.0.0/8
    bool ok = false;
    const quint32 peer = prefilterPeer_.toIPv4Address(&ok);
    if (ok && !prefilterPeer_.isNull() && address == peer && port == prefilterPort_) return true;
    if (!loopbackOpen_) return false;
    const quint64 sender = (quint64(address) << 16) | port;
    if (std::find(barred_.begin(), barred_.end(), sender) != barred_.end()) return false;
    if (std::find(ownPorts_.begin(), ownPorts_.end(), port) != ownPorts_.end()) return true;
    if (!strangers_) return false;
    auto it = loopbackSenders_.find(sender);
    const qint64 now = Clock::now().toMSecsSinceEpoch();
    if (it == loopbackSenders_.end()) {
        if (loopbackSenders_.size() >= MaxLoopbackSenders) return false;
        it = loopbackSenders_.emplace(sender, Budget{now, 0}).first;
    }
    Budget& budget = it->second;
    if (now < budget.since || now - budget.since >= LoopbackIntervalMs) budget = {now, 0};
    if (budget.taken < LoopbackBudget) {
        ++budget.taken;
        return true;
    }
    bar(sender);
    return false;
}

void UdpSocket::bar(quint64 sender)
{
    if (barred_.size() >= MaxBarredSenders) return;
    barred_.push_back(sender);
    // What the sender has already queued is refused as it is read; the rest never takes room.
    if (isBound()) applyPrefilter();
}

// A classic packet filter in the kernel: it runs as a datagram is delivered, before the socket's
// buffer, on the UDP header (the sender's port at 0, the payload from 8) and the IP header
// (the sender's address at 12 from the network header). Every jump is a short one forward, to the
// next test or to a return of its own, so that the program may grow with the barred senders.
void UdpSocket::applyPrefilter()
{
    prefilterInForce_ = false;
#if defined(Q_OS_LINUX) && defined(SO_ATTACH_FILTER)
    if (!prefilterSet_) return;
    std::vector<sock_filter> program;
    const auto stmt = [&](quint16 code, quint32 k) { program.push_back({code, 0, 0, k}); };
    const auto jump = [&](quint32 k, quint8 skipIfEqual, quint8 skipIfNot) {
        program.push_back({quint16(BPF_JMP | BPF_JEQ | BPF_K), skipIfEqual, skipIfNot, k});
    };
    const auto accept = [&] { stmt(BPF_RET | BPF_K, 0xffffffffu); };
    const auto drop = [&] { stmt(BPF_RET | BPF_K, 0); };
    const auto loadAddress = [&] { stmt(BPF_LD | BPF_W | BPF_ABS, quint32(SKF_NET_OFF + 12)); };
    const auto loadPort = [&] { stmt(BPF_LD | BPF_H | BPF_ABS, 0); };

    bool ok = false;
    const quint32 peer = prefilterPeer_.toIPv4Address(&ok);
    if (ok && !prefilterPeer_.isNull()) {
        loadAddress();
        jump(peer, 0, 3); // not the peer: on to the loopback test
        loadPort();
        jump(prefilterPort_, 0, 1);
        accept();
    }
    if (!loopbackOpen_) {
        drop();
    } else {
        loadAddress();
        stmt(BPF_ALU | BPF_AND | BPF_K, 0xff000000u);
        jump(0x7f000000u, 1, 0);
        drop();
        if (!strangers_) {
            // Only the own plug-ins' ports: each test on a match skips the rest and the drop.
            loadPort();
            const std::size_t n = ownPorts_.size();
            for (std::size_t i = 0; i < n; ++i)
                jump(ownPorts_[i], quint8(n - i), 0);
            drop();
        }
        for (const quint64 sender : barred_) {
            loadAddress();
            jump(quint32(sender >> 16), 0, 3);
            loadPort();
            jump(quint32(sender & 0xffffu), 0, 1);
            drop();
        }
        // The prefix, four bytes a load (then two, then one), each read as a big-endian number; a
        // datagram too short for a load is dropped.
        const QByteArray& prefix = prefilterPrefix_;
        for (qsizetype at = 0; at < prefix.size();) {
            const qsizetype n = prefix.size() - at >= 4 ? 4 : prefix.size() - at >= 2 ? 2 : 1;
            quint32 value = 0;
            for (qsizetype i = 0; i < n; ++i)
                value = (value << 8) | quint8(prefix[at + i]);
            stmt(quint16(BPF_LD | (n == 4 ? BPF_W : n == 2 ? BPF_H : BPF_B) | BPF_ABS), quint32(8 + at));
            jump(value, 1, 0);
            drop();
            at += n;
        }
        accept();
    }
    sock_fprog fprog{quint16(program.size()), program.data()};
    prefilterInForce_ = ::setsockopt(int(socket_->socketDescriptor()), SOL_SOCKET, SO_ATTACH_FILTER, &fprog,
                                     sizeof fprog) == 0;
#endif
}

void UdpSocket::openReader()
{
#ifdef Q_OS_LINUX
    // Close-on-exec, as Qt's own descriptor: a plug-in started meanwhile must not keep the port.
    const int fd = ::fcntl(int(socket_->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return; // Qt's reads stay in use
    readFd_ = fd;
    // Qt's own notifier fires once more and then waits for a read through Qt, which never comes.
    disconnect(socket_, &QUdpSocket::readyRead, this, &UdpSocket::drain);
    reader_ = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(reader_, &QSocketNotifier::activated, this, &UdpSocket::drain);
#endif
}

void UdpSocket::closeReader()
{
#ifdef Q_OS_LINUX
    if (readFd_ < 0) return;
    delete reader_;
    reader_ = nullptr;
    ::close(readFd_);
    readFd_ = -1;
    readBuffer_ = {};
    connect(socket_, &QUdpSocket::readyRead, this, &UdpSocket::drain, Qt::UniqueConnection);
#endif
}

void UdpSocket::ensureReceiveBuffer()
{
    // The default buffer holds a few hundred small datagrams; a burst would be lost.
    socket_->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(ReceiveBufferBytes));
#if defined(Q_OS_LINUX) && defined(SO_RCVBUFFORCE)
    if (receiveBufferSize() < ReceiveBufferBytes) {
        // Above the system's limit only a privileged process may go; try, and keep what we got.
        const int bytes = ReceiveBufferBytes;
        ::setsockopt(int(socket_->socketDescriptor()), SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes);
    }
#endif
}

int UdpSocket::receiveBufferSize() const
{
    if (!isBound()) return 0;
    return socket_->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt();
}

void UdpSocket::close()
{
    closeReader();
    if (socket_->state() != QAbstractSocket::UnconnectedState) socket_->close();
    queue_.clear();
}

bool UdpSocket::isBound() const
{
    return socket_->state() == QAbstractSocket::BoundState;
}

int UdpSocket::localPort() const
{
    return isBound() ? socket_->localPort() : 0;
}

bool UdpSocket::sendData(const QByteArray& datagram)
{
    lastError_ = 0;
    lastErrorDescription_.clear();
    // Qt would bind a random port for a send on a closed socket; the answer would never come back.
    if (!isBound()) {
        fail(ErrBadState, QStringLiteral("the socket is closed"));
        return false;
    }
    if (remoteAddress_.isNull()) {
        fail(remoteHost_.trimmed().isEmpty() ? ErrAddressNotAvailable : ErrHostNotFound,
             QStringLiteral("remote host \"%1\"").arg(remoteHost_));
        return false;
    }
    if (remoteAddress_ == QHostAddress::AnyIPv4 || remotePort_ <= 0 || remotePort_ > 65535) {
        fail(ErrAddressNotAvailable,
             QStringLiteral("remote end %1:%2").arg(remoteAddress_.toString()).arg(remotePort_));
        return false;
    }
    inCall_ = true;
    const qint64 sent = socket_->writeDatagram(datagram, remoteAddress_, quint16(remotePort_));
    inCall_ = false;
    if (sent != datagram.size()) {
        fail(winsockNumber(socket_->error()), socket_->errorString());
        return false;
    }
    return true;
}

// What is pending now up to the read limit, many datagrams to a call, into a buffer that is
// kept: only the datagrams taken are copied out of it.
bool UdpSocket::drainNative(bool& limited)
{
#ifdef Q_OS_LINUX
    if (readFd_ < 0) return false;
    constexpr std::size_t kBatch = 32;
    constexpr std::size_t kSlot = 65536; // a datagram's largest payload fits whole
    if (readBuffer_.empty()) readBuffer_.resize(kBatch * kSlot);
    mmsghdr messages[kBatch];
    iovec parts[kBatch];
    sockaddr_in senders[kBatch];
    std::size_t left = ReadLimit;
    while (left > 0) {
        const std::size_t want = std::min(kBatch, left);
        for (std::size_t i = 0; i < want; ++i) {
            parts[i] = {readBuffer_.data() + i * kSlot, kSlot};
            messages[i] = {};
            messages[i].msg_hdr.msg_iov = &parts[i];
            messages[i].msg_hdr.msg_iovlen = 1;
            messages[i].msg_hdr.msg_name = &senders[i];
            messages[i].msg_hdr.msg_namelen = sizeof senders[i];
        }
        const int got = ::recvmmsg(readFd_, messages, unsigned(want), MSG_DONTWAIT, nullptr);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break; // nothing more now, or an error the next datagram will not share
        for (int i = 0; i < got; ++i) {
            const sockaddr_in& from = senders[i];
            const bool v4 = messages[i].msg_hdr.msg_namelen >= sizeof from && from.sin_family == AF_INET;
            const quint32 address = v4 ? quint32(ntohl(from.sin_addr.s_addr)) : 0;
            // Most datagrams come from the one server: its address is shared, not made again.
            if (v4 != lastSenderValid_ || address != lastSenderIPv4_) {
                lastSender_ = v4 ? QHostAddress(address) : QHostAddress();
                lastSenderIPv4_ = address;
                lastSenderValid_ = v4;
            }
            const quint16 port = v4 ? quint16(ntohs(from.sin_port)) : quint16(0);
            const char* bytes = static_cast<const char*>(parts[i].iov_base);
            const qsizetype size = qsizetype(messages[i].msg_len);
            if (!loopbackAdmits(v4, address, port)) {
                ++refused_;
                continue;
            }
            if (accepts(lastSender_, port, QByteArrayView(bytes, size)))
                enqueue(QByteArray(bytes, size), lastSender_, port);
        }
        left -= std::size_t(got);
        if (std::size_t(got) < want) break;
    }
    limited = left == 0;
    return true;
#else
    Q_UNUSED(limited);
    return false;
#endif
}

void UdpSocket::drain()
{
    bool limited = false;
    if (!drainNative(limited)) {
        // Qt does not signal again while a slot of ours runs, and a handler may wait in a nested
        // loop for a long time: what is pending is read here, up to the limit.
        std::size_t left = ReadLimit;
        while (left > 0 && socket_->state() == QAbstractSocket::BoundState &&
               socket_->hasPendingDatagrams()) {
            QNetworkDatagram d = socket_->receiveDatagram();
            if (!d.isValid()) break;
            --left;
            const quint16 port = quint16(d.senderPort());
            bool v4 = false;
            const quint32 address = d.senderAddress().toIPv4Address(&v4);
            if (!loopbackAdmits(v4, address, port)) {
                ++refused_;
                continue;
            }
            if (accepts(d.senderAddress(), port, d.data())) enqueue(d.data(), d.senderAddress(), port);
        }
        limited = left == 0;
    }
    // The rest waits for a later turn: what the window has to do runs first.
    if (limited) postRead();
    if (!queue_.empty()) postDispatch();
}

bool UdpSocket::accepts(const QHostAddress& sender, quint16 port, QByteArrayView bytes)
{
    if (!accept_ || accept_(sender, port, bytes)) return true;
    ++refused_;
    return false;
}

void UdpSocket::postRead()
{
    // The notifier would fire again at once; it waits until the posted turn has read.
    if (reader_) reader_->setEnabled(false);
    if (readPosted_) return;
    readPosted_ = true;
    QCoreApplication::postEvent(this, new QEvent(ReadEvent));
}

void UdpSocket::enqueue(QByteArray bytes, const QHostAddress& sender, quint16 port)
{
    if (queue_.size() >= MaxQueued) {
        ++dropped_;
        return;
    }
    queue_.push_back({std::move(bytes), sender, port});
}

void UdpSocket::holdDispatchForTest(bool hold)
{
    dispatchHeld_ = hold;
    if (!hold && !queue_.empty()) postDispatch();
}

void UdpSocket::postDispatch()
{
    if (dispatchPosted_ || dispatchHeld_) return;
    dispatchPosted_ = true;
    QCoreApplication::postEvent(this, new QEvent(DispatchEvent)); // the event queue owns it
}

bool UdpSocket::event(QEvent* e)
{
    if (e->type() == DispatchEvent) {
        dispatchBatch();
        return true;
    }
    if (e->type() == ReadEvent) {
        readPosted_ = false;
        if (reader_) reader_->setEnabled(true);
        if (isBound()) drain();
        return true;
    }
    return QObject::event(e);
}

void UdpSocket::dispatchBatch()
{
    dispatchPosted_ = false;
    if (dispatchHeld_) return;
    // One event for many datagrams: the window repaints once per batch, not once per datagram.
    QElapsedTimer turn;
    turn.start();
    const qint64 budgetNs = qint64(batchBudget_.count()) * 1000;
    const QPointer<UdpSocket> alive(this); // a handler may close the window that owns us
    while (!queue_.empty()) {
        Datagram d = std::move(queue_.front());
        queue_.pop_front();
        // Posted before the handler runs, so a nested loop inside it delivers what follows; this
        // batch goes on from the head of the queue once the handler returns.
        if (!queue_.empty()) postDispatch();
        emit dataArrival(d.bytes, d.sender, d.port);
        if (!alive) return;
        if (turn.nsecsElapsed() >= budgetNs) break;
    }
    if (!queue_.empty()) postDispatch();
}

void UdpSocket::onQtError()
{
    if (inCall_) return;
    const int number = winsockNumber(socket_->error());
    const QString description = describeError(number) + QStringLiteral(": ") + socket_->errorString();
    // Raised from inside Qt's socket handling: the handler may show a box, so it runs later.
    QMetaObject::invokeMethod(
        this, [this, number, description] { emit socketError(number, description); }, Qt::QueuedConnection);
}

void UdpSocket::fail(int number, const QString& detail)
{
    lastError_ = number;
    lastErrorDescription_ = detail.isEmpty() ? describeError(number) : describeError(number) + ": " + detail;
}

QString UdpSocket::describeError(int number)
{
    switch (number) {
    case ErrPermissionDenied:
        return QStringLiteral("Permission denied");
    case ErrInvalidArgument:
        return QStringLiteral("Invalid argument");
    case ErrMessageTooLong:
        return QStringLiteral("Message too long");
    case ErrAddressInUse:
        return QStringLiteral("Address in use");
    case ErrAddressNotAvailable:
        return QStringLiteral("Address not available from the local machine");
    case ErrNetworkDown:
        return QStringLiteral("Network is down");
    case ErrNoBufferSpace:
        return QStringLiteral("No buffer space is available");
    case ErrHostNotFound:
        return QStringLiteral("Host not found");
    case ErrBadState:
        return QStringLiteral("Wrong protocol or connection state for the requested transaction or request");
    case ErrInvalidOp:
        return QStringLiteral("Invalid operation at current state");
    default:
        return QStringLiteral("Socket error %1").arg(number);
    }
}
