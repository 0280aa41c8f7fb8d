#pragma once
// Transfers that one side ends part of the way, for the tests of the transfer and of its window.
// Both ends' buffers are pinned small (FileTransfer::setSocketBuffersForTest for the transfers,
// pinPeer for a test's own socket), so that what can still be in flight when a side stops is
// known, and the file is larger than the part through plus all of that: the sender has then not
// handed every byte over, and can tell that the file was cut short, on any machine.

#include "connection/FileTransfer.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QTcpSocket>

namespace CutShortTransfer {

constexpr int SocketBuffer = 64 * 1024; // the kernel keeps up to twice this in each buffer
constexpr qint64 FileSize = 2 << 20;
constexpr qint64 CutAfter = 512 * 1024; // bytes through before a side stops

// At most in flight beyond what the receiver took: the sender's queue, the sender's send and the
// receiver's receive buffer in the kernel, and a peer socket's own read buffer.
constexpr qint64 MaxInFlight =
    FileTransfer::QueueLimit + FileTransfer::BlockSize + 2 * (2 * SocketBuffer) + SocketBuffer;
static_assert(CutAfter + MaxInFlight < FileSize);

inline QByteArray fileBytes()
{
    QByteArray bytes(FileSize, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), FileSize / 4);
    return bytes;
}

// A test's own socket that takes the file: its kernel and read buffers pinned too.
inline void pinPeer(QTcpSocket& socket)
{
    socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, SocketBuffer);
    socket.setReadBufferSize(SocketBuffer);
}

} // namespace CutShortTransfer
