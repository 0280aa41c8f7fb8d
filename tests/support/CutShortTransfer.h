#pragma once
// Transfers that one side ends part of the way, for the tests of the transfer and of its window.
// Both ends' buffers are pinned small (FileTransfer::setSocketBuffersForTest for the transfers,
// pinPeer for a test's own socket), so that what can still be in flight when a side stops is
// known, and the file is larger than the part through plus all of that: the sender has then not
// handed every byte over, and can tell that the file was cut short, on any machine.
// Near the end, the receiver resets the moment the sender has handed its last block over, while
// that block still waits in the sender's own queue, which the kernel has not taken.

#include "connection/FileTransfer.h"
#include "support/TestBytes.h"

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>
#include <cerrno>
#include <memory>
#include <poll.h>
#include <sys/socket.h>

namespace CutShortTransfer {

constexpr int SocketBuffer = 64 * 1024; // the kernel keeps up to twice this in each buffer
constexpr qint64 FileSize = 2 << 20;
constexpr qint64 CutAfter = 512 * 1024; // bytes through before a side stops

// At most in flight beyond what the receiver took: the sender's queue, the sender's send and the
// receiver's receive buffer in the kernel, and a peer socket's own read buffer.
constexpr qint64 MaxInFlight =
    FileTransfer::QueueLimit + FileTransfer::BlockSize + 2 * (2 * SocketBuffer) + SocketBuffer;
static_assert(CutAfter + MaxInFlight < FileSize);

// A receiver that stops storing (its file size limit reached): while the sender still sends a file
// larger than the buffers, and where the whole file had left the sender before it stopped.
struct StopCase
{
    qint64 size;
    unsigned long limit; // the receiver's file size limit
    const char* name;
};
inline constexpr StopCase StopCases[] = {{FileSize, CutAfter + 100, "still sending"}, {10000, 4096, "everything sent"}};

inline QByteArray fileBytes()
{
    return randomBytes(FileSize);
}

// A test's own socket that takes the file: its kernel and read buffers pinned too.
inline void pinPeer(QTcpSocket& socket)
{
    socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, SocketBuffer);
    socket.setReadBufferSize(SocketBuffer);
}

// What the sender's socket held when the receiver reset: the bytes that never left the process.
struct ResetAtAllSent
{
    bool done = false;
    qint64 queued = -1; // in the sender's own queue, not the kernel's
    bool seen = false;  // the reset had reached the sender's socket before its queue could move
};

// At the sender's allSent the receiver closes as one with bytes unread does, by a reset (made
// certain here, whatever its buffers hold at that moment), and waits until the sender's socket
// has it. The sender's event loop has not run since its last block went into the queue, so
// that block, at least, can never be written: the sender must take the transfer as cut short.
inline std::shared_ptr<ResetAtAllSent> resetAtAllSent(FileTransfer& sender, QTcpSocket& receiver)
{
    auto state = std::make_shared<ResetAtAllSent>();
    QObject::connect(&sender, &FileTransfer::allSent, &receiver, [&sender, &receiver, state] {
        auto* out = sender.findChild<QTcpSocket*>();
        if (!out || state->done) return;
        state->done = true;
        state->queued = out->bytesToWrite();
        const linger reset{1, 0};
        ::setsockopt(int(receiver.socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        receiver.abort();
        pollfd hangUp{int(out->socketDescriptor()), 0, 0}; // error and hang-up are always reported
        state->seen = ::poll(&hangUp, 1, 5000) == 1 && (hangUp.revents & (POLLERR | POLLHUP));
    });
    return state;
}

// Whether the peer of socket resets the connection within timeoutMs: the reset's error is read
// before the socket's own event handling could take it for an orderly close (Qt reports both
// alike). Called where no event has run since the peer closed.
inline bool resetArrives(const QTcpSocket& socket, int timeoutMs = 5000)
{
    const int fd = int(socket.socketDescriptor());
    pollfd hangUp{fd, 0, 0};
    if (fd < 0 || ::poll(&hangUp, 1, timeoutMs) != 1) return false;
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == ECONNRESET;
}

} // namespace CutShortTransfer
