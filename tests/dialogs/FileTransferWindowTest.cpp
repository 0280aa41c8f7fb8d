// File transfer end to end at ztchat-server on 127.0.0.1: the window in-process on one side,
// the peer user with a TCP socket of the test on the other. The transfer port is moved to a
// free one for each test.

#include "connection/FileTransfer.h"
#include "connection/ServerLink.h"
#include "dialogs/frmFileTransfer.h"
#include "platform/AppPath.h"
#include "platform/NameLookup.h"
#include "platform/UserFolders.h"
#include "support/CutShortTransfer.h"
#include "support/FileSizeLimit.h"
#include "support/TestBytes.h"
#include "window/ServerConnectedWindow.h"

#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHostInfo>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <cerrno>
#include <cstring>

namespace {

class FileTransferWindowTest : public ServerConnectedWindowTest
{
protected:
    void SetUp() override
    {
        port = freeTcpPort();
        FileTransfer::setPortForTest(port);
        ServerConnectedWindowTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(login(bob));
        ASSERT_TRUE(Pump::waitFor([&] { return bobRow() >= 0; }, 5000));
        bob.takeUntilMarker(); // the log-in's channel answers
    }
    void TearDown() override
    {
        ServerConnectedWindowTest::TearDown();
        FileTransfer::setPortForTest(0);
        FileTransfer::setSocketBuffersForTest(0);
    }

    int bobRow()
    {
        for (int i = 0; i < w().lstUsers[1]->count(); ++i)
            if (w().lstUsers[1]->item(i)->text().trimmed() == QLatin1String("Bob")) return i;
        return -1;
    }
    frmFileTransfer* window() { return Forms::find<frmFileTransfer>(); }
    bool windowGone()
    {
        return Pump::waitFor([&] { return window() == nullptr; }, 5000);
    }
    // Bob refuses; once the refusal's box is answered the client has handled it.
    void bobDeclines()
    {
        script()
            .expectMsgBox(QStringLiteral("Bob has declined your file transfer request.   "))
            .title(QStringLiteral("File Transfer Declined"));
        bob.send("DENYFILE", DatagramFrame::nameCell(QByteArray("me")) + "Bob");
        ASSERT_TRUE(Pump::waitFor([&] { return !script().pendingExpectations(); }, 5000));
    }

    // Send File to Bob with the file at path: the offer reaches Bob, the window waits.
    void offerToBob(const QString& path, const QByteArray& expectedData)
    {
        w().lstUsers[1]->setCurrentRow(bobRow());
        script().expectOpenFile(path);
        w().mnuSendFile_Click();
        ASSERT_TRUE(window());
        const auto offer = bob.waitFor("FILESEND");
        ASSERT_TRUE(offer);
        EXPECT_EQ(offer->name, DatagramFrame::nameCell(QByteArray("me")));
        EXPECT_EQ(offer->data, expectedData);
    }
    // Bob accepts: the server tells the window his address, its next poll connects.
    std::unique_ptr<QTcpSocket> bobAccepts(QTcpServer& bobListener)
    {
        EXPECT_TRUE(bobListener.listen(QHostAddress::LocalHost, port));
        bob.send("ACCEPTFILE", DatagramFrame::nameCell(QByteArray("me")) + "Bob");
        EXPECT_TRUE(Pump::waitFor([] { return G.FileAccepted; }, 5000));
        EXPECT_EQ(G.FileAcceptData, QStringLiteral("127.0.0.1"));
        EXPECT_TRUE(window()->tmrTransferReady.Enabled());
        EXPECT_EQ(window()->tmrTransferReady.Interval(), 500);
        window()->tmrTransferReady.tick();
        EXPECT_TRUE(Pump::waitFor([&] { return bobListener.hasPendingConnections(); }));
        return std::unique_ptr<QTcpSocket>(bobListener.nextPendingConnection());
    }
    // Bob offers a file; the box is answered Yes and the save dialog with target. Returns the
    // address the window tells Bob through the server.
    QByteArray bobOffers(const QByteArray& data, const QString& target)
    {
        script().expectMsgBox(QStringLiteral("Bob would like to send you file"), Mb::Yes);
        script().expectSaveFile(target);
        bob.send("SENDFILE", DatagramFrame::nameCell(QByteArray("me")) + data);
        const auto accept = bob.waitFor("SERVER", "ACCEPTFILE");
        if (!accept) return {};
        return accept->data;
    }
    std::unique_ptr<QTcpSocket> connectToWindow()
    {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(Pump::waitFor([&] { return s->state() == QAbstractSocket::ConnectedState; }));
        return s;
    }

