#pragma once
// How a TCP connection ended, beyond what QTcpSocket tells: Qt reports a reset by the peer and
// its orderly close alike, and closes its descriptor before reporting either. A second
// descriptor of the socket, kept from a moment it still stood, lets the end be read afterwards.

#include <QtGlobal>
#include <optional>

class TcpEnd
{
public:
    // The next close of descriptor resets the connection: the peer learns at once that what it
    // sent was not all taken, also while those bytes still sit in the buffers.
    static void resetOnClose(qintptr descriptor);

    TcpEnd() = default;
    ~TcpEnd() { release(); }
    TcpEnd(const TcpEnd&) = delete;
    TcpEnd& operator=(const TcpEnd&) = delete;

    // Keeps a second descriptor of the connected socket; false when none could be had.
    bool watch(qintptr descriptor);
    // Closes the second descriptor: only then does the connection close for good.
    void release();

    struct Seen
    {
        bool reset = false;        // the peer reset the connection
        qint64 unacknowledged = 0; // bytes sent that the peer's system has not acknowledged
        qint64 acknowledged = 0;   // bytes the peer's system has acknowledged
    };
    // The socket's state as the kernel has it; nothing when it is not watched.
    std::optional<Seen> seen() const;

private:
    int watched_ = -1;
};
