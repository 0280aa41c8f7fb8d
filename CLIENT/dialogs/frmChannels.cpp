/*
 * Builds the channel list window, fills it and turns its buttons and menus into requests to the
 * server. Form_Load cuts G.ChannelListData into fixed-width rows, and selecting a row asks the
 * main window for that channel's users under a busy pointer, which showChannelUsers ends when it
 * fills the lower list. Commands take their target from the first 16 characters of the selected
 * row, so the column layout and the requests depend on each other. Other dialogs and the main
 * window get their input through the shared G, which is set before they are called where they need
 * it. Handlers that use the window after such a call hold a QPointer, because the window may be
 * gone by then.
 */
#include "dialogs/frmChannels.h"

#include "dialogs/DialogKit.h"
#include "dialogs/MessagingKit.h"
#include "dialogs/frmCreateChannel.h"
#include "dialogs/frmPage.h"
#include "platform/WindowHelpers.h"
#include "settings/Globals.h"
#include "window/frmClient.h"

#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

using namespace DialogKit;

namespace {

// Narrower than the 18-character name column of the rows, so a cell leaves out the two characters
// that separate it from the next column.
constexpr int kCellWidth = 16;

QLabel* headerLabel(QWidget* parent, const QString& text)
{
    QLabel* l = plainLabel(parent, text);
    // The same font as in the lists: header and rows line up by character count, which needs equal
    // character widths.
    l->setFont(fixedPitchFont());
    l->setFrameShape(QFrame::Box);
    l->setFrameShadow(QFrame::Plain);
    // A label does not paint its own background by default; without this the palette colour set
    // below would not show.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, QColor(0, 192, 192));
    l->setPalette(p);
    return l;
}

QListWidget* columnList(QWidget* parent, const char* name)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(fixedPitchFont());
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setUniformItemSizes(true);
    return l;
}

// The text of the current row, or an empty string when no row is current, so callers need no null
// check.
QString rowText(const QListWidget* list)
{
    const QListWidgetItem* item = list->currentItem();
    return item ? item->text() : QString();
}

} // namespace