    // A file that one side stops part of the way, over connections with pinned buffers.
    static constexpr qint64 BigSize = CutShortTransfer::FileSize;
    QString writeBigFile(const QString& name)
    {
        FileTransfer::setSocketBuffersForTest(CutShortTransfer::SocketBuffer);
        return writeScratchFile(name, CutShortTransfer::fileBytes());
    }
    // The window sends a big file to Bob, whose own transfer (another client's) takes it.
    void windowSendsTo(FileTransfer& bobSide)
    {
        offerToBob(writeBigFile(QStringLiteral("big.bin")), QByteArray::number(BigSize) + " big.bin");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(bobSide.listen(QHostAddress::LocalHost, port, scratchFile(QStringLiteral("bob.bin")), BigSize));
        bob.send("ACCEPTFILE", DatagramFrame::nameCell(QByteArray("me")) + "Bob");
        ASSERT_TRUE(Pump::waitFor([] { return G.FileAccepted; }, 5000));
        window()->tmrTransferReady.tick();
        ASSERT_TRUE(Pump::waitFor([&] { return bobSide.state() == FileTransfer::Connected; }));
    }
    // The window sends a big file to Bob, whose end of the connection, with its buffers pinned,
    // is returned.
    std::unique_ptr<QTcpSocket> bobTakesTheBigFile(QTcpServer& bobListener)
    {
        offerToBob(writeBigFile(QStringLiteral("big.bin")), QByteArray::number(BigSize) + " big.bin");
        if (HasFatalFailure()) return nullptr;
        auto in = bobAccepts(bobListener);
        if (in) CutShortTransfer::pinPeer(*in);
        return in;
    }
    // Bob's own transfer sends a big file to the window.
    void windowReceivesFrom(FileTransfer& bobSide)
    {
        const QString source = writeBigFile(QStringLiteral("big.bin"));
        const QString target = scratchFile(QStringLiteral("got.bin"));
        QFile::remove(target); // no Replace box
        ASSERT_FALSE(bobOffers(QByteArray::number(BigSize) + " x.bin", target).isEmpty());
        QObject::connect(&bobSide, &FileTransfer::connected, [&bobSide, source] { bobSide.send(source, BigSize); });
        bobSide.connectTo(QHostAddress::LocalHost, port);
        ASSERT_TRUE(Pump::waitFor([&] { return bobSide.state() == FileTransfer::Connected; }));
    }
    bool partWayThrough(const FileTransfer& t)
    {
        return Pump::waitFor([&] { return t.count() >= CutShortTransfer::CutAfter; }, 5000) &&
               t.count() < BigSize;
    }

    quint16 port = 0;
    PeerUser bob{"Bob"};
};

} // namespace

TEST_F(FileTransferWindowTest, SendsTheFileToTheAcceptingPeer)
{
    struct Case
    {
        qint64 size;
        const char* caption;
    };
    const Case cases[] = {{5000, "5000 of 5000 sent. 100%"},
                          {4096, "4096 of 4096 sent. 100%"},
                          {0, "File Transfer Progress"}};
    for (const Case& c : cases) {
        const QByteArray bytes = randomBytes(c.size);
        const QString path = writeScratchFile(QStringLiteral("my file.bin"), bytes);
        offerToBob(path, QByteArray::number(c.size) + " my file.bin");
        if (HasFatalFailure()) return;
        frmFileTransfer* win = window();
        EXPECT_EQ(win->lblStatus->text(), QStringLiteral("Status: Awaiting acknowledgement from recipient"));
        EXPECT_EQ(win->windowTitle(), QStringLiteral("File Transfer on IP Address 127.0.0.1"));
        EXPECT_EQ(win->sbrPanels[2]->text(), path);
        QTcpServer bobListener;
        auto in = bobAccepts(bobListener);
        ASSERT_TRUE(in);
        QByteArray got;
        ASSERT_TRUE(Pump::waitFor([&] {
            got += in->readAll();
            return got.size() >= c.size && win->lblStatus->text() == QLatin1String("Waiting for transfer to complete...");
        }));
        EXPECT_EQ(got, bytes);
        EXPECT_EQ(win->fraProgress->title(), QLatin1String(c.caption));
        in->close();
        EXPECT_TRUE(windowGone()) << c.size;
    }
}

