/*
 * Plays a chat user over a UDP socket. Frames come in through next, which deals with pings, and
 * reach the tests through receiveFrame, which first hands out what login set aside in held_. The
 * marker checks build on this: a numbered message is sent last, and whatever is read before it
 * must have come earlier.
 */
#include "support/PeerUser.h"

#include "connection/LoginRecords.h"
#include "window/frmClient.h"

namespace {

QString printable(const DatagramFrame::Fields& f)
{
    return printableDatagram(DatagramFrame::build(f.typeField, f.name, f.data));
}

} // namespace

PeerUser::PeerUser(QByteArray nick, QByteArray realName)
    : nick_(std::move(nick)), realName_(std::move(realName))
{
}

::testing::AssertionResult PeerUser::login(quint16 serverPort, const QByteArray& channel,
                                           const QByteArray& password)
{
    if (!bound()) return ::testing::AssertionFailure() << "peer socket not bound";
    peer_.setTarget(serverPort);
    // The port tells the server where this peer listens. The channel fills its fixed-width cell,
    // so the password follows it with no separator.
    const QString record = LoginRecords::connectRecord(
        QStringLiteral("5.01"), QStringLiteral("127.0.0.1"), peer_.port(),
        QString::fromLatin1(DatagramFrame::nameCell(channel) + password));
    send("CONNECT", record.toLatin1());
    for (;;) {
        // Reads with next, not receiveFrame: that would hand back the frame just put in held_, and
        // the loop would go round on it without end.
        const auto f = next(UdpPeer::DefaultTimeoutMs);
        if (!f) return ::testing::AssertionFailure() << nick_.constData() << ": no answer to CONNECT";
        if (f->type == "SERVER" && f->name.trimmed() == "CONNECT") break;
        if (f->type == "SERVER" && (f->name.trimmed() == "DUPUSER" || f->name.trimmed() == "FULL"))
            return ::testing::AssertionFailure() << nick_.constData() << ": refused, " << f->name.trimmed().constData();
        held_.push_back(*f);
    }
    // No answer to this record is awaited, so success means only that CONNECT was accepted; later
    // frames are left to receiveFrame.
    const QString info = LoginRecords::infoRecord(QString::fromLatin1(realName_), QStringLiteral("555-0100"),
                                                  QString(), QString(), QStringLiteral("peerhost"));
    send("INFO", info.toLatin1());
    return ::testing::AssertionSuccess();
}

void PeerUser::logoff()
{
    send("LOGOFF", " ");
}

bool PeerUser::send(const QByteArray& type, const QByteArray& data)
{
    return peer_.sendFrame(type, nick_, data);
}

bool PeerUser::sendFrame(const QByteArray& type, const QByteArray& name, const QByteArray& data)
{
    return peer_.sendFrame(type, name, data);
}

std::optional<PeerUser::Frame> PeerUser::next(int timeoutMs)
{
    for (;;) {
        // Each ping starts the wait afresh, so timeoutMs bounds the silence between frames and not
        // the whole call.
        auto f = peer_.receiveFrame(timeoutMs);
        if (!f) return f;
        if (f->type == "SERVER" && f->name.trimmed() == "PING") {
            send("PING", " ");
            continue;
        }
        return f;
    }
}

std::optional<PeerUser::Frame> PeerUser::receiveFrame(int timeoutMs)
{
    // Held frames arrived before anything still in the socket, so they go first to keep arrival
    // order.
    if (!held_.empty()) {
        Frame f = held_.front();
        held_.erase(held_.begin());
        return f;
    }
    return next(timeoutMs);
}

std::optional<PeerUser::Frame> PeerUser::waitFor(const QByteArray& type, const QByteArray& name, int timeoutMs)
{
    // Frames that don't match are dropped for good, and each one read restarts the timeout.
    while (auto f = receiveFrame(timeoutMs))
        if (f->type == type && (name.isEmpty() || f->name.trimmed() == name)) return f;
    return std::nullopt;
}

::testing::AssertionResult PeerUser::expectFrame(const QByteArray& type, const QByteArray& name,
                                                 const QByteArray& data, int timeoutMs)
{
    const auto f = receiveFrame(timeoutMs);
    if (!f) return ::testing::AssertionFailure() << nick_.constData() << ": nothing arrived";
    // Both sides are rebuilt as whole datagrams, so the comparison and the failure text show the
    // same bytes. The frame is used up even when it differs.
    const QByteArray want = DatagramFrame::build(type, name, data);
    const QByteArray got = DatagramFrame::build(f->typeField, f->name, f->data);
    if (got == want && f->type == type) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << nick_.constData() << " got  " << printableDatagram(got).toStdString()
                                         << "\nexpected " << printableDatagram(want).toStdString();
}

std::vector<PeerUser::Frame> PeerUser::takeUntilMarker()
{
    // The number grows with each call ("marker 1", "marker 2"), so a late whisper from an earlier
    // check can't pass for this one. The data starts with the peer's own name cell as the
    // recipient; the whisper is expected back with the text alone.
    const QByteArray text = "marker " + QByteArray::number(++markers_);
    send("WHISPER", DatagramFrame::nameCell(nick_) + text);
    std::vector<Frame> before;
    while (auto f = receiveFrame()) {
        if (f->type == "WHISPER" && f->name.trimmed() == nick_ && f->data == text) return before;
        before.push_back(*f);
    }
    // Fails the test here, because the list returned may be empty and would then look like a
    // passed check to nothingBeforeMarker.
    ADD_FAILURE() << nick_.constData() << ": the marker never came back";
    return before;
}

::testing::AssertionResult PeerUser::nothingBeforeMarker()
{
    const auto before = takeUntilMarker();
    if (before.empty()) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    failure << nick_.constData() << " got before the marker:";
    for (const Frame& f : before) failure << "\n  " << printable(f).toStdString();
    return failure;
}

void PeerUser::clear()
{
    // markers_ keeps its count, so a marker still on its way after this can't match a later one.
    held_.clear();
    peer_.clear();
}

::testing::AssertionResult nothingSentBeforeMarker(UdpPeer& server, frmClient& client)
{
    // Shared by all calls in the process, so no two markers have the same text. Just one frame is
    // read, so datagrams left unread from before the action also fail the check.
    static int count = 0;
    const QByteArray text = "marker " + QByteArray::number(++count);
    client.Send_UDP_Message(QStringLiteral("MARKER"), QStringLiteral("marker"), QString::fromLatin1(text));
    const auto f = server.receiveFrame();
    if (!f) return ::testing::AssertionFailure() << "the marker never arrived";
    if (f->type == "MARKER" && f->data == text) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "sent before the marker: "
                                         << printable(*f).toStdString();
}