// Only builds and wires the window; the rows come later, in Form_Load. The lists, buttons and
// menus have this window as their parent, so Qt deletes them with it.
frmChannels::frmChannels()
{
    setObjectName(QStringLiteral("frmChannels"));
    setWindowTitle(QStringLiteral("Channel List"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont f = font();
    f.setPointSizeF(8.25);
    setFont(f);
    fixInnerSize(this, 7335, 5355);

    lblChannels = plainLabel(this, QStringLiteral("Channels:"));
    place(lblChannels, 120, 60, 2000, 225);
    // The spacing follows the columns that Load_Channel_List writes: 18 characters for the name, 5
    // for each flag, then the topic. Change both together.
    lblChannelHeader = headerLabel(this, QStringLiteral("Channel Name      Pswd Lock Topic"));
    place(lblChannelHeader, 120, 300, 7095, 240);
    lstChannels = columnList(this, "lstChannels");
    place(lstChannels, 120, 540, 7095, 1815);
    lblUsers = plainLabel(this, QStringLiteral("Users in Channel"));
    place(lblUsers, 120, 2430, 2000, 225);
    // Spaced for channelUserRows: columns of 18, 22, 16 and 5 characters, then the last flag.
    Label1 =
        headerLabel(this, QStringLiteral("Nickname          Real Name             Phone           Away DND"));
    place(Label1, 120, 2670, 7095, 240);
    lstUsers = columnList(this, "lstUsers");
    place(lstUsers, 120, 2910, 7095, 1815);

    cmdJoin = new QPushButton(QStringLiteral("&Join"), this);
    cmdJoin->setObjectName(QStringLiteral("cmdJoin"));
    cmdJoin->setToolTip(QStringLiteral("Join the selected channel"));
    place(cmdJoin, 4500, 4860, 1275, 375);
    cmdReturn = new QPushButton(QStringLiteral("&Return"), this);
    cmdReturn->setObjectName(QStringLiteral("cmdReturn"));
    cmdReturn->setToolTip(QStringLiteral("Exit without changing channels"));
    place(cmdReturn, 5940, 4860, 1275, 375);

    mnuUserMenu = new QMenu(QStringLiteral("UserMenu"), this);
    mnuUserMenu->setObjectName(QStringLiteral("mnuUserMenu"));
    auto item = [](QMenu* menu, const char* name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    mnuPage = item(mnuUserMenu, "mnuPage", QStringLiteral("Page User"));
    mnuQueryUser = item(mnuUserMenu, "mnuQueryUser", QStringLiteral("Query User"));
    mnuSendMessage = item(mnuUserMenu, "mnuSendMessage", QStringLiteral("Send Message"));
    mnuShowPhone = item(mnuUserMenu, "mnuShowPhone", QStringLiteral("Show Phone Number"));
    mnuAddBuddy = item(mnuUserMenu, "mnuAddBuddy", QStringLiteral("Add to Buddy List"));
    // mnuAddBuddy_Click decides by this data and not by the caption, so the two must be changed
    // together.
    mnuAddBuddy->setData(QStringLiteral("ADD"));
    mnuPrivateChat = item(mnuUserMenu, "mnuPrivateChat", QStringLiteral("Private Chat"));
    mnuKick = item(mnuUserMenu, "mnuKick", QStringLiteral("Kick User"));
    mnuPublic = item(mnuUserMenu, "mnuPublic", QStringLiteral("Send to Public"));
    mnuToggleVoice = item(mnuUserMenu, "mnuToggleVoice", QStringLiteral("Toggle Voice"));
    mnuChannelMenu = new QMenu(QStringLiteral("ChannelMenu"), this);
    mnuChannelMenu->setObjectName(QStringLiteral("mnuChannelMenu"));
    mnuShowMessageBoard = item(mnuChannelMenu, "mnuShowMessageBoard", QStringLiteral("Show Messageboard"));

    // Fires for keyboard moves and for selection by the program too, but not for a click on the
    // row already current; eventFilter covers that case.
    connect(lstChannels, &QListWidget::currentRowChanged, this, [this](int) { lstChannels_Click(); });
    connect(lstChannels, &QListWidget::itemDoubleClicked, this, [this] { lstChannels_DblClick(); });
    // Mouse events of an item view arrive at its viewport, so a filter on the list itself would
    // miss them.
    lstChannels->viewport()->installEventFilter(this);
    lstUsers->viewport()->installEventFilter(this);
    connect(cmdJoin, &QPushButton::clicked, this, [this] { cmdJoin_Click(); });
    connect(cmdReturn, &QPushButton::clicked, this, [this] { cmdReturn_Click(); });
    const std::pair<QAction*, void (frmChannels::*)()> clicks[] = {
        {mnuPage, &frmChannels::mnuPage_Click},
        {mnuQueryUser, &frmChannels::mnuQueryUser_Click},
        {mnuSendMessage, &frmChannels::mnuSendMessage_Click},
        {mnuShowPhone, &frmChannels::mnuShowPhone_Click},
        {mnuAddBuddy, &frmChannels::mnuAddBuddy_Click},
        {mnuPrivateChat, &frmChannels::mnuPrivateChat_Click},
        {mnuKick, &frmChannels::mnuKick_Click},
        {mnuPublic, &frmChannels::mnuPublic_Click},
        {mnuToggleVoice, &frmChannels::mnuToggleVoice_Click},
        {mnuShowMessageBoard, &frmChannels::mnuShowMessageBoard_Click},
    };
    // The init capture copies the member pointer into each lambda, which outlives the loop and the
    // local table.
    for (const auto& [action, handler] : clicks)
        connect(action, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });

    setDefaultButton(this, cmdReturn);
}

// Reads records of four fields, each closed by a bar: name, two flags, topic. Text collects
// directly in the row, and each bar finishes the field before it. "Lobby|N|Y|Hi|" gives "Lobby"
// padded to 18, then "No   ", "Yes  " and "Hi".
QStringList frmChannels::Load_Channel_List(const QString& channelListData)
{
    QStringList rows;
    QString row;
    int field = 0;
    for (qsizetype i = 0; i < channelListData.size(); ++i) {
        const QChar c = channelListData[i];
        if (c != QLatin1Char('|')) {
            row += c;
            continue;
        }
        ++field;
        if (field == 1) {
            row = padCut(row, 18);
        } else if (field == 2 || field == 3) {
            // The flag character is already in the row: "N" reads "No   ", else "Yes  ".
            const bool no = i > 0 && channelListData[i - 1] == QLatin1Char('N');
            row += no ? QStringLiteral("o   ") : QStringLiteral("es  ");
        } else {
            // The fourth bar ends the record. The topic is the last column, so it is neither
            // padded nor cut.
            rows << row;
            row.clear();
            field = 0;
        }
    }
    return rows;
}

// Also four fields per record, but each is collected in a separate value, because the last one is
// a group of flags that is translated and not shown as it came.
QStringList frmChannels::channelUserRows(const QString& refreshData)
{
    QStringList rows;
    QString row, value;
    int field = 0;
    for (const QChar c : refreshData) {
        if (c != QLatin1Char('|')) {
            value += c;
            continue;
        }
        ++field;
        switch (field) {
        case 1:
            row = padCut(value, 18);
            break;
        case 2:
            row += padCut(value, 22);
            break;
        case 3:
            row += padCut(value, 16);
            break;
        default: {
            // The flags are read by position: the third character is Away, the first is DND, the
            // reverse of the display order. "YNN" shows as Away "No", DND "Yes". A value too short
            // to hold a flag counts as "No".
            const bool away = value.size() >= 3 && value[2] == QLatin1Char('Y');
            const bool dnd = !value.isEmpty() && value[0] == QLatin1Char('Y');
            row += away ? QStringLiteral("Yes  ") : QStringLiteral("No   ");
            row += dnd ? QStringLiteral("Yes ") : QStringLiteral("No  ");
            rows << row;
            row.clear();
            field = 0;
        }
        }
        // Runs after every bar, the closing one included; otherwise the next field would start
        // with this one's text.
        value.clear();
    }
    return rows;
}

void frmChannels::Form_Load()
{
    // Stays off for an empty list; lstChannels_Click turns it on once a row is current.
    cmdJoin->setEnabled(false);
    for (QAction* a : {mnuKick, mnuPublic, mnuToggleVoice})
        a->setVisible(G.IsOperator);
    {
        // Keeps row changes during the refill away from lstChannels_Click, which would ask for
        // users while the list is still incomplete.
        const QSignalBlocker quiet(lstChannels);
        lstChannels->clear();
        for (const QString& row : Load_Channel_List(G.ChannelListData))
            addSorted(lstChannels, row);
    }
    // Selecting the first row asks for its users; the request is then made once more.
    if (lstChannels->count() > 0) lstChannels->setCurrentRow(0);
    // For an empty list this is the only call, made with an empty cell.
    lstChannels_Click();
    // The second character of the rights decides; a string shorter than two leaves paging
    // disabled.
    mnuPage->setEnabled(G.UserRights.size() >= 2 && G.UserRights[1] == QLatin1Char('Y'));
}

// The cancel argument is left untouched, so this handler does not hold up closing.
void frmChannels::Form_Unload(int&)
{
    // Ends the busy pointer of the channel-list request.
    if (frmClient* main = Forms::find<frmClient>()) main->Set_Mouse_Pointer(0);
}

// Nothing is counted: one call with false ends the busy state however many calls with true came
// before. unsetCursor drops a widget's own pointer, so it falls back to the inherited one.
void frmChannels::setBusyPointers(bool busy)
{
    for (QWidget* w :
         {static_cast<QWidget*>(this), static_cast<QWidget*>(lstChannels), static_cast<QWidget*>(lstUsers),
          static_cast<QWidget*>(cmdJoin), static_cast<QWidget*>(cmdReturn)}) {
        if (busy)
            w->setCursor(Qt::BusyCursor);
        else
            w->unsetCursor();
    }
}

void frmChannels::showChannelUsers(const QStringList& rows)
{
    // This also drops the user selection, so selectedUserCell is empty until a row is picked
    // again.
    lstUsers->clear();
    for (const QString& row : rows)
        addSorted(lstUsers, row);
    setBusyPointers(false);
}

QString frmChannels::selectedChannelCell() const
{
    // Trailing blanks stay in: a row starting with "Bob" gives "Bob" and 13 blanks. Callers that
    // need the bare name trim it themselves.
    return rowText(lstChannels).left(kCellWidth);
}

QString frmChannels::selectedUserCell() const
{
    return rowText(lstUsers).left(kCellWidth);
}

// Sends in the user's own name. Without a main window the request is silently dropped.
void frmChannels::send(const QString& type, const QString& data)
{
    if (frmClient* main = Forms::find<frmClient>()) main->Send_UDP_Message(type, G.NickName, data);
}

void frmChannels::lstChannels_Click()
{
    // Set before the request, so that an answer handled during the call can still end it; set
    // afterwards, the busy pointer would remain.
    setBusyPointers(true);
    const QString cell = selectedChannelCell();
    // The call below may end with this window destroyed; self is then null and no member is
    // touched.
    QPointer<frmChannels> self(this);
    if (frmClient* main = Forms::find<frmClient>()) main->Refresh_Channel_frmChannels(cell);
    if (self && lstChannels->currentRow() >= 0) cmdJoin->setEnabled(true);
}

void frmChannels::lstChannels_DblClick()
{
    if (lstChannels->currentRow() >= 0) cmdJoin_Click();
}

void frmChannels::lstChannels_MouseDown(Qt::MouseButton button)
{
    // The menu belongs to the row already selected, not to the one under the pointer, since
    // eventFilter keeps the right press from the list.
    if (button == Qt::RightButton && lstChannels->currentRow() >= 0) mnuChannelMenu->popup(QCursor::pos());
}

void frmChannels::lstUsers_MouseDown(Qt::MouseButton button)
{
    // Runs before the list handles the press, so a left press still passes the old row. The right
    // press that opens the menu prepares it again for the row selected by then.
    MessagingKit::prepareUserMenu(mnuPrivateChat, mnuAddBuddy, selectedUserCell());
    if (button == Qt::RightButton && lstUsers->currentRow() >= 0) mnuUserMenu->popup(QCursor::pos());
}

bool frmChannels::eventFilter(QObject* watched, QEvent* e)
{
    const bool onChannels = watched == lstChannels->viewport();
    const bool onUsers = watched == lstUsers->viewport();
    if (!onChannels && !onUsers) return Form::eventFilter(watched, e);
    if (e->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (onUsers) lstUsers_MouseDown(m->button());
        if (onChannels) {
            // Noted before the list reacts to the press, so the release can tell an old selection
            // from a new one.
            channelRowAtPress_ = lstChannels->currentRow();
            lstChannels_MouseDown(m->button());
        }
        // The right button shows a menu for the selected row; it does not move the selection.
        return m->button() == Qt::RightButton;
    }
    if (onChannels && e->type() == QEvent::MouseButtonRelease) {
        auto* m = static_cast<QMouseEvent*>(e);
        // A click on the row already selected asks for its users again.
        const QListWidgetItem* hit = lstChannels->itemAt(m->position().toPoint());
        // With row 2 current, a click on row 2 finds 2 at press, under the pointer and still
        // current, and asks again. A click on row 5 finds 2 at press, so only currentRowChanged
        // asks.
        if (m->button() == Qt::LeftButton && hit && lstChannels->row(hit) == channelRowAtPress_ &&
            lstChannels->currentRow() == channelRowAtPress_)
            lstChannels_Click();
    }
    return false;
}

void frmChannels::cmdJoin_Click()
{
    // Handed to the dialog through G and read back after it closes; an empty name by then means
    // there is nothing to join.
    G.NewChannelName = selectedChannelCell().trimmed();
    G.CreateButtonCaption = QStringLiteral("&Join");
    G.NewChannelPassword.clear();
    QPointer<frmChannels> self(this);
    Forms::get<frmCreateChannel>().showModal();
    // From here on only G is used, because the window may no longer exist.
    if (self) Forms::unloadForm(self);
    if (G.NewChannelName.isEmpty()) return;
    if (frmClient* main = Forms::find<frmClient>()) main->Join_From_List(G.NewChannelName);
}

void frmChannels::cmdReturn_Click()
{
    Forms::unloadForm(this);
}

void frmChannels::mnuPage_Click()
{
    // Stored before the check, so the name is also set when an open prompt is merely brought
    // forward.
    G.SelectedNames = selectedUserCell();
    // One page prompt at a time: an open one is brought forward instead.
    if (frmPage* open = Forms::find<frmPage>(); open && open->isVisible()) {
        WindowHelpers::bringToFront(open);
        return;
    }
    Forms::get<frmPage>().showModal();
}

void frmChannels::mnuQueryUser_Click()
{
    send(QStringLiteral("COMMAND"), QStringLiteral("WHOIS ") + selectedUserCell());
}

void frmChannels::mnuSendMessage_Click()
{
    // Both values are in place before the request goes out, so they are ready when its answer is
    // handled.
    G.ReplyToUser = selectedUserCell();
    G.BroadcastPreselect = true;
    QPointer<frmChannels> self(this);
    send(QStringLiteral("GETUSERS"), QStringLiteral(" "));
    if (self) Forms::unloadForm(self);
}

void frmChannels::mnuShowPhone_Click()
{
    send(QStringLiteral("COMMAND"), QStringLiteral("PHONE ") + selectedUserCell());
}

void frmChannels::mnuAddBuddy_Click()
{
    // Any data other than "ADD" means removal. The name is trimmed here, unlike in the requests
    // that send the padded cell.
    const bool add = mnuAddBuddy->data().toString() == QLatin1String("ADD");
    if (frmClient* main = Forms::find<frmClient>()) main->Add_Buddy(selectedUserCell().trimmed(), add);
}

void frmChannels::mnuPrivateChat_Click()
{
    // Copied first: the name is needed after the send, when the window and its selection may be
    // gone.
    const QString cell = selectedUserCell();
    QPointer<frmChannels> self(this);
    send(QStringLiteral("REQPRIVATE"), cell);
    G.PrivateRequester = cell;
    if (frmClient* main = Forms::find<frmClient>()) {
        // Lowered just around this local notice. Afterwards it is set to true, whatever it was
        // before.
        G.ServerSoundArmed = false;
        main->Handle_Server_Message(QStringLiteral("MESSAGE"), 0,
                                    QStringLiteral("Private chat request sent to ") + G.PrivateRequester);
        G.ServerSoundArmed = true;
    }
    if (self) Forms::unloadForm(self);
}

void frmChannels::mnuKick_Click()
{
    // Read before the kick is sent, so the refresh concerns the channel that was selected when the
    // command was given.
    const QString channel = selectedChannelCell();
    send(QStringLiteral("KICK"), selectedUserCell());
    if (frmClient* main = Forms::find<frmClient>()) main->Refresh_Channel_frmChannels(channel);
}

void frmChannels::mnuPublic_Click()
{
    // The padding places the password at offset 16 of the joined text: "PUBLIC", ten blanks, then
    // "NONE".
    G.NewChannelName = padCut(QStringLiteral("PUBLIC"), kCellWidth);
    G.NewChannelPassword = QStringLiteral("NONE");
    QPointer<frmChannels> self(this);
    // The operator move names the user to be moved, not the sender.
    if (frmClient* main = Forms::find<frmClient>())
        main->Send_UDP_Message(QStringLiteral("CREATE"), selectedUserCell(),
                               G.NewChannelName + G.NewChannelPassword);
    // Repeats the request for the selected channel, so the user list can follow the move.
    if (self) lstChannels_Click();
}

void frmChannels::mnuToggleVoice_Click()
{
    send(QStringLiteral("VOICE"), selectedUserCell());
}

void frmChannels::mnuShowMessageBoard_Click()
{
    QPointer<frmChannels> self(this);
    // The channel name goes out trimmed here, while the user commands send their cell with its
    // blanks.
    send(QStringLiteral("GETBOARD"), selectedChannelCell().trimmed());
    if (self) Forms::unloadForm(self);
}
