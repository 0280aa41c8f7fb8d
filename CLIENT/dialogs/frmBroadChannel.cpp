/*
 * Sends one typed text to the ticked channels in a single request. Form_Load fills the tick list
 * from G.UserListData, and each tick or untick rebuilds the shared selected names and the caption
 * under the list. Sending reads the ticks afresh, joins channels and text into one record, and
 * checks its size before it goes out. The choice to close after sending lives in
 * G.CloseMessageWindow, which frmBroadcast uses too.
 */
#include "platform/WinColor.h"
#include "dialogs/frmBroadChannel.h"

#include "connection/DatagramFrame.h"
#include "dialogs/DialogKit.h"
#include "dialogs/MessagingKit.h"
#include "dialogs/MessagingLayouts.h"
#include "platform/Step.h"
#include "settings/Globals.h"
#include "window/frmClient.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace DialogKit;
namespace Layouts = MessagingLayouts;

frmBroadChannel::frmBroadChannel()
{
    MessagingKit::setUpWindow(this, "frmBroadChannel", QStringLiteral("Broadcast to Channel"), 7215, 4050,
                              true);

    lblUsers = plainLabel(this, QStringLiteral("Channel List"));
    place(lblUsers, 120, 60, 2400, 240);
    lstChannels = new QListWidget(this);
    lstChannels->setObjectName(QStringLiteral("lstChannels"));
    place(lstChannels, 120, 300, 2400, 2835);
    lblUserList = MessagingKit::namesLabel(this);
    place(lblUserList, 120, 3195, 2400, 735);
    lblMessage = plainLabel(this, QStringLiteral("Enter Your Message"));
    place(lblMessage, 2640, 60, 4455, 240);
    txtSend = MessagingKit::typingBox(this, "txtSend");
    place(txtSend, 2640, 300, 4455, 2655);
    chkCloseWindow = new QCheckBox(QStringLiteral("Close this window after broadcast is sent"), this);
    chkCloseWindow->setObjectName(QStringLiteral("chkCloseWindow"));
    place(chkCloseWindow, 2640, 3075, 4455, 285);

    using MessagingKit::button;
    cmdClear = button(this, "cmdClear", QStringLiteral("C&lear List"),
                      QStringLiteral("Clear checks from any channels that are selected"));
    place(cmdClear, 3780, 3555, 1035, 375);
    cmdSend = button(this, "cmdSend", QStringLiteral("&Send"),
                     QStringLiteral("Send your message to everyone in the selected channel(s)"));
    place(cmdSend, 4920, 3555, 1035, 375);
    cmdCancel = button(this, "cmdCancel", QStringLiteral("&Cancel"),
                       QStringLiteral("Exit without sending your message"));
    place(cmdCancel, 6060, 3555, 1035, 375);

    connect(lstChannels, &QListWidget::itemChanged, this, [this](QListWidgetItem* changed) {
        // itemChanged reports any change to an item's data, not just its check box, so other
        // changes are filtered out here.
        if (MessagingKit::isTickChange(changed))
            step([&] { lstChannels_ItemCheck(lstChannels->row(changed)); });
    });
    connect(txtSend, &QPlainTextEdit::textChanged, this, [this] { txtSend_Change(); });
    connect(chkCloseWindow, &QCheckBox::toggled, this, [this] { chkCloseWindow_Click(); });
    connect(cmdSend, &QPushButton::clicked, this, [this] { step([&] { cmdSend_Click(); }); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    setDefaultButton(this, cmdSend);
}

void frmBroadChannel::Form_Load()
{
    step([&] {
        const QColor back = WinColor::fromText(MessagingKit::selectedBackColour());
        MessagingKit::setBackColour(lstChannels, back);
        MessagingKit::setBackColour(txtSend, back);
    });
    cmdSend->setEnabled(false);
    // The same global fills the user list of frmBroadcast, so it has to hold the channel names by
    // the time this window loads.
    MessagingKit::fillTickList(lstChannels, Layouts::nameCells(G.UserListData));
    lblUserList->setText(QStringLiteral("Broadcast to Nobody"));
    // If this ticks the box, chkCloseWindow_Click runs and writes the same value back, which
    // changes nothing.
    chkCloseWindow->setChecked(G.CloseMessageWindow);
    DialogKit::centreOnScreen(this);
}

QStringList frmBroadChannel::tickedChannels() const
{
    return MessagingKit::tickedRows(lstChannels);
}

// The row is not needed: names, length and caption are rebuilt from all ticks, so they cannot
// drift from the list.
void frmBroadChannel::lstChannels_ItemCheck(int)
{
    const QStringList ticked = tickedChannels();
    MessagingKit::writeSelectedNames(ticked);
    // The product is taken in a wide type and capped before the cast, so it cannot wrap to a
    // negative number. With cells 16 wide, 3 ticks give 48, while 2048 would give 32768 and are
    // held at 32767.
    SelectedLength = static_cast<int16_t>(
        std::min<qsizetype>(qsizetype(ticked.size()) * DatagramFrame::NameWidth, INT16_MAX));
    const QString names = Layouts::joinedNames(ticked);
    lblUserList->setText(QStringLiteral("Broadcast to ") +
                         (names.isEmpty() ? QStringLiteral("Nobody") : names));
}

void frmBroadChannel::txtSend_Change()
{
    // Blanks count as text: a single space enables Send.
    cmdSend->setEnabled(!txtSend->toPlainText().isEmpty());
}

void frmBroadChannel::chkCloseWindow_Click()
{
    G.CloseMessageWindow = chkCloseWindow->isChecked();
}

void frmBroadChannel::cmdSend_Click()
{
    // The channels ticked here, whatever another window wrote into SelectedNames since.
    const QStringList channels = tickedChannels();
    if (channels.isEmpty()) return;
    // The record is built with CR LF line ends before its size is tested, because the conversion
    // can lengthen the text.
    const QString record = Layouts::broadChannelRecord(channels, Layouts::withCrLf(txtSend->toPlainText()));
    // A record too long for one request is not sent, and the text stays in the box to be
    // shortened.
    if (!MessagingKit::fitsOneRequest(record.size())) return;
    if (frmClient* main = Forms::find<frmClient>())
        main->Send_UDP_Message(QStringLiteral("BROADCHANNEL"), G.NickName, record);
    // Emptying the box fires textChanged, which disables Send again.
    txtSend->clear();
    if (G.CloseMessageWindow) Forms::unloadForm(this);
}

void frmBroadChannel::cmdClear_Click()
{
    MessagingKit::untickAll(lstChannels);
    // Set here directly, so the caption is right whether or not the unticking reaches
    // lstChannels_ItemCheck.
    lblUserList->setText(QStringLiteral("Broadcast to Nobody"));
}

void frmBroadChannel::cmdCancel_Click()
{
    Forms::unloadForm(this);
}
