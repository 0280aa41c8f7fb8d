/*
 * Runs one file transfer between two users, as either sender or receiver. The receiver opens its
 * port and then sends an acceptance through the chat server; the sender polls for that acceptance
 * and connects to the address it carries. From there the transfer object reports connection,
 * progress and end through signals, and this window turns them into status text, a progress bar
 * and a closing message. Timers drive the state display, the wait for acceptance, the limit on
 * listening and the pace of progress updates. Closing the window cancels whatever is still
 * running.
 */
#include "dialogs/frmFileTransfer.h"

#include "connection/ServerLink.h"
#include "dialogs/DialogKit.h"
#include "platform/Blanks.h"
#include "platform/Prompts.h"
#include "platform/SourceAddress.h"
#include "settings/Globals.h"
#include "window/frmClient.h"

#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <limits>

using namespace DialogKit;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kFailedTitle = QStringLiteral("File Transfer Failed");

// Maps the transfer's state number to its text by position, so the table must follow the order of
// the states. Numbers outside 0 to 9 give an empty text.
QString stateText(int state)
{
    static const char* const texts[] = {"Closed",   "Open",      "Listening",  "Pending",   "Resolving",
                                        "Resolved", "Connecting", "Connected", "Closing",   "Error"};
    if (state < 0 || state > 9) return {};
    return QString::fromLatin1(texts[state]);
}

// The source address towards the server as the connection resolved it: the address the peer
// reaches through the server. LastServer is never looked up again here.
QHostAddress serverRouteAddress()
{
    frmClient* main = Forms::find<frmClient>();
    // A null address is the sign for "no route"; openReceivingSide checks for it before it
    // listens.
    if (!main) return {};
    const ServerLink& link = main->serverLink();
    return SourceAddress::towards(link.serverAddress(), quint16(link.serverPort()));
}

void sendToServer(const QString& type, const QString& data)
{
    if (frmClient* main = Forms::find<frmClient>()) main->Send_UDP_Message(type, G.NickName, data);
}

} // namespace

