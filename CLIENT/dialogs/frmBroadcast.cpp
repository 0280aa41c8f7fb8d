/*
 * Sends one typed text to each ticked user as a whisper, a page or a sticky message, and offers a
 * right-click menu for the current user. Form_Load fills the list and may tick a user chosen
 * beforehand through the globals; each change of a tick rebuilds the shared selected names and the
 * caption. cmdSend_Click copies all it needs first, because it pauses between requests and this
 * window or the main window may be gone after a pause. The menu works on the current row, not on
 * the ticks.
 */
#include "platform/WinColor.h"
#include "dialogs/frmBroadcast.h"

#include "connection/DatagramFrame.h"
#include "dialogs/DialogKit.h"
#include "dialogs/MessagingKit.h"
#include "dialogs/MessagingLayouts.h"
#include "platform/RichTextBox.h"
#include "platform/Step.h"
#include "settings/Globals.h"
#include "window/frmClient.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCharFormat>

using namespace DialogKit;
namespace Layouts = MessagingLayouts;

namespace {

// Pause after each whisper or sticky request, so three targets take about one and a half seconds.
// Pages are sent without it.
constexpr int16_t kSendGapMs = 500;

// The order matches the radio buttons optType[0] to optType[2], but cmdSend_Click chooses by
// testing the buttons, not by converting an index.
enum class Kind
{
    Whisper,
    Broadcast,
    Sticky
};

// The echo of what was sent, as a notice line in the tab's own colour.
void printEcho(frmClient& main, const QString& echo, bool silent)
{
    // Both flags are global and are read outside this function, so they are switched only for the
    // length of this call. Left switched, they would also apply to messages that really come from
    // the server. The sound flag ends up true whatever it was before.
    G.EchoInOwnColour = true;
    if (silent) G.ServerSoundArmed = false;
    // The handler is given a 16-bit length, so a longer echo is reported as 32767 rather than
    // wrapping to a negative number.
    const auto length = static_cast<int16_t>(std::min<qsizetype>(echo.size(), INT16_MAX));
    step([&] { main.Handle_Server_Message(QStringLiteral("MESSAGE"), length, echo); });
    G.EchoInOwnColour = false;
    if (silent) G.ServerSoundArmed = true;
}

} // namespace