TEST_F(FileTransferWindowTest, ReceivesTheFileHoweverItArrives)
{
    const QString target = scratchFile(QStringLiteral("got.bin"));
    EXPECT_EQ(bobOffers("5000 x.bin", target), QByteArray("127.0.0.1"));
    frmFileTransfer* win = window();
    ASSERT_TRUE(win);
    EXPECT_EQ(win->windowTitle(), QStringLiteral("File Transfer on IP Address 127.0.0.1"));
    EXPECT_EQ(win->lblStatus->text(), QStringLiteral("Status:"));
    EXPECT_FALSE(win->cmdWarning->isVisible());
    auto s = connectToWindow();
    const QByteArray bytes = randomBytes(5000);
    s->write(bytes.left(1));
    ASSERT_TRUE(Pump::waitFor([&] { return win->fraProgress->title() == QLatin1String("Transferred 1 out of 5000"); }));
    EXPECT_EQ(win->lblStatus->text(), QStringLiteral("Connected to remote computer.  Transferring file..."));
    script().expectMsgBox(QStringLiteral("File transfer complete!"));
    s->write(bytes.mid(1));
    EXPECT_TRUE(windowGone());
    EXPECT_TRUE(Pump::waitFor([&] { return s->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(readWholeFile(target), bytes);
    EXPECT_EQ(script().records(PromptKind::MsgBox).size(), 2u); // the offer and one completion
    EXPECT_EQ(script().last()->title, App_Title);
    EXPECT_EQ(script().last()->icon, 0);
}

// Thousands of steps over real connections, on either side: the bar and the caption change at
// the first step, at the pacing timer's ticks and once more at the end, with the exact count,
// never at every step; each tick shows the latest count.
TEST_F(FileTransferWindowTest, ProgressIsShownAtThePacingTimersTicksAndExactlyAtTheEnd)
{
    constexpr qint64 Size = (4 << 20) + 5; // 2049 blocks
    constexpr qint64 TickEvery = 512 * 1024;
    const QByteArray bytes = randomBytes(Size);
    for (const bool sending : {true, false}) {
        SCOPED_TRACE(sending ? "sending" : "receiving");
        const auto caption = [sending](qint64 n) {
            return sending ? QStringLiteral("%1 of %2 sent. %3%").arg(n).arg(Size).arg(n * 100 / Size)
                           : QStringLiteral("Transferred %1 out of %2").arg(n).arg(Size);
        };
        // Both ends' buffers pinned: a turn of the loop moves a bounded part of the file.
        FileTransfer::setSocketBuffersForTest(CutShortTransfer::SocketBuffer);
        QTcpServer bobListener;
        std::unique_ptr<QTcpSocket> peer;
        const QString target = scratchFile(QStringLiteral("got.bin"));
        if (sending) {
            offerToBob(writeScratchFile(QStringLiteral("big.bin"), bytes), QByteArray::number(Size) + " big.bin");
        } else {
            QFile::remove(target);
            ASSERT_FALSE(bobOffers(QByteArray::number(Size) + " x.bin", target).isEmpty());
        }
        if (HasFatalFailure()) return;
        QPointer<frmFileTransfer> win = window();
        ASSERT_TRUE(win);
        int updates = 0;
        QObject::connect(win->ProgressBar1, &QProgressBar::valueChanged, [&] { ++updates; });
        QString captionAtTheEnd;
        int valueAtTheEnd = -1;
        const auto atTheEnd = [&] {
            captionAtTheEnd = win->fraProgress->title();
            valueAtTheEnd = win->ProgressBar1->value();
        };
        if (sending) {
            peer = bobAccepts(bobListener);
            ASSERT_TRUE(peer);
            CutShortTransfer::pinPeer(*peer);
        } else {
            script().expectMsgBox(QStringLiteral("File transfer complete!")).during(atTheEnd);
            peer = connectToWindow();
        }

        int ticks = 0;
        qint64 tickedAt = 0;
        qint64 written = 0; // receiving: Bob's, in portions, so that the file comes in many arrivals
        QByteArray got;
        ASSERT_TRUE(Pump::waitFor(
            [&] {
                if (sending) got += peer->readAll();
                if (!sending && written < Size && peer->bytesToWrite() == 0) {
                    const qint64 n = std::min<qint64>(64 * 1024, Size - written);
                    peer->write(bytes.mid(written, n));
                    written += n;
                }
                if (!win || (!sending && !script().pendingExpectations())) return true; // received, confirmed
                const qint64 count = win->Winsock1->count();
                if (count - tickedAt >= TickEvery && count < Size) {
                    EXPECT_TRUE(win->tmrProgress.Enabled());
                    EXPECT_EQ(win->tmrProgress.Interval(), frmFileTransfer::ProgressMs);
                    win->tmrProgress.tick();
                    ++ticks;
                    tickedAt = count;
                    EXPECT_EQ(win->fraProgress->title(), caption(count));
                }
                return sending && got.size() >= Size &&
                       win->lblStatus->text() == QLatin1String("Waiting for transfer to complete...");
            },
            20000));
        if (sending) {
            atTheEnd();
            EXPECT_FALSE(win->tmrProgress.Enabled());
            EXPECT_EQ(got, bytes);
        } else {
            EXPECT_FALSE(script().pendingExpectations());
            EXPECT_EQ(readWholeFile(target), bytes);
        }
        EXPECT_GE(ticks, 4);
        EXPECT_LE(updates, ticks + 2) << "the first step, one a tick and the end";
        EXPECT_EQ(captionAtTheEnd, caption(Size));
        EXPECT_EQ(valueAtTheEnd, int(Size));
        peer->close();
        ASSERT_TRUE(windowGone());
        FileTransfer::setSocketBuffersForTest(0);
    }
}

TEST_F(FileTransferWindowTest, ReplacesAnExistingLongerFileOnlyAfterAskingAndWithoutExecuteBits)
{
    const QString target = writeScratchFile(QStringLiteral("old.sh"), randomBytes(10000));
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner | QFileDevice::ExeGroup);
    script().expectMsgBox(QStringLiteral("would like to send you file"), Mb::Yes);
    script().expectSaveFile(target);
    script().expectMsgBox(target + QStringLiteral(" already exists.  Replace it?"), Mb::No).title(QStringLiteral("Replace File"));
    script().expectSaveFile(target);
    script().expectMsgBox(QStringLiteral(" already exists.  Replace it?"), Mb::Yes);
    bob.send("SENDFILE", DatagramFrame::nameCell(QByteArray("me")) + "5000 old.sh");
    ASSERT_TRUE(bob.waitFor("SERVER", "ACCEPTFILE"));
    const auto boxes = script().records(PromptKind::MsgBox);
    EXPECT_EQ(boxes[1].icon, Mb::Exclamation);
    EXPECT_EQ(boxes[1].buttons, Mb::YesNo);
    const auto& requests = script().fileRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0].confirmOverwrite);
    EXPECT_EQ(requests[1].fileName, QStringLiteral("old.sh")); // the same name again
    EXPECT_EQ(requests[1].initialDir, scratch());

    auto s = connectToWindow();
    const QByteArray bytes = randomBytes(5000);
    script().expectMsgBox(QStringLiteral("File transfer complete!"));
    s->write(bytes);
    EXPECT_TRUE(windowGone());
    EXPECT_EQ(readWholeFile(target), bytes);
    EXPECT_FALSE(QFile::permissions(target) & (QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup |
                                               QFileDevice::ExeOther));
}

TEST_F(FileTransferWindowTest, OfferedNameIsProposedBareInTheDownloadFolder)
{
    script().expectMsgBox(QStringLiteral("Bob would like to send you file \"../../x/.bashrc\" at a size of 10 bytes."),
                          Mb::Yes)
        .title(QStringLiteral("Incoming File Transfer Request"));
    script().expectSaveFile(QString()); // cancelled: the offer is declined
    bob.send("SENDFILE", DatagramFrame::nameCell(QByteArray("me")) + "10 ../../x/.bashrc");
    const auto deny = bob.waitFor("SERVER", "DENYFILE");
    ASSERT_TRUE(deny);
    EXPECT_EQ(deny->data, QByteArray("me"));
    ASSERT_EQ(script().fileRequests().size(), 1u);
    const FileDialogRequest& req = script().fileRequests()[0];
    EXPECT_EQ(req.fileName, QStringLiteral(".bashrc"));
    EXPECT_EQ(req.initialDir, UserFolders::downloads());
    EXPECT_NE(req.initialDir, App_Path());
    EXPECT_EQ(script().records(PromptKind::MsgBox)[0].buttons, Mb::YesNo);
    EXPECT_EQ(script().records(PromptKind::MsgBox)[0].icon, 0);
    EXPECT_FALSE(window());
}

