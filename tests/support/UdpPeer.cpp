/*
 * Plays the other end of a UDP conversation on the loopback address. Sending goes through
 * sendTo(), by default to target_, and reading goes through receive(), which waits with the event
 * loop running and takes one datagram off the socket. The expect functions compare that datagram
 * byte for byte and return an AssertionResult with both sides made printable. Datagrams are taken
 * in the order they arrived, so expectations have to follow that order.
 */
#include "support/UdpPeer.h"

#include "support/FreePorts.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkDatagram>
#include <QTimer>
#include <QVariant>

UdpPeer::UdpPeer()
{
    // A port below 32000: the client holds the server's port in 16 bits.
    for (int attempt = 0; attempt < 20 && !bound(); ++attempt)
        socket_.bind(QHostAddress::LocalHost, freeUdpPort(), QAbstractSocket::DontShareAddress);
    // Bursts in tests are sent before anyone reads: let them wait in the socket.
    socket_.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(4 * 1024 * 1024));
}

bool UdpPeer::send(const QByteArray& datagram)
{
    return sendTo(target_, datagram);
}

bool UdpPeer::sendTo(quint16 port, const QByteArray& datagram)
{
    if (!bound() || port == 0) return false;
    // A failed write returns -1, which equals no size.
    return socket_.writeDatagram(datagram, QHostAddress::LocalHost, port) == datagram.size();
}

bool UdpPeer::sendFrame(const QByteArray& type, const QByteArray& name, const QByteArray& data)
{
    return send(DatagramFrame::build(type, name, data));
}

bool UdpPeer::waitForDatagram(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Looked at before each wait, because readyRead does not come again for a datagram that is
    // already waiting unread.
    while (!socket_.hasPendingDatagrams()) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0) return false;
        // The event loop keeps running meanwhile: a socket or process under test may need it.
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&socket_, &QUdpSocket::readyRead, &loop, &QEventLoop::quit);
        // With 120 ms left and nothing arriving, the waits are about 50, 50 and 20 ms. A timeout
        // of 0 only looks at what is already there.
        timer.start(int(qMin<qint64>(left, 50)));
        loop.exec();
    }
    return true;
}

std::optional<UdpPeer::Received> UdpPeer::receive(int timeoutMs)
{
    if (!waitForDatagram(timeoutMs)) return std::nullopt;
    const QNetworkDatagram d = socket_.receiveDatagram();
    if (!d.isValid()) return std::nullopt;
    return Received{d.data(), d.senderAddress(), quint16(d.senderPort())};
}

std::optional<DatagramFrame::Fields> UdpPeer::receiveFrame(int timeoutMs)
{
    const auto r = receive(timeoutMs);
    if (!r) return std::nullopt;
    // The datagram is used up here even if its bytes do not parse as a frame.
    return DatagramFrame::parse(r->bytes);
}

::testing::AssertionResult UdpPeer::expect(const QByteArray& expected, int timeoutMs)
{
    const auto r = receive(timeoutMs);
    if (!r)
        return ::testing::AssertionFailure() << "no datagram within " << timeoutMs << " ms; expected \""
                                             << printableDatagram(expected).toStdString() << "\"";
    // A datagram that differs has already been removed, so the next call sees the one after it.
    if (r->bytes != expected)
        return ::testing::AssertionFailure()
               << "got      \"" << printableDatagram(r->bytes).toStdString() << "\"\nexpected \""
               << printableDatagram(expected).toStdString() << "\"";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult UdpPeer::expectFrame(const QByteArray& type, const QByteArray& name,
                                                const QByteArray& data, int timeoutMs)
{
    return expect(DatagramFrame::build(type, name, data), timeoutMs);
}

::testing::AssertionResult UdpPeer::expectNothingYet()
{
    // This does not wait, so it speaks only for what has arrived by now. On failure it takes out
    // the first datagram to show it and leaves any others.
    if (!socket_.hasPendingDatagrams()) return ::testing::AssertionSuccess();
    const QNetworkDatagram d = socket_.receiveDatagram();
    return ::testing::AssertionFailure()
           << "unexpected datagram \"" << printableDatagram(d.data()).toStdString() << "\"";
}

void UdpPeer::clear()
{
    // Drops only what has already arrived; a datagram still on its way will be seen by the next
    // receive().
    while (socket_.hasPendingDatagrams())
        socket_.receiveDatagram();
}

QString printableDatagram(const QByteArray& bytes)
{
    QString out;
    for (const char ch : bytes) {
        // A plain char may be signed, so bytes from 0x80 up would compare as negative without the
        // cast.
        const auto b = uchar(ch);
        // The backslash is escaped too, so a literal one cannot be mistaken for the start of an
        // escape: the bytes 41 0A 5C print as A\x0a\x5c.
        if (b >= 0x20 && b < 0x7f && b != '\\')
            out += QChar(b);
        else
            out += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
    }
    return out;
}