frmBroadcast::frmBroadcast()
{
    MessagingKit::setUpWindow(this, "frmBroadcast", QStringLiteral("Message to Selected Users"), 7215, 4590,
                              true);
    using MessagingKit::button;

    lblUsers = plainLabel(this, QStringLiteral("User List"));
    place(lblUsers, 120, 60, 2400, 240);
    lstUsers = new QListWidget(this);
    lstUsers->setObjectName(QStringLiteral("lstUsers"));
    place(lstUsers, 120, 300, 2400, 4170);
    lblMessage = plainLabel(this, QStringLiteral("Enter Your Message"));
    place(lblMessage, 2640, 60, 4455, 240);
    txtSend = MessagingKit::typingBox(this, "txtSend");
    place(txtSend, 2640, 300, 4455, 1815);

    const QString captions[] = {QStringLiteral("&Whisper"), QStringLiteral("&Broadcast"),
                                QStringLiteral("S&ticky")};
    const QString tips[] = {QStringLiteral("Sends a whisper message to the selected user(s)"),
                            QStringLiteral("Sends a page to the selected user(s)"),
                            QStringLiteral("Sends a \"sticky\" message to the selected user(s)")};
    for (int i = 0; i < 3; ++i) {
        optType[i] = new QRadioButton(captions[i], this);
        optType[i]->setObjectName(QStringLiteral("optType%1").arg(i));
        optType[i]->setToolTip(tips[i]);
        place(optType[i], 2640, 2220 + i * 300, 1335, 285);
        // A change of choice toggles two buttons, one off and one on; only the one going on is
        // handled, so optType_Click runs once with the new index.
        connect(optType[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) optType_Click(i);
        });
    }
    lblUserList = MessagingKit::namesLabel(this);
    place(lblUserList, 4035, 2220, 3060, 885);
    chkCloseWindow =
        checkBox(this, "chkCloseWindow", QStringLiteral("Close this window after message is sent"));
    place(chkCloseWindow, 2640, 3180, 4455, 285);
    chkStickyOnTop =
        checkBox(this, "chkStickyOnTop", QStringLiteral("Sticky message always-on-top for recipient"));
    place(chkStickyOnTop, 2640, 3480, 4455, 285);

    cmdRefresh =
        button(this, "cmdRefresh", QStringLiteral("&Refresh"), QStringLiteral("Refresh the list of users"));
    place(cmdRefresh, 2640, 4095, 1035, 375);
    cmdClear = button(this, "cmdClear", QStringLiteral("C&lear List"),
                      QStringLiteral("Clear check marks from any names that are checked"));
    place(cmdClear, 3780, 4095, 1035, 375);
    cmdSend = button(this, "cmdSend", QStringLiteral("&Send"),
                     QStringLiteral("Send your message to the selected user(s)"));
    place(cmdSend, 4920, 4095, 1035, 375);
    cmdCancel = button(this, "cmdCancel", QStringLiteral("&Cancel"),
                       QStringLiteral("Exit without sending your message"));
    place(cmdCancel, 6060, 4095, 1035, 375);

    mnuUserMenu = new QMenu(QStringLiteral("UserMenu"), this);
    mnuUserMenu->setObjectName(QStringLiteral("mnuUserMenu"));
    auto item = [this](const char* name, const QString& caption) {
        QAction* a = mnuUserMenu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    mnuQueryUser = item("mnuQueryUser", QStringLiteral("Query User"));
    mnuShowPhone = item("mnuShowPhone", QStringLiteral("Show Phone Number"));
    mnuAddBuddy = item("mnuAddBuddy", QStringLiteral("Add to Buddy List"));
    // mnuAddBuddy_Click reads this mark to tell adding from removing; any value but "ADD" makes it
    // pass false.
    mnuAddBuddy->setData(QStringLiteral("ADD"));
    mnuPrivateChat = item("mnuPrivateChat", QStringLiteral("Private Chat"));

    connect(lstUsers, &QListWidget::itemChanged, this, [this](QListWidgetItem* changed) {
        if (MessagingKit::isTickChange(changed)) step([&] { lstUsers_ItemCheck(lstUsers->row(changed)); });
    });
    // Mouse events of a scrolling widget go to its viewport, so a filter on the list itself would
    // not see the presses.
    lstUsers->viewport()->installEventFilter(this);
    connect(txtSend, &QPlainTextEdit::textChanged, this, [this] { txtSend_Change(); });
    connect(chkCloseWindow, &QCheckBox::toggled, this, [this] { chkCloseWindow_Click(); });
    connect(cmdSend, &QPushButton::clicked, this, [this] { step([&] { cmdSend_Click(); }); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { cmdRefresh_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(mnuQueryUser, &QAction::triggered, this, [this] { mnuQueryUser_Click(); });
    connect(mnuShowPhone, &QAction::triggered, this, [this] { mnuShowPhone_Click(); });
    connect(mnuAddBuddy, &QAction::triggered, this, [this] { mnuAddBuddy_Click(); });
    connect(mnuPrivateChat, &QAction::triggered, this, [this] { mnuPrivateChat_Click(); });
    setDefaultButton(this, cmdSend);
}

void frmBroadcast::Form_Load()
{
    step([&] {
        const QColor back = WinColor::fromText(MessagingKit::selectedBackColour());
        MessagingKit::setBackColour(lstUsers, back);
        MessagingKit::setBackColour(txtSend, back);
    });
    cmdSend->setEnabled(false);
    MessagingKit::fillTickList(lstUsers, Layouts::nameCells(G.UserListData));
    optType[0]->setChecked(true);
    // Only the page choice depends on a permission here. Whisper is already chosen above, so a
    // disabled button is never the selected one at this point.
    optType[1]->setEnabled(G.CanBroadcast);
    // Has to precede the preselection, whose ticks put the chosen name into this caption through
    // lstUsers_ItemCheck.
    lblUserList->setText(QStringLiteral("Send message to Nobody"));

    if (G.BroadcastPreselect) {
        // The request to preselect holds for one opening; it is dropped even when no row matches.
        G.BroadcastPreselect = false;
        if (!G.BroadcastPreselectName.isEmpty()) {
            for (int i = 0; i < lstUsers->count(); ++i) {
                QListWidgetItem* row = lstUsers->item(i);
                if (row->text().compare(G.BroadcastPreselectName, Qt::CaseInsensitive) != 0) continue;
                // A tick set by code raises itemChanged just as one set by hand does.
                row->setCheckState(Qt::Checked);
                // A name not in the list stays for the next opening.
                G.BroadcastPreselectName.clear();
                break;
            }
        } else {
            // With no name given, the user to reply to is ticked instead. This loop has no break,
            // so every row matching without regard to case is ticked.
            for (int i = 0; i < lstUsers->count(); ++i)
                if (lstUsers->item(i)->text().compare(G.ReplyToUser, Qt::CaseInsensitive) == 0)
                    lstUsers->item(i)->setCheckState(Qt::Checked);
        }
    }

    chkCloseWindow->setChecked(G.CloseMessageWindow);
    chkStickyOnTop->setChecked(false);
    // Whisper is the starting choice, so the box starts disabled; only optType_Click can enable it
    // later.
    chkStickyOnTop->setEnabled(false);
    DialogKit::centreOnScreen(this);
}

QStringList frmBroadcast::tickedUsers() const
{
    return MessagingKit::tickedRows(lstUsers);
}

void frmBroadcast::lstUsers_ItemCheck(int item)
{
    SelectedLength = 0;
    G.SelectedNames.clear();
    const QListWidgetItem* changed = lstUsers->item(item);
    // Only a new tick asks the server about the user, an untick does not. The pointer is tested
    // because QListWidget gives null for a row outside the list.
    if (changed && changed->checkState() == Qt::Checked)
        step([&] { sendRequest(QStringLiteral("QUERYWSP"), changed->text()); });
    // Names and length were emptied above and are now rebuilt from all the ticks, not adjusted by
    // the one row that changed.
    const QStringList ticked = tickedUsers();
    MessagingKit::writeSelectedNames(ticked);
    SelectedLength = static_cast<int16_t>(
        std::min<qsizetype>(qsizetype(ticked.size()) * DatagramFrame::NameWidth, INT16_MAX));
    const QString names = Layouts::joinedNames(ticked);
    lblUserList->setText(QStringLiteral("Send message to ") +
                         (names.isEmpty() ? QStringLiteral("Nobody") : names));
}

void frmBroadcast::optType_Click(int index)
{
    // Index 2 is Sticky. Without the permission the box is not touched and stays disabled as
    // Form_Load left it.
    if (G.CanStickyOnTop) chkStickyOnTop->setEnabled(index == 2);
}

void frmBroadcast::txtSend_Change()
{
    cmdSend->setEnabled(!txtSend->toPlainText().isEmpty());
}

void frmBroadcast::chkCloseWindow_Click()
{
    G.CloseMessageWindow = chkCloseWindow->isChecked();
}

void frmBroadcast::cmdSend_Click()
{
    // One send at a time: a second press during the waits would send everything twice.
    if (sending_) return;
    // Held through a QPointer because the main window can be destroyed during the waits; a plain
    // pointer would then dangle.
    QPointer<frmClient> main = Forms::find<frmClient>();
    if (!main) return;

    // Everything is taken now: the window may be closed or replaced during the waits.
    const QStringList targets = tickedUsers();
    const Kind kind = optType[0]->isChecked()   ? Kind::Whisper
                      : optType[2]->isChecked() ? Kind::Sticky
                                                : Kind::Broadcast;
    const bool onTop = chkStickyOnTop->isChecked();
    const QString colour = MessagingKit::selectedTextColour();
    const QString typed = txtSend->toPlainText();
    const QString text = Layouts::withCrLf(typed);

    const QString header = Layouts::targetsHeader(targets, QStringLiteral("(To "), QStringLiteral(") "));
    // A single recipient gets the bare text. With several, each copy starts with the list of
    // targets, so everyone sees who else was addressed.
    const QString whisperText = targets.size() == 1 ? text : header + text;
    // Every target's request is as long as the others: the cells are all 16 wide.
    const qsizetype dataLength =
        DatagramFrame::NameWidth + (kind == Kind::Whisper  ? colour.size() + whisperText.size()
                                    : kind == Kind::Sticky ? colour.size() + text.size()
                                                           : text.size());
    // Tested before the first request, so a message that is too long goes to nobody instead of to
    // some of the targets.
    if (!targets.isEmpty() && !MessagingKit::fitsOneRequest(dataLength)) return;

    // Set only after the early returns above, which would otherwise leave the window unable to
    // send again.
    sending_ = true;
    QPointer<frmBroadcast> self(this);
    const QString name = G.NickName;
    switch (kind) {
    case Kind::Whisper:
        for (const QString& cell : targets) {
            step([&] {
                main->Send_UDP_Message(QStringLiteral("WHISPER"), name,
                                       DatagramFrame::nameCell(cell) + colour + whisperText);
            });
            step([&] { main->Wait(kSendGapMs); });
            // After each wait the main window may be gone or closing. The method then ends at
            // once, without an echo and without touching this window.
            if (!main || main->Unloading) return;
        }
        // The echo names the targets even when there was only one and the whisper itself went out
        // without a header. It is printed silently, unlike the sticky echo.
        printEcho(*main, header + text, true);
        break;
    case Kind::Sticky: {
        const QString type = onTop ? QStringLiteral("STICKY2") : QStringLiteral("STICKY1");
        for (const QString& cell : targets) {
            step([&] { main->Send_UDP_Message(type, name, DatagramFrame::nameCell(cell) + colour + text); });
            step([&] { main->Wait(kSendGapMs); });
            if (!main || main->Unloading) return;
        }
        printEcho(*main, Layouts::targetsHeader(targets, QStringLiteral("<To "), QStringLiteral("> ")) + text,
                  false);
        break;
    }
    case Kind::Broadcast:
        // Page_User takes the name and the text without the colour; no pause is made and no echo
        // printed here.
        for (const QString& cell : targets)
            step([&] { main->Page_User(cell, text); });
        break;
    }

    // This window may have been closed during the waits, so no member may be used before this
    // test.
    if (!self || self->isUnloading()) return;
    sending_ = false;
    // What was typed meanwhile stays.
    if (txtSend->toPlainText() == typed) txtSend->clear();
    // Stays last, because the window must not be used once it is unloaded.
    if (G.CloseMessageWindow) Forms::unloadForm(this);
}

void frmBroadcast::cmdClear_Click()
{
    MessagingKit::untickAll(lstUsers);
    lblUserList->setText(QStringLiteral("Send message to Nobody"));
}

void frmBroadcast::cmdRefresh_Click()
{
    // Only asks for the list; this method leaves the present rows and ticks alone.
    sendRequest(QStringLiteral("GETUSERS"), QStringLiteral(" "));
}

void frmBroadcast::cmdCancel_Click()
{
    Forms::unloadForm(this);
}

QString frmBroadcast::currentRowText() const
{
    // The current row is the one last clicked or reached by key, ticked or not; with none the
    // result is an empty string.
    const QListWidgetItem* current = lstUsers->currentItem();
    return current ? current->text() : QString();
}

void frmBroadcast::sendRequest(const QString& type, const QString& data)
{
    if (frmClient* main = Forms::find<frmClient>()) main->Send_UDP_Message(type, G.NickName, data);
}

// Runs before the list itself handles the press, so on a left press the current row is still the
// previous one. That does not affect the menu, which opens on a right press only, after
// eventFilter has moved the current row.
void frmBroadcast::lstUsers_MouseDown(Qt::MouseButton button)
{
    const QString row = currentRowText();
    MessagingKit::prepareUserMenu(mnuPrivateChat, mnuAddBuddy, row);
    if (button == Qt::RightButton && !row.isEmpty()) mnuUserMenu->popup(QCursor::pos());
}

void frmBroadcast::mnuQueryUser_Click()
{
    sendRequest(QStringLiteral("COMMAND"), QStringLiteral("WHOIS ") + currentRowText());
}

void frmBroadcast::mnuShowPhone_Click()
{
    sendRequest(QStringLiteral("COMMAND"), QStringLiteral("PHONE ") + currentRowText());
}

void frmBroadcast::mnuAddBuddy_Click()
{
    const bool add = mnuAddBuddy->data().toString() == QLatin1String("ADD");
    // Blanks around the row's text are cut off, so the buddy name is passed on bare.
    if (frmClient* main = Forms::find<frmClient>()) main->Add_Buddy(currentRowText().trimmed(), add);
}

void frmBroadcast::mnuPrivateChat_Click()
{
    // Copied first, so the request, the stored name and the notice all use the same user even if
    // the current row changes in between.
    const QString row = currentRowText();
    QPointer<frmBroadcast> self(this);
    step([&] { sendRequest(QStringLiteral("REQPRIVATE"), row); });
    G.PrivateRequester = row;
    step([&] {
        frmClient* main = Forms::find<frmClient>();
        if (!main) return;
        // The notice goes to the tab selected at this moment, which need not belong to the user
        // asked.
        RichTextBox* pane = main->txtMessages[main->selectedTab()];
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        bold.setForeground(QColor(Qt::black));
        pane->appendText(QStringLiteral("\r\nPrivate chat request sent to ") + row, bold);
        QTextCharFormat plain;
        plain.setFontWeight(QFont::Normal);
        // Puts normal weight back after the notice, so that bold is not left behind as the pane's
        // format.
        pane->setSelFormat(plain);
    });
    if (self && !self->isUnloading()) Forms::unloadForm(self);
}

bool frmBroadcast::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != lstUsers->viewport() || e->type() != QEvent::MouseButtonPress)
        return Form::eventFilter(watched, e);
    auto* m = static_cast<QMouseEvent*>(e);
    // A right press on a row makes it the current row before its menu is prepared.
    if (m->button() == Qt::RightButton) {
        // The event comes from the viewport, and itemAt expects viewport coordinates, so the
        // position needs no conversion. A right press below the last row finds no item and keeps
        // the current row, for which the menu then opens.
        if (QListWidgetItem* under = lstUsers->itemAt(m->position().toPoint()))
            lstUsers->setCurrentItem(under);
    }
    step([&] { lstUsers_MouseDown(m->button()); });
    // A right press is consumed here and never reaches the list. Other presses go on to it, so
    // selecting and ticking work as usual.
    return m->button() == Qt::RightButton;
}