// Only the status timer runs from the start. The others are switched on when their stage begins:
// waiting for acceptance, listening, or showing progress.
frmFileTransfer::frmFileTransfer()
    : tmrStatus(this, 500, true), tmrTransferReady(this, 500, false), tmrListenTimeout(this, ListenTimeoutMs, false),
      tmrProgress(this, ProgressMs, false)
{
    setObjectName(QStringLiteral("frmFileTransfer"));
    setWindowTitle(QStringLiteral("File Transfer"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont f = font();
    f.setPointSizeF(8.25);
    setFont(f);
    fixInnerSize(this, 5430, 1890);

    lblStatus = plainLabel(this, QStringLiteral("Status:"));
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    place(lblStatus, 60, 60, 5325, 255);
    fraProgress = new QGroupBox(QStringLiteral("File Transfer Progress"), this);
    fraProgress->setObjectName(QStringLiteral("fraProgress"));
    place(fraProgress, 120, 360, 5190, 615);
    ProgressBar1 = new QProgressBar(fraProgress);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setMinimum(0);
    ProgressBar1->setTextVisible(false);
    place(ProgressBar1, 120, 270, 4950, 255);

    cmdWarning = new QPushButton(QStringLiteral("View warnings about multihomed machines"), this);
    cmdWarning->setObjectName(QStringLiteral("cmdWarning"));
    place(cmdWarning, 60, 1065, 3840, 375);
    // Stays hidden unless openReceivingSide finds that the machine's addresses may cause trouble.
    cmdWarning->hide();
    cmdRetry = new QPushButton(QStringLiteral("&Retry"), this);
    cmdRetry->setObjectName(QStringLiteral("cmdRetry"));
    place(cmdRetry, 3945, 1065, 660, 375);
    // Shown by tmrStatus_Timer when a connection attempt has failed and another one can help.
    cmdRetry->hide();
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    place(cmdCancel, 4635, 1065, 750, 375);

    sbrStatus = new QStatusBar(this);
    sbrStatus->setObjectName(QStringLiteral("sbrStatus"));
    sbrStatus->setSizeGripEnabled(false);
    place(sbrStatus, 0, 1530, 5430, 360);
    for (int i = 1; i <= 2; ++i) {
        sbrPanels[i] = plainLabel(sbrStatus, QString());
        sbrPanels[i]->setFrameShape(QFrame::StyledPanel);
        sbrPanels[i]->setFrameShadow(QFrame::Sunken);
    }
    sbrPanels[1]->setFixedWidth(px(1215));
    sbrStatus->addWidget(sbrPanels[1]);
    // The path panel takes the width left over by the fixed state panel.
    sbrStatus->addWidget(sbrPanels[2], 1);

    Winsock1 = new FileTransfer(this);
    connect(Winsock1, &FileTransfer::connected, this, [this] { Winsock1_Connect(); });
    connect(Winsock1, &FileTransfer::progress, this, [this](qint64 n) { Winsock1_Progress(n); });
    connect(Winsock1, &FileTransfer::allSent, this, [this] { Winsock1_AllSent(); });
    connect(Winsock1, &FileTransfer::ended, this, [this](const FileTransfer::Result& r) { Winsock1_Ended(r); });

    connect(&tmrStatus, &Timer::timeout, this, [this] { tmrStatus_Timer(); });
    connect(&tmrTransferReady, &Timer::timeout, this, [this] { tmrTransferReady_Timer(); });
    connect(&tmrListenTimeout, &Timer::timeout, this, [this] { tmrListenTimeout_Timer(); });
    connect(&tmrProgress, &Timer::timeout, this, [this] { tmrProgress_Timer(); });
    connect(cmdWarning, &QPushButton::clicked, this, [this] { cmdWarning_Click(); });
    connect(cmdRetry, &QPushButton::clicked, this, [this] { cmdRetry_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmFileTransfer::Form_Load()
{
    DialogKit::centreOnScreen(this);
    tmrTransferReady.setEnabled(false);
    // The window keeps its own copy: a later offer may change the shared state.
    sending_ = G.FileTransferSending;
    path_ = G.FileOfferPath;
    // A negative size in the offer is treated as 0, because the shift, the bar and the percentage
    // all expect a size that is not negative.
    size_ = std::max<qint64>(0, G.FileOfferSize);
    // The bar counts in int, so a larger size is halved until it fits. For 5,000,000,000 bytes one
    // halving still gives 2,500,000,000, above the limit of 2,147,483,647; the second gives
    // 1,250,000,000, so shift_ is 2. showProgress must shift the count by the same amount.
    shift_ = 0;
    while ((size_ >> shift_) > std::numeric_limits<int>::max())
        ++shift_;
    sbrPanels[2]->setText(path_);
    ProgressBar1->setMaximum(int(size_ >> shift_));
    ProgressBar1->setValue(0);
    count_ = 0;
    shown_ = 0;

    // Found before either side opens, since the receiving side listens on this very address.
    localAddress_ = serverRouteAddress();
    setWindowTitle(QStringLiteral("File Transfer on IP Address ") + localAddress_.toString());
    if (sending_)
        openSendingSide();
    else
        openReceivingSide();
}

void frmFileTransfer::openSendingSide()
{
    lblStatus->setText(QStringLiteral("Status: Awaiting acknowledgement from recipient"));
    // From here tmrTransferReady_Timer looks for the acceptance every half second; nothing
    // connects before it is found.
    tmrTransferReady.setEnabled(true);
}

void frmFileTransfer::openReceivingSide()
{
    const quint16 port = FileTransfer::port();
    QString why;
    // The address is tested first, so listen isn't tried without one, and the error text below is
    // chosen by the same test.
    const bool listening = !localAddress_.isNull() && Winsock1->listen(localAddress_, port, path_, size_);
    if (!listening) {
        why = localAddress_.isNull() ? QStringLiteral("No route to the chat server.") : Winsock1->error();
        // Accepting now would hand the file to whatever program holds the port.
        sendToServer(QStringLiteral("DENYFILE"), G.FileOfferPeer);
        // The box lets other events run, so the window may be gone before it can be unloaded.
        QPointer<frmFileTransfer> self(this);
        failureBox(QStringLiteral("The file cannot be received: port ") + QString::number(port) +
                   QStringLiteral(" could not be opened.") + kCrLf + why);
        if (self) Forms::unloadForm(self);
        return;
    }
    // Sent after the port is open: the sender connects once it sees the acceptance, and would be
    // refused if nothing were listening yet.
    sendToServer(QStringLiteral("ACCEPTFILE"), G.FileOfferPeer);
    // Offered when the machine has several addresses and the one in the settings differs from the
    // one used to reach the server.
    cmdWarning->setVisible(G.MultiHomed && G.LocalIP != localAddress_.toString());
    tmrListenTimeout.setEnabled(true);
}

void frmFileTransfer::Form_Unload(int&)
{
    // All timers stop before the transfer is cancelled, so no late tick acts on a window that is
    // closing.
    tmrStatus.setEnabled(false);
    tmrTransferReady.setEnabled(false);
    tmrListenTimeout.setEnabled(false);
    tmrProgress.setEnabled(false);
    // A transfer still running ends as cancelled; the other side sees the connection go.
    Winsock1->cancel();
}

bool frmFileTransfer::awaitingAcceptance() const
{
    // FileAccepted is tested as well as acceptanceTaken_ because the acceptance may have arrived
    // while the timer that takes it is still up to half a second away.
    return sending_ && !acceptanceTaken_ && !G.FileAccepted && !isUnloading();
}

bool frmFileTransfer::offeredTo(const QString& name) const
{
    // Case and surrounding blanks don't count, so " Anna" matches "anna".
    return trimBlanks(name).compare(trimBlanks(offerTarget), Qt::CaseInsensitive) == 0;
}

bool frmFileTransfer::Send_File(const QString& fileName)
{
    // The size goes along as it was offered, not measured again here.
    return Winsock1->send(fileName, size_);
}

void frmFileTransfer::tmrStatus_Timer()
{
    const int state = Winsock1->state();
    sbrPanels[1]->setText(stateText(state));
    // Checked on every tick, so the button appears within half a second of a failed attempt. Other
    // errors don't bring it up.
    if (state == FileTransfer::Error && retryServes()) cmdRetry->show();
}

void frmFileTransfer::tmrTransferReady_Timer()
{
    if (!G.FileAccepted) return;
    // Stops the polling so that one acceptance starts one connection. cmdRetry_Click switches it
    // on again for another attempt.
    tmrTransferReady.setEnabled(false);
    acceptanceTaken_ = true;
    // Clears away an earlier failed attempt before connecting again; this method also serves the
    // retry.
    Winsock1->close();
    lblStatus->setText(QStringLiteral("Connecting to recipient's system at IP address ") + G.FileAcceptData);
    Winsock1->connectTo(QHostAddress(G.FileAcceptData), FileTransfer::port());
}

void frmFileTransfer::tmrListenTimeout_Timer()
{
    tmrListenTimeout.setEnabled(false);
    // If the port is no longer listening there is nothing to time out, and the status text must
    // stay as it is.
    if (!Winsock1->isListening()) return;
    Winsock1->stopListening();
    lblStatus->setText(QStringLiteral("Status: No connection from the sender within 120 seconds"));
}

// A retry reconnects only where no connection ever stood: the receiver takes one connection.
bool frmFileTransfer::retryServes() const
{
    // acceptanceTaken_ rules out the time before the first attempt, when there is no address to
    // connect to yet.
    return sending_ && acceptanceTaken_ && !Winsock1->everConnected();
}

void frmFileTransfer::cmdRetry_Click()
{
    // Hidden while the new attempt runs; tmrStatus_Timer shows it again if that fails too.
    cmdRetry->hide();
    // Restarting the poll is enough: with FileAccepted still set, the next tick connects to the
    // same address.
    if (retryServes()) tmrTransferReady.setEnabled(true);
}

void frmFileTransfer::cmdCancel_Click()
{
    Forms::unloadForm(this);
}

void frmFileTransfer::cmdWarning_Click()
{
    // Copied once so that both places in the text name the same address.
    const QString ip = G.LocalIP;
    const QString text =
        QStringLiteral("Your PC has more than one IP address.  With more than one IP, ") +
        QStringLiteral("you may not be able to receive a file through Chat.  To ") +
        QStringLiteral("correct this, you may temporarily free all IPs from your PC ") +
        QStringLiteral("EXCEPT for the one that you are using for Chat. You are ") + QStringLiteral("currently using IP ") +
        ip + QStringLiteral(". ") + kCrLf + kCrLf +
        QStringLiteral("For Windows 9x, click START, then RUN, then type WINIPCFG ") +
        QStringLiteral("and click OK. Scroll through the list of adapters and RELEASE ") +
        QStringLiteral("each one EXCEPT for the one that has an IP address of ") + ip +
        QStringLiteral(". You will then be able to transfer your file.  ") +
        QStringLiteral("When your transfer is finished, run WINIPCFG again and click ") +
        QStringLiteral("RENEW ALL to regain all of your IPs.") + kCrLf + kCrLf +
        QStringLiteral("For Windows NT, open a Command Prompt and type IPCONFIG ") +
        QStringLiteral("/RELEASE. You will be shown a list of all of the IPs that ") +
        QStringLiteral("were freed, along with the name of the adapter that each was ") +
        QStringLiteral("bound to.  Find your Chat IP address on this list and type ") +
        QStringLiteral("IPCONFIG /RENEW followed by the adapter name that was bound ") +
        QStringLiteral("to this IP. You may then transfer your file. When the transfer ") +
        QStringLiteral("is done, from your Command Prompt type IPCONFIG /RENEW.");
    MsgBox(text, Mb::OKOnly | Mb::Information, QStringLiteral("Multiple IP address warning"));
}

void frmFileTransfer::Winsock1_Connect()
{
    // The sender has come, so the listening limit no longer applies. On the sending side this
    // timer was never started and the call changes nothing.
    tmrListenTimeout.setEnabled(false);
    lblStatus->setText(QStringLiteral("Connected to remote computer.  Transferring file..."));
    // Sending starts from this side; the receiver just waits for data.
    if (sending_) Send_File(path_);
}

// The first step after a quiet spell shows at once (a transfer of a few kilobytes shows its
// count), later ones wait for the pacing timer's tick.
void frmFileTransfer::Winsock1_Progress(qint64 count)
{
    // Stored even when nothing is drawn, so that the next tick shows the newest count and skips
    // those in between.
    count_ = count;
    if (tmrProgress.Enabled()) return;
    showProgress();
    tmrProgress.setEnabled(true);
}

void frmFileTransfer::tmrProgress_Timer()
{
    // A tick without news ends the pacing. If counts of 4096 and 8192 arrive close together, the
    // first is drawn at once, the second on the next tick, and the tick after that finds no change
    // and stops the timer.
    if (shown_ == count_)
        tmrProgress.setEnabled(false);
    else
        showProgress();
}

// The transfer's own count: a piece that failed part-way stored bytes that no step reported.
void frmFileTransfer::showFinalProgress()
{
    // Stopped first, because the final count is drawn here and no later tick is needed.
    tmrProgress.setEnabled(false);
    count_ = Winsock1->count();
    if (shown_ != count_) showProgress();
}

void frmFileTransfer::showProgress()
{
    // Marks this count as drawn; tmrProgress_Timer and showFinalProgress compare against it to
    // avoid drawing the same figure twice.
    shown_ = count_;
    // The count is held to the size and then scaled like the maximum. With shift_ at 2, a count of
    // 3,000,000,000 puts the bar at 750,000,000 of 1,250,000,000.
    ProgressBar1->setValue(int(std::min(count_, size_) >> shift_));
    if (sending_) {
        // An empty file counts as 100 percent, which also avoids dividing by zero. The division
        // rounds down: 1999 of 2000 bytes shows 99%, so 100% doesn't appear before the last byte
        // is counted.
        const qint64 percent = size_ > 0 ? count_ * 100 / size_ : 100;
        fraProgress->setTitle(QString::number(count_) + QStringLiteral(" of ") + QString::number(size_) +
                              QStringLiteral(" sent. ") + QString::number(percent) + QStringLiteral("%"));
    } else {
        fraProgress->setTitle(QStringLiteral("Transferred ") + QString::number(count_) + QStringLiteral(" out of ") +
                              QString::number(size_));
    }
}

void frmFileTransfer::Winsock1_AllSent()
{
    // All bytes have been handed over, but the transfer isn't finished: success or failure is
    // decided in Winsock1_Ended.
    showFinalProgress();
    lblStatus->setText(QStringLiteral("Waiting for transfer to complete..."));
}

void frmFileTransfer::failureBox(const QString& text)
{
    // Other events run while the box is open, so callers must check that the window still exists
    // before using it again.
    MsgBox(text, Mb::OKOnly | Mb::Exclamation, kFailedTitle);
}

void frmFileTransfer::Winsock1_Ended(const FileTransfer::Result& result)
{
    // Set up before any box is shown, for the check after the switch.
    QPointer<frmFileTransfer> self(this);
    showFinalProgress(); // the exact count, behind whatever box comes
    switch (result.outcome) {
    case FileTransfer::Outcome::Cancelled:
        // A cancelled transfer needs no message. Form_Unload causes this outcome itself, so the
        // window is already closing and must not be unloaded again from here.
        return;
    case FileTransfer::Outcome::Complete:
        // The sender keeps the connection open until the receiving user has confirmed.
        if (!sending_) MsgBox(QStringLiteral("File transfer complete!"));
        break;
    case FileTransfer::Outcome::CutShort: {
        QString text = QStringLiteral("The file transfer ended after ") + QString::number(result.done) +
                       QStringLiteral(" of ") + QString::number(result.size) + QStringLiteral(" bytes.");
        // Every byte reached the recipient's system, which then broke the connection off.
        if (sending_ && result.done >= result.size)
            text += QStringLiteral(" The recipient stopped before storing all of it.");
        failureBox(text);
        break;
    }
    case FileTransfer::Outcome::Failed:
        // A target failure concerns writing to path_, so the message names that file; the
        // remaining failures are worded for the sending side.
        if (result.failure == FileTransfer::Failure::Target)
            failureBox(QStringLiteral("The file could not be saved as ") + path_ + QStringLiteral(":") + kCrLf +
                       result.reason);
        else
            failureBox(QStringLiteral("The file could not be sent:") + kCrLf + result.reason);
        break;
    }
    if (!self) return;
    // Comes after the box on purpose: on the receiving side the connection stays up until the user
    // has answered, and its closing then lets the sender finish.
    Winsock1->close();
    // The window may have started to unload while the box was open; a second unload is skipped.
    if (!isUnloading()) Forms::unloadForm(this);
}
