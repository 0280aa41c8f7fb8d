// File offers from other users and the answers to the user's own: the incoming offer with its
// save dialog, and the server's "ACCEPTFILE" and "DENYFILE".

#include "handlers/ServerCommands.h"

#include "connection/FileOffer.h"
#include "dialogs/frmFileTransfer.h"
#include "platform/Blanks.h"
#include "platform/Prompts.h"
#include "platform/UserFolders.h"
#include "settings/Globals.h"
#include "settings/SmallHelpers.h"
#include "window/frmClient.h"

#include <QFileInfo>
#include <QPointer>

namespace {

// The save dialog, starting in the download folder with the offered name; an existing file is
// replaced only after the user said so. Empty when cancelled.
QString chooseTarget(const QString& proposedName)
{
    FileDialogRequest req;
    req.filter = QStringLiteral("All Files (*.*)|*.*");
    req.initialDir = UserFolders::downloads();
    req.fileName = proposedName;
    req.confirmOverwrite = false; // asked below, with our own box
    for (;;) {
        const QString path = prompts().saveFile(req);
        if (path.isEmpty() || !QFileInfo::exists(path)) return path;
        const int answer = MsgBox(path + QStringLiteral(" already exists.  Replace it?"),
                                  Mb::YesNo | Mb::Exclamation, QStringLiteral("Replace File"));
        if (answer == Mb::Yes) return path;
        const QFileInfo chosen(path);
        req.initialDir = chosen.absolutePath();
        req.fileName = chosen.fileName();
    }
}

} // namespace

void ServerCommands::Handle_File_Offer(const QString& sender, const QString& offerData)
{
    const QString reply = FileOffer::replyRecord(sender, G.NickName);
    const auto decline = [&] { client_.Send_UDP_Message(QStringLiteral("DENYFILE"), G.NickName, reply); };
    // One transfer at a time: a second offer must not touch the state of the one running.
    if (answeringFileOffer_ || Forms::isLoaded<frmFileTransfer>()) {
        decline();
        return;
    }
    answeringFileOffer_ = true;
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{answeringFileOffer_};

    const FileOffer::Split offer = FileOffer::splitFileSend(offerData);
    G.FileOfferSize = offer.size;
    G.FileOfferPath = offer.fileName;
    if (G.PlayTransferSound) Play_Sound_File(G.TransferSound, 1);

    QPointer<frmClient> main(&client_);
    const int answer = MsgBox(trimBlanks(sender) + QStringLiteral(" would like to send you file \"") + offer.fileName +
                                  QStringLiteral("\" at a size of ") + offer.sizeText +
                                  QStringLiteral(" bytes.  Click ") +
                                  QStringLiteral("the YES button to receive the file or the NO button ") +
                                  QStringLiteral("to disregard the request"),
                              Mb::YesNo, QStringLiteral("Incoming File Transfer Request"));
    if (!main || client_.Unloading) return;
    if (answer != Mb::Yes) {
        decline();
        return;
    }
    const QString target = chooseTarget(FileOffer::bareFileName(offer.fileName));
    if (!main || client_.Unloading) return;
    if (target.isEmpty() || Forms::isLoaded<frmFileTransfer>()) {
        decline();
        return;
    }
    G.FileOfferSize = offer.size;
    G.FileOfferPath = target;
    G.FileOfferPeer = reply;
    G.FileTransferSending = false;
    frmFileTransfer& window = Forms::get<frmFileTransfer>();
    if (!window.isUnloading()) window.show();
}

void ServerCommands::On_DENYFILE(int16_t, const QString& messageData)
{
    // Every refusal is told; only the offer still waiting for that user's answer ends by it.
    const QString decliner = messageData.trimmed();
    QPointer<frmFileTransfer> open(Forms::find<frmFileTransfer>());
    MsgBox(decliner + QStringLiteral(" has declined your file transfer request.   "), Mb::OKOnly | Mb::Exclamation,
           QStringLiteral("File Transfer Declined"));
    if (open && open->awaitingAcceptance() && open->offeredTo(decliner)) Forms::unloadForm(open);
}

void ServerCommands::On_ACCEPTFILE(int16_t, const QString& messageData)
{
    const frmFileTransfer* window = Forms::find<frmFileTransfer>();
    if (!window || !window->awaitingAcceptance()) return;
    const auto address = FileOffer::acceptedAddress(messageData);
    if (!address) return;
    G.FileAcceptData = *address;
    G.FileAccepted = true;
}
