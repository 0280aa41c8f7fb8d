#pragma once
// The file transfer window, both roles: the sending side waits for the acceptance, connects and
// sends; the receiving side listens for the sender and stores the file. The connection itself is
// the widget-free FileTransfer; the window shows its progress, its state and how it ended.

#include "connection/FileTransfer.h"
#include "platform/Forms.h"
#include "platform/Timer.h"

#include <QHostAddress>
#include <array>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;

class frmFileTransfer : public Form
{
    Q_OBJECT
public:
    static constexpr int ListenTimeoutMs = 120000;
    // The byte count and the bar are painted at most this often (and once more at the end): a
    // transfer steps thousands of times a second, faster than anyone reads and far dearer to
    // paint than to move.
    static constexpr int ProgressMs = 50;

    frmFileTransfer();

    void Form_Load() override;
    void Form_Unload(int& cancel) override;

    // Starts sending the file over the connection that stands; false when it cannot be opened
    // (the failure is reported by the transfer's ending).
    bool Send_File(const QString& fileName);

    // The sending side before the receiver's acceptance was taken: the only time "ACCEPTFILE"
    // is taken and "DENYFILE" ends the window.
    bool awaitingAcceptance() const;
    // Whether name (trimmed) is the offer's target, without regard to case.
    bool offeredTo(const QString& name) const;
    // The target's name cell as "SENDFILE" carried it; set by the Send File command.
    QString offerTarget;

    void tmrStatus_Timer();
    void tmrTransferReady_Timer();
    void tmrListenTimeout_Timer();
    void tmrProgress_Timer();
    void cmdWarning_Click();
    void cmdRetry_Click();
    void cmdCancel_Click();

    QLabel* lblStatus = nullptr;
    QGroupBox* fraProgress = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QStatusBar* sbrStatus = nullptr;
    std::array<QLabel*, 3> sbrPanels{}; // panels 1 and 2
    QPushButton* cmdWarning = nullptr;
    QPushButton* cmdRetry = nullptr;
    QPushButton* cmdCancel = nullptr;
    FileTransfer* Winsock1 = nullptr;
    Timer tmrStatus;
    Timer tmrTransferReady;
    Timer tmrListenTimeout; // one-shot: the listener closes when no sender came
    Timer tmrProgress;      // on while steps come: shows the latest count, then goes off when idle

    // The address the listener is bound to and the captions show.
    QHostAddress listenAddress() const { return localAddress_; }

private:
    void Winsock1_Connect();
    void Winsock1_Progress(qint64 count);
    void Winsock1_AllSent();
    void Winsock1_Ended(const FileTransfer::Result& result);
    bool retryServes() const;
    void showProgress();
    void showFinalProgress();
    void failureBox(const QString& text);
    void openSendingSide();
    void openReceivingSide();

    bool sending_ = false;
    QString path_;
    qint64 size_ = 0;
    int shift_ = 0; // the progress bar counts in units of 2^shift_ bytes
    qint64 count_ = 0; // the transfer's latest step
    qint64 shown_ = 0; // the count the bar and the caption show
    bool acceptanceTaken_ = false;
    QHostAddress localAddress_;
};
