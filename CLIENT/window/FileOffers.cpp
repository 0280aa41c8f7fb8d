/*
 * Offers one file to the current entry of the selected tab's user list: it asks for the path,
 * sends a SENDFILE record, stores the offer in the globals and shows the transfer window. The
 * globals hold a single offer, and a loaded transfer window is the sign that they are in use.
 */
#include "window/FileOffers.h"

#include "connection/FileOffer.h"
#include "dialogs/frmFileTransfer.h"
#include "platform/Prompts.h"
#include "settings/Globals.h"
#include "window/frmClient.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPointer>

FileOffers::FileOffers(frmClient& client) : client_(client) {}

void FileOffers::mnuSendFile_Click()
{
    // One transfer at a time: a second offer would overwrite the running one's state.
    if (Forms::isLoaded<frmFileTransfer>()) {
        client_.Show_Status_Message(QStringLiteral("A file transfer is already running"), false, 5000);
        return;
    }
    const int tab = client_.selectedTab();
    const QListWidgetItem* current = client_.lstUsers[tab] ? client_.lstUsers[tab]->currentItem() : nullptr;
    if (!current) return;
    // Copied before the dialog opens, because the list can change and delete the item while the
    // user chooses.
    const QString targetCell = current->text();

    FileDialogRequest req;
    req.filter = QStringLiteral("All Files (*.*)|*.*");
    req.initialDir = QDir::homePath();
    // Becomes null if the main window is destroyed while the dialog is open; it is tested before
    // client_ is touched again.
    QPointer<frmClient> main(&client_);
    const QString path = prompts().openFile(req);
    if (!main || client_.Unloading || path.isEmpty()) return;
    const QFileInfo file(path);
    // The transfer window is tested again, since another transfer may have begun during the
    // dialog.
    if (!file.isFile() || !file.isReadable() || Forms::isLoaded<frmFileTransfer>()) return;

    const qint64 size = file.size();
    client_.Send_UDP_Message(QStringLiteral("SENDFILE"), G.NickName,
                             FileOffer::offerRecord(targetCell, size, file.fileName()));
    G.FileOfferPath = file.absoluteFilePath();
    G.FileOfferSize = size;
    G.FileTransferSending = true;
    G.FileAccepted = false;
    frmFileTransfer& window = Forms::get<frmFileTransfer>();
    window.offerTarget = targetCell;
    if (!window.isUnloading()) window.show();
}