TEST_F(FileTransferWindowTest, ListenerTakesOneConnectionAndDropsBytesBeyondTheOffer)
{
    const QString target = scratchFile(QStringLiteral("got.bin"));
    ASSERT_FALSE(bobOffers("5000 x.bin", target).isEmpty());
    auto s = connectToWindow();
    QTcpSocket second;
    second.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(Pump::waitFor([&] { return second.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(second.error(), QAbstractSocket::ConnectionRefusedError);

    const QByteArray bytes = randomBytes(6000);
    script().expectMsgBox(QStringLiteral("File transfer complete!"));
    s->write(bytes);
    EXPECT_TRUE(windowGone());
    Pump::events(5);
    EXPECT_EQ(readWholeFile(target), bytes.left(5000));
}

TEST_F(FileTransferWindowTest, ListenerClosesAtItsTimeOutAndTheWindowStays)
{
    ASSERT_FALSE(bobOffers("5000 x.bin", scratchFile(QStringLiteral("got.bin"))).isEmpty());
    frmFileTransfer* win = window();
    EXPECT_TRUE(win->tmrListenTimeout.Enabled());
    EXPECT_EQ(win->tmrListenTimeout.Interval(), 120000);
    win->tmrStatus.tick();
    EXPECT_EQ(win->sbrPanels[1]->text(), QStringLiteral("Listening"));
    win->tmrListenTimeout.tick();
    EXPECT_FALSE(win->tmrListenTimeout.Enabled());
    EXPECT_EQ(win->lblStatus->text(), QStringLiteral("Status: No connection from the sender within 120 seconds"));
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(Pump::waitFor([&] { return late.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(late.error(), QAbstractSocket::ConnectionRefusedError);
    ASSERT_EQ(window(), win);
    win->cmdCancel->click();
    EXPECT_TRUE(windowGone());
}

TEST_F(FileTransferWindowTest, ASenderThatStopsMidwayIsToldAsAFailure)
{
    const QString target = scratchFile(QStringLiteral("got.bin"));
    ASSERT_FALSE(bobOffers("5000 x.bin", target).isEmpty());
    auto s = connectToWindow();
    s->write(randomBytes(2000));
    ASSERT_TRUE(Pump::waitFor([&] { return window()->Winsock1->count() == 2000; }));
    window()->tmrProgress.tick(); // the bytes may have come as more than one arrival
    EXPECT_EQ(window()->fraProgress->title(), QLatin1String("Transferred 2000 out of 5000"));
    script().expectMsgBox(QStringLiteral("The file transfer ended after 2000 of 5000 bytes.")).title(QStringLiteral("File Transfer Failed"));
    s->close();
    EXPECT_TRUE(windowGone());
    EXPECT_EQ(script().last()->icon, Mb::Exclamation);
    EXPECT_EQ(readWholeFile(target).size(), 2000);
}

TEST_F(FileTransferWindowTest, AListenerThatCannotOpenDeclinesTheOffer)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, port));
    script().expectMsgBox(QStringLiteral("would like to send you file"), Mb::Yes);
    script().expectSaveFile(scratchFile(QStringLiteral("got.bin")));
    script().expectMsgBox(QStringLiteral("The file cannot be received: port %1 could not be opened.\r\n").arg(port))
        .title(QStringLiteral("File Transfer Failed"));
    bob.send("SENDFILE", DatagramFrame::nameCell(QByteArray("me")) + "5000 x.bin");
    ASSERT_TRUE(Pump::waitFor([&] { return !script().pendingExpectations(); }, 5000));
    EXPECT_TRUE(windowGone());
    // Everything the client answered, in order: the refusal and nothing else, before it or after.
    const auto answers = bob.takeUntilMarker();
    QByteArray seen;
    for (const auto& f : answers)
        seen += f.type + ' ' + f.name.trimmed() + ' ' + f.data + "; ";
    ASSERT_EQ(answers.size(), 1u) << seen.constData();
    EXPECT_EQ(answers[0].type, QByteArray("SERVER"));
    EXPECT_EQ(answers[0].name.trimmed(), QByteArray("DENYFILE"));
    EXPECT_EQ(answers[0].data, QByteArray("me"));
}

TEST_F(FileTransferWindowTest, DeclinesAnOfferWhileATransferRunsOrOnNo)
{
    script().expectMsgBox(QStringLiteral("would like to send you file"), Mb::No);
    bob.send("SENDFILE", DatagramFrame::nameCell(QByteArray("me")) + "5000 x.bin");
    auto deny = bob.waitFor("SERVER", "DENYFILE");
    ASSERT_TRUE(deny);
    EXPECT_EQ(deny->data, QByteArray("me"));

    ASSERT_FALSE(bobOffers("5000 x.bin", scratchFile(QStringLiteral("got.bin"))).isEmpty());
    frmFileTransfer* win = window();
    const QString path = G.FileOfferPath;
    bob.send("SENDFILE", DatagramFrame::nameCell(QByteArray("me")) + "99 other.bin"); // no box
    deny = bob.waitFor("SERVER", "DENYFILE");
    ASSERT_TRUE(deny);
    EXPECT_EQ(window(), win);
    EXPECT_EQ(G.FileOfferPath, path);
    EXPECT_EQ(G.FileOfferSize, 5000);

    // Send File is refused while the window is open: no dialog, nothing sent.
    w().lstUsers[1]->setCurrentRow(bobRow());
    w().mnuSendFile_Click();
    EXPECT_EQ(w().lblMessage->text(), QStringLiteral("A file transfer is already running"));
    EXPECT_FALSE(w().lblMessage->font().bold());
    EXPECT_EQ(w().tmrClearMessage.Interval(), 5000);
    EXPECT_TRUE(bob.nothingBeforeMarker());
}

TEST_F(FileTransferWindowTest, SendFileWithTheDialogCancelledSendsNothing)
{
    w().lstUsers[1]->setCurrentRow(bobRow());
    script().expectOpenFile(QString());
    w().mnuSendFile_Click();
    EXPECT_FALSE(window());
    EXPECT_TRUE(bob.nothingBeforeMarker());
    ASSERT_EQ(script().fileRequests().size(), 1u);
    EXPECT_EQ(script().fileRequests()[0].filter, QStringLiteral("All Files (*.*)|*.*"));
}

TEST_F(FileTransferWindowTest, ADeclineEndsOnlyTheWaitingOfferToThatUser)
{
    const QString path = writeScratchFile(QStringLiteral("f.bin"), randomBytes(100));
    offerToBob(path, "100 f.bin");
    if (HasFatalFailure()) return;
    frmFileTransfer* win = window();

    // Someone else's refusal is told but does not end Bob's offer.
    PeerUser carol("Carol");
    ASSERT_TRUE(login(carol));
    script().expectMsgBox(QStringLiteral("Carol has declined your file transfer request.   "));
    carol.send("DENYFILE", DatagramFrame::nameCell(QByteArray("me")) + "Carol");
    ASSERT_TRUE(Pump::waitFor([&] { return !script().pendingExpectations(); }, 5000));
    Pump::events(5);
    EXPECT_EQ(window(), win);

    script().expectMsgBox(QStringLiteral("Bob has declined your file transfer request.   "))
        .title(QStringLiteral("File Transfer Declined"));
    bob.send("DENYFILE", DatagramFrame::nameCell(QByteArray("me")) + "Bob             ");
    EXPECT_TRUE(windowGone());
    EXPECT_EQ(script().last()->icon, Mb::Exclamation);

    // With no window left a refusal is still told, and nothing else is done.
    bob.takeUntilMarker(); // Carol's arrival
    bobDeclines();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(bob.nothingBeforeMarker());
    EXPECT_FALSE(window());
}

TEST_F(FileTransferWindowTest, ALateAnswerEndsNothingAndStartsNothing)
{
    const QString path = writeScratchFile(QStringLiteral("f.bin"), randomBytes(5000));
    offerToBob(path, "5000 f.bin");
    if (HasFatalFailure()) return;
    QTcpServer bobListener;
    auto in = bobAccepts(bobListener);
    ASSERT_TRUE(in);
    frmFileTransfer* win = window();
    G.FileAcceptData = QString();
    bob.send("ACCEPTFILE", DatagramFrame::nameCell(QByteArray("me")) + "Bob");
    // Once the refusal is handled the client has handled both answers, and whatever it sent
    // back reaches Bob before his marker.
    bobDeclines();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(bob.nothingBeforeMarker());
    EXPECT_EQ(window(), win);
    EXPECT_TRUE(G.FileAcceptData.isEmpty());

    // No second connection: the poll stays off; were it on, its tick would connect before the
    // probe does, and the probe's connection would not be the next one Bob takes.
    EXPECT_FALSE(win->tmrTransferReady.Enabled());
    if (win->tmrTransferReady.Enabled()) win->tmrTransferReady.tick();
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(Pump::waitFor([&] {
        return bobListener.hasPendingConnections() && probe.state() == QAbstractSocket::ConnectedState;
    }));
    const std::unique_ptr<QTcpSocket> next(bobListener.nextPendingConnection());
    EXPECT_EQ(next->peerPort(), probe.localPort());
    EXPECT_EQ(window(), win);
    in->close();
    EXPECT_TRUE(windowGone());
}

TEST_F(FileTransferWindowTest, RetryReconnectsOnlyAfterAConnectionThatNeverStood)
{
    const QString path = writeScratchFile(QStringLiteral("f.bin"), randomBytes(10));
    offerToBob(path, "10 f.bin");
    if (HasFatalFailure()) return;
    frmFileTransfer* win = window();
    bob.send("ACCEPTFILE", DatagramFrame::nameCell(QByteArray("me")) + "Bob");
    ASSERT_TRUE(Pump::waitFor([] { return G.FileAccepted; }, 5000));
    win->tmrTransferReady.tick(); // nobody listens yet
    ASSERT_TRUE(Pump::waitFor([&] { return win->Winsock1->state() == FileTransfer::Error; }));
    win->tmrStatus.tick();
    EXPECT_EQ(win->sbrPanels[1]->text(), QStringLiteral("Error"));
    EXPECT_FALSE(win->cmdRetry->isHidden());

    QTcpServer bobListener;
    ASSERT_TRUE(bobListener.listen(QHostAddress::LocalHost, port));
    win->cmdRetry->click();
    EXPECT_TRUE(win->cmdRetry->isHidden());
    EXPECT_TRUE(win->tmrTransferReady.Enabled());
    win->tmrTransferReady.tick();
    ASSERT_TRUE(Pump::waitFor([&] { return bobListener.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> in(bobListener.nextPendingConnection());
    QByteArray got;
    ASSERT_TRUE(Pump::waitFor([&] {
        got += in->readAll();
        return got.size() == 10;
    }));
    in->close();
    EXPECT_TRUE(windowGone());
}

TEST_F(FileTransferWindowTest, MultiHomedWarningComesOnlyWhenLocalIPDiffers)
{
    const std::pair<const char*, bool> cases[] = {{"10.9.8.7", true}, {"127.0.0.1", false}};
    for (const auto& [localIp, shown] : cases) {
        G.MultiHomed = true;
        G.LocalIP = QString::fromLatin1(localIp);
        ASSERT_FALSE(bobOffers("5 x.bin", scratchFile(QStringLiteral("got.bin"))).isEmpty());
        frmFileTransfer* win = window();
        ASSERT_TRUE(win);
        EXPECT_EQ(!win->cmdWarning->isHidden(), shown) << localIp;
        if (shown) {
            script().expectMsgBox(QStringLiteral("You are currently using IP 10.9.8.7. \r\n\r\n"))
                .title(QStringLiteral("Multiple IP address warning"));
            win->cmdWarning->click();
            EXPECT_EQ(script().last()->icon, Mb::Information);
        }
        win->cmdCancel->click();
        ASSERT_TRUE(windowGone());
    }
}

// The window finds its address from the one the server connection resolved: with LastServer a
// name, opening either side looks nothing up, and it opens centred on the screen.
TEST_F(FileTransferWindowTest, EitherSideOpensCentredWithoutLookingANameUp)
{
    NameLookup::setForTest([](const QString& host, NameLookup::Done done) {
        QHostInfo info;
        if (host == QLatin1String("chat.test"))
            info.setAddresses({QHostAddress(QHostAddress::LocalHost)});
        else
            info.setError(QHostInfo::HostNotFound);
        done(info);
    });
    G.LastServer = QStringLiteral("chat.test"); // what the connection was made to
    const QString source = writeScratchFile(QStringLiteral("f.bin"), randomBytes(10));
    for (const bool sending : {true, false}) {
        SCOPED_TRACE(sending ? "sending" : "receiving");
        if (sending)
            offerToBob(source, "10 f.bin");
        else
            ASSERT_FALSE(bobOffers("10 x.bin", scratchFile(QStringLiteral("got.bin"))).isEmpty());
        if (HasFatalFailure()) return;
        frmFileTransfer* win = window();
        ASSERT_TRUE(win);
        EXPECT_EQ(NameLookup::count(), 0);
        EXPECT_EQ(win->windowTitle().toStdString(), "File Transfer on IP Address 127.0.0.1");
        if (!sending) { // the listener is bound to that address alone, not to every interface
            EXPECT_EQ(win->Winsock1->localAddress().toString().toStdString(), "127.0.0.1");
        }
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_NEAR(win->x() + win->width() / 2.0, screen.x() + screen.width() / 2.0, 1.5);
        EXPECT_NEAR(win->y() + win->height() / 2.0, screen.y() + screen.height() / 2.0, 1.5);
        win->cmdCancel->click();
        ASSERT_TRUE(windowGone());
    }
}

// The latest connection attempt found no address for its server: the window finds none either,
// and looks no name up in its place. A resolver that knows no name, localhost included, leaves
// the attempt without an address; a lookup that went around it would find one.
TEST_F(FileTransferWindowTest, WithNoServerAddressNeitherSideLooksTheNameUp)
{
    NameLookup::setForTest([](const QString&, NameLookup::Done done) {
        QHostInfo info;
        info.setError(QHostInfo::HostNotFound);
        done(info);
    });
    G.LastServer = QStringLiteral("localhost");
    w().Attempt_Server_Connection();
    ASSERT_TRUE(Pump::until([&] { return w().serverLink().serverAddress().isNull(); }));
    ASSERT_EQ(NameLookup::count(), 1);

    // Sending: the offer cannot reach the server; the window waits, with no address to show.
    w().lstUsers[1]->setCurrentRow(bobRow());
    script().expectOpenFile(writeScratchFile(QStringLiteral("f.bin"), randomBytes(10)));
    w().mnuSendFile_Click();
    frmFileTransfer* win = window();
    ASSERT_TRUE(win);
    EXPECT_EQ(win->windowTitle().toStdString(), "File Transfer on IP Address ");
    EXPECT_EQ(win->lblStatus->text(), QStringLiteral("Status: Awaiting acknowledgement from recipient"));
    EXPECT_TRUE(win->tmrTransferReady.Enabled());
    win->cmdCancel->click();
    ASSERT_TRUE(windowGone());

    // Receiving: an offer answered meanwhile has no address to listen on; it is declined.
    script().expectMsgBox(QStringLiteral("Bob would like to send you file"), Mb::Yes);
    script().expectSaveFile(scratchFile(QStringLiteral("got.bin")));
    script()
        .expectMsgBox(QStringLiteral("The file cannot be received: port %1 could not be opened.\r\n"
                                     "No route to the chat server.")
                          .arg(port))
        .title(QStringLiteral("File Transfer Failed"));
    w().Handle_File_Offer(QStringLiteral("Bob").leftJustified(16), QStringLiteral("10 x.bin"));
    EXPECT_TRUE(windowGone());
    EXPECT_FALSE(script().pendingExpectations());
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(Pump::waitFor([&] { return probe.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(probe.error(), QAbstractSocket::ConnectionRefusedError);
    EXPECT_EQ(NameLookup::count(), 1);
}

TEST(FileTransferWindowLayoutTest, EveryCaptionFitsItsControl)
{
    frmFileTransfer win;
    for (QPushButton* b : {win.cmdWarning, win.cmdRetry, win.cmdCancel}) {
        const int needed = b->fontMetrics().horizontalAdvance(b->text().remove(QLatin1Char('&'))) + 12;
        EXPECT_LE(needed, b->width()) << b->text().toStdString();
    }
    const int frameCaption = win.fraProgress->fontMetrics().horizontalAdvance(QStringLiteral("5000000000 of 5000000000 sent. 100%"));
    EXPECT_LE(frameCaption + 16, win.fraProgress->width());
    const int status = win.lblStatus->fontMetrics().horizontalAdvance(
        QStringLiteral("Connecting to recipient's system at IP address 255.255.255.255"));
    EXPECT_LE(status, win.lblStatus->width());
    EXPECT_LE(win.cmdRetry->geometry().right(), win.cmdCancel->geometry().left());
    EXPECT_LE(win.cmdWarning->geometry().right(), win.cmdRetry->geometry().left());
}

TEST_F(FileTransferWindowTest, AReceiverThatClosesMidwayEndsTheSenderWithTheFailureBox)
{
    QTcpServer bobListener;
    const auto in = bobTakesTheBigFile(bobListener);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(in);
    qint64 got = 0;
    ASSERT_TRUE(Pump::waitFor([&] {
        got += in->readAll().size();
        return got >= CutShortTransfer::CutAfter;
    }));
    script()
        .expectMsgBox(QStringLiteral(" of %1 bytes.").arg(BigSize))
        .title(QStringLiteral("File Transfer Failed"));
    in->close(); // stops reading and closes, most of the file still to come
    EXPECT_TRUE(windowGone());
    ASSERT_TRUE(script().last());
    EXPECT_TRUE(script().last()->text.startsWith(QStringLiteral("The file transfer ended after ")));
    EXPECT_EQ(script().last()->icon, Mb::Exclamation);
}

// The window has handed Bob's socket the whole file, its status says it waits for the end, but
// the last blocks still sit in its own queue when Bob resets: that is no complete transfer.
TEST_F(FileTransferWindowTest, AReceiverThatClosesWithTheLastBlocksStillQueuedEndsTheSenderWithTheFailureBox)
{
    QTcpServer bobListener;
    const auto in = bobTakesTheBigFile(bobListener);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(in);
    frmFileTransfer* win = window();
    QString status; // as the window shows it once everything is handed over
    QObject::connect(win->Winsock1, &FileTransfer::allSent, win, [&] { status = win->lblStatus->text(); });
    const auto reset = CutShortTransfer::resetAtAllSent(*win->Winsock1, *in);
    script()
        .expectMsgBox(QStringLiteral(" of %1 bytes.").arg(BigSize))
        .title(QStringLiteral("File Transfer Failed"));
    ASSERT_TRUE(Pump::waitFor(
        [&] {
            if (!reset->done) in->readAll();
            return reset->done;
        },
        10000));
    ASSERT_TRUE(reset->seen);
    ASSERT_GT(reset->queued, 0);
    EXPECT_EQ(status, QStringLiteral("Waiting for transfer to complete..."));
    EXPECT_TRUE(windowGone());
    EXPECT_FALSE(script().pendingExpectations()) << "the window closed without the failure box";
    ASSERT_TRUE(script().last());
    EXPECT_EQ(script().last()->text.toStdString(),
              QStringLiteral("The file transfer ended after %1 of %2 bytes.")
                  .arg(BigSize - reset->queued)
                  .arg(BigSize)
                  .toStdString());
}

// A cancel during a running transfer, with the window on either side and Bob's client on the
// other: the cancelling side ends its transfer as cancelled, without a word, and closes; the
// other side is told that the transfer was cut short.
TEST_F(FileTransferWindowTest, ACancelDuringTheTransferCutsTheOtherSideShort)
{
    struct Case
    {
        bool windowSends;
        bool windowCancels;
        const char* name;
    };
    const Case cases[] = {{true, true, "the sending window cancels"},
                          {true, false, "the receiver cancels while the window sends"},
                          {false, true, "the receiving window cancels"},
                          {false, false, "the sender cancels while the window receives"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileTransfer bobSide;
        std::vector<FileTransfer::Outcome> bobEnded;
        QObject::connect(&bobSide, &FileTransfer::ended,
                         [&](const FileTransfer::Result& r) { bobEnded.push_back(r.outcome); });
        if (c.windowSends)
            windowSendsTo(bobSide);
        else
            windowReceivesFrom(bobSide);
        if (HasFatalFailure()) return;
        frmFileTransfer* win = window();
        ASSERT_TRUE(win);
        std::vector<FileTransfer::Outcome> windowEnded;
        QObject::connect(win->Winsock1, &FileTransfer::ended,
                         [&](const FileTransfer::Result& r) { windowEnded.push_back(r.outcome); });
        ASSERT_TRUE(partWayThrough(c.windowSends ? *win->Winsock1 : bobSide));

        if (c.windowCancels) {
            win->cmdCancel->click();
            ASSERT_TRUE(windowGone());
            EXPECT_EQ(windowEnded, std::vector{FileTransfer::Outcome::Cancelled});
            ASSERT_TRUE(Pump::waitFor([&] { return !bobEnded.empty(); }, 5000));
            EXPECT_EQ(bobEnded, std::vector{FileTransfer::Outcome::CutShort});
        } else {
            script()
                .expectMsgBox(QStringLiteral(" of %1 bytes.").arg(BigSize))
                .title(QStringLiteral("File Transfer Failed"));
            bobSide.cancel();
            ASSERT_TRUE(windowGone());
            EXPECT_EQ(windowEnded, std::vector{FileTransfer::Outcome::CutShort});
            EXPECT_EQ(bobEnded, std::vector{FileTransfer::Outcome::Cancelled});
            ASSERT_TRUE(script().last());
            EXPECT_TRUE(script().last()->text.startsWith(QStringLiteral("The file transfer ended after ")));
        }
        ASSERT_FALSE(script().pendingExpectations()); // the next case would meet this one's box
    }
}

// The receiving window's target takes no more halfway, as on a full disk: its box names the
// system's reason for the write that failed, and the sender, another client's transfer, has
// learnt that the file did not arrive while the box is still open.
TEST_F(FileTransferWindowTest, AReceivingWindowThatCannotStoreTheFileNamesWhyAndEndsTheSender)
{
    constexpr qint64 Stored = CutShortTransfer::CutAfter + 100; // inside a piece: the write is cut short
    const QString source = writeBigFile(QStringLiteral("big.bin"));
    const QString target = scratchFile(QStringLiteral("got.bin"));
    QFile::remove(target); // no Replace box
    ASSERT_FALSE(bobOffers(QByteArray::number(BigSize) + " x.bin", target).isEmpty());
    FileTransfer bobSide;
    std::vector<FileTransfer::Result> bobEnded;
    QObject::connect(&bobSide, &FileTransfer::ended, [&](const FileTransfer::Result& r) { bobEnded.push_back(r); });
    QObject::connect(&bobSide, &FileTransfer::connected, [&bobSide, source] { bobSide.send(source, BigSize); });
    const QString box = QStringLiteral("The file could not be saved as ") + target + QStringLiteral(":\r\n") +
                        QString::fromLocal8Bit(std::strerror(EFBIG));
    bool bobToldWhileOpen = false;
    QString captionBehindTheBox;
    script()
        .expectMsgBox(box)
        .title(QStringLiteral("File Transfer Failed"))
        .during([&] {
            if (frmFileTransfer* win = Forms::find<frmFileTransfer>()) captionBehindTheBox = win->fraProgress->title();
            bobToldWhileOpen = Pump::waitFor([&] { return !bobEnded.empty(); }, 5000);
        });
    {
        const FileSizeLimit limit(Stored);
        ASSERT_TRUE(limit.held());
        bobSide.connectTo(QHostAddress::LocalHost, port);
        EXPECT_TRUE(windowGone());
    }
    ASSERT_FALSE(script().pendingExpectations()) << "no box that names the cause";
    EXPECT_EQ(script().last()->text.toStdString(), box.toStdString());
    EXPECT_EQ(script().last()->icon, Mb::Exclamation);
    EXPECT_TRUE(bobToldWhileOpen) << "the sender heard nothing while the box was open";
    ASSERT_EQ(bobEnded.size(), 1u);
    EXPECT_EQ(bobEnded[0].outcome, FileTransfer::Outcome::CutShort);
    EXPECT_LT(bobEnded[0].done, BigSize);
    EXPECT_EQ(readWholeFile(target).size(), Stored); // what was stored stays
    // The exact count behind the box: the piece cut short counts what of it was stored.
    EXPECT_EQ(captionBehindTheBox.toStdString(),
              QStringLiteral("Transferred %1 out of %2").arg(Stored).arg(BigSize).toStdString());
}

// The sending window's recipient, another client's transfer, cannot store the file: the window
// tells that the transfer ended short, with the count, and never closes as after a complete
// transfer. While it still sends, and where the whole file had left it before the recipient
// stopped, when every byte may have reached the recipient's system.
TEST_F(FileTransferWindowTest, ASendingWindowWhoseRecipientCannotStoreTheFileSaysItEndedShort)
{
    for (const CutShortTransfer::StopCase& c : CutShortTransfer::StopCases) {
        SCOPED_TRACE(c.name);
        FileTransfer::setSocketBuffersForTest(CutShortTransfer::SocketBuffer);
        offerToBob(writeScratchFile(QStringLiteral("out.bin"), randomBytes(c.size)),
                   QByteArray::number(c.size) + " out.bin");
        if (HasFatalFailure()) return;
        frmFileTransfer* win = window();
        std::vector<FileTransfer::Result> windowEnded;
        QObject::connect(win->Winsock1, &FileTransfer::ended,
                         [&](const FileTransfer::Result& r) { windowEnded.push_back(r); });
        FileTransfer bobSide;
        const QString bobTarget = scratchFile(QStringLiteral("bob.bin"));
        QFile::remove(bobTarget);
        ASSERT_TRUE(bobSide.listen(QHostAddress::LocalHost, port, bobTarget, c.size));
        std::vector<FileTransfer::Result> bobEnded;
        bool allLeft = false; // the window's bytes all out of its own queue as Bob stops
        QObject::connect(&bobSide, &FileTransfer::ended, [&](const FileTransfer::Result& r) {
            bobEnded.push_back(r);
            const auto* out = win->Winsock1->findChild<QTcpSocket*>();
            allLeft = out && win->Winsock1->count() == c.size && out->bytesToWrite() == 0;
        });
        script()
            .expectMsgBox(QStringLiteral(" of %1 bytes.").arg(c.size))
            .title(QStringLiteral("File Transfer Failed"));
        {
            const FileSizeLimit limit(c.limit);
            ASSERT_TRUE(limit.held());
            bob.send("ACCEPTFILE", DatagramFrame::nameCell(QByteArray("me")) + "Bob");
            ASSERT_TRUE(Pump::waitFor([] { return G.FileAccepted; }, 5000));
            window()->tmrTransferReady.tick();
            EXPECT_TRUE(windowGone());
        }
        ASSERT_FALSE(script().pendingExpectations()) << "the window closed as after a complete transfer";
        ASSERT_EQ(bobEnded.size(), 1u);
        EXPECT_EQ(bobEnded[0].failure, FileTransfer::Failure::Target);
        EXPECT_EQ(allLeft, c.size < BigSize);
        ASSERT_EQ(windowEnded.size(), 1u);
        const qint64 done = windowEnded[0].done;
        EXPECT_EQ(windowEnded[0].outcome, FileTransfer::Outcome::CutShort);
        EXPECT_GE(done, bobEnded[0].done);
        QString text = QStringLiteral("The file transfer ended after %1 of %2 bytes.").arg(done).arg(c.size);
        if (done == c.size) text += QStringLiteral(" The recipient stopped before storing all of it.");
        EXPECT_EQ(script().last()->text.toStdString(), text.toStdString());
    }
}
