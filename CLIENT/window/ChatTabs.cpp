/*
 * Makes the window follow the selected tab: pane, user list, toolbar, input line and Whisper box
 * are set from arrays in G indexed by tab number. Ticks in a user list maintain that tab's whisper
 * targets, and ticking either the Whisper or the Broadcast box unticks the other. An event filter
 * on the tab bar, panes and lists sends typed characters to the input line and turns presses in a
 * user list into lstUsers_MouseDown. Work is cut into separate step() calls, so that a failure in
 * one does not hold back those after it.
 */
#include "window/ChatTabs.h"

#include "platform/Blanks.h"
#include "platform/Desktop.h"
#include "platform/Forms.h"
#include "platform/PlainTip.h"
#include "platform/RichTextBox.h"
#include "platform/Step.h"
#include "platform/WinColor.h"
#include "settings/Globals.h"
#include "settings/SmallHelpers.h"
#include "window/ImageList1.h"
#include "window/InputLine.h"
#include "window/LinkFinder.h"
#include "window/frmClient.h"
#include "window/frmOnTop.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace {

constexpr int kLockButton = 24;
constexpr int kHomeChannelButton = 10;
constexpr int32_t kDisabledInputBack = 13619151; // light grey, 207 207 207
constexpr int kNoticeMs = 5000;
// Where an entry keeps the tick it had when last looked at.
constexpr int kTickSeenRole = Qt::UserRole + 41;

const QString kNone = QStringLiteral("(none)");
const QString kBroadcastWarning =
    QStringLiteral("WARNING: This broadcasts a message to everyone on the server");

// A null text leaves the text colour as it is, which the disabled look uses.
void setInputColours(QPlainTextEdit* line, const QColor& back, const QColor* text)
{
    QPalette p = line->palette();
    p.setColor(QPalette::Base, back);
    p.setColor(QPalette::Window, back);
    if (text) {
        p.setColor(QPalette::Text, *text);
        p.setColor(QPalette::WindowText, *text);
    }
    line->setPalette(p);
}

// Keys without text, such as the arrows, fail at once, and Return, Tab and Backspace fail as
// control characters. toUcs4 joins surrogate pairs first, so an emoji is judged as one character
// and not as two halves.
bool isPrintable(const QString& text)
{
    if (text.isEmpty()) return false;
    const QList<uint> codes = text.toUcs4();
    return std::all_of(codes.begin(), codes.end(), [](uint c) { return QChar::isPrint(char32_t(c)); });
}

// An open menu, or the menu bar in its keyboard mode, has the keyboard: the keys it passes on to
// the window act there or nowhere.
bool menuHasTheKeyboard(const QWidget& window)
{
    return QApplication::activePopupWidget() || qobject_cast<const QMenuBar*>(window.focusWidget());
}

// Control and Alt combinations are commands, not typing; Ctrl+Alt together is how some
// keyboards give AltGr, whose characters are typing.
bool isTypingModifiers(Qt::KeyboardModifiers m)
{
    const bool ctrl = m & Qt::ControlModifier;
    const bool alt = m & Qt::AltModifier;
    if (m & Qt::MetaModifier) return false;
    // Ctrl+C has one of the two and is refused; Ctrl+Alt has both, and a plain or shifted letter
    // neither, so these pass.
    return ctrl == alt;
}

// lstUsers_MouseDown opens the menu on code 2.
int buttonCode(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

// The bits add up: Shift with Alt gives 5.
int shiftCode(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

} // namespace

ChatTabs::ChatTabs(frmClient& client) : client_(client)
{
    frmClient& w = client_;
    w.TabChat->installEventFilter(this);
    // Starts at 0 although tabs count from 1: element 0 of these arrays is a real widget and gets
    // the same handling.
    for (int i = 0; i <= Globals::kTabs; ++i) {
        w.lstUsers[i]->installEventFilter(this);
        // Key presses go to the list itself but mouse presses to its viewport, so both need the
        // filter.
        w.lstUsers[i]->viewport()->installEventFilter(this);
        w.txtMessages[i]->installEventFilter(this);
        connect(w.txtMessages[i], &RichTextBox::Click, this,
                [this, i] { step([&] { txtMessages_Click(i); }); });
        // Fires for any change of the current row, by mouse, keyboard or code.
        connect(w.lstUsers[i], &QListWidget::currentRowChanged, this,
                [this, i](int) { step([&] { lstUsers_Click(i); }); });
    }
}

ChatTabs::~ChatTabs() = default;

// ===================================================================================
// Tabs
// ===================================================================================

void ChatTabs::TabChat_Click()
{
    frmClient& w = client_;
    const int n = w.selectedTab();
    // The selected number indexes the arrays below, so anything outside 1 to kTabs ends here.
    if (n < 1 || n > Globals::kTabs) return;

    const int tabs = std::min<int>(w.TabChat->count(), Globals::kTabs);
    for (int i = 1; i <= tabs; ++i) {
        step([&] {
            w.txtMessages[i]->setVisible(i == n);
            w.lstUsers[i]->setVisible(i == n);
        });
    }
    step([&] {
        // The button shows what a press would do, not the present state: a locked channel gets the
        // unlock picture and tip.
        const bool locked = G.TabLocked[n];
        w.setToolbar1ButtonImage(kLockButton, locked ? ImageList1::UnlockPicture : ImageList1::LockPicture);
        w.setToolbar1ButtonToolTip(kLockButton, locked ? QStringLiteral("Unlock the channel")
                                                       : QStringLiteral("Lock the channel"));
    });
    step([&] {
        w.setToolbar1ButtonToolTip(kHomeChannelButton, n == 1
                                                           ? QStringLiteral("Home Channel (") +
                                                                 G.StartChannel.trimmed() + QLatin1Char(')')
                                                           : QStringLiteral("Leave Channel"));
    });
    step([&] {
        RichTextBox* pane = w.txtMessages[n];
        // New lines are added at the end of a pane, so that is the part to show.
        pane->setSelStart(pane->textLength());
        pane->scrollToEnd();
    });
    step([&] { w.inputLine().followSelectedPaneForCut(); });
    step([&] {
        // Takes away the message light that ChatRenderer::tabLight sets when a line arrives in a
        // tab that is not selected.
        w.setTabImage(n, 0);
        w.setTabCaption(n, w.tabCaption(n));
    });
    step([&] {
        QPlainTextEdit* line = w.txtSend;
        // Only a connected tab with a channel takes typing: after a time-out or the server's
        // end the captions still name the channels.
        if (w.tabCaption(n) == kNone || !G.IsConnected) {
            line->setEnabled(false);
            setInputColours(line, WinColor::toQColor(kDisabledInputBack), nullptr);
            // Leaves only this step; the preview and the Whisper box below are still brought up to
            // date.
            return;
        }
        line->setEnabled(true);
        const QColor text = WinColor::fromText(G.ChatTextColor[n]);
        setInputColours(line, WinColor::fromText(G.ChatBackColor[n]), &text);
        // Brings back the text kept for this tab. setPlainText leaves the caret at the start,
        // hence the move to the end.
        line->setPlainText(G.TabSendText[n]);
        line->moveCursor(QTextCursor::End);
    });
    step([&] {
        if (!G.PreviewFollowsTab) return;
        // A preview not yet open takes the colour at its own load.
        if (frmOnTop* preview = Forms::find<frmOnTop>()) preview->followTab(n);
    });
    // Runs the box's Click when this changes it.
    step([&] { w.chkWhisper->setChecked(G.TabWhisper[n] != 0); });
    // If the box was ticked for the previous tab as well, setChecked changed nothing and no Click
    // ran, so the new tab's targets are announced here. Must follow the setChecked, whose result
    // it reads.
    step([&] {
        if (w.chkWhisper->isChecked()) showTargetsNotice(false);
    });
}

void ChatTabs::mnuTabPlaySound_Click()
{
    const int n = client_.selectedTab();
    if (n < 1 || n > Globals::kTabs) return;
    // Switched first, because the menu tick and the notice below both read the new value.
    G.TabPlaySound[n] = !G.TabPlaySound[n];
    step([&] { client_.mnuTabPlaySound->setChecked(G.TabPlaySound[n]); });
    client_.Show_Status_Message(G.TabPlaySound[n]
                                    ? QStringLiteral("Sounds will now be played for this tab")
                                    : QStringLiteral("Sounds will no longer be played for this tab"),
                                false, kNoticeMs);
}

void ChatTabs::mnuWatchInPreview_Click()
{
    const int n = client_.selectedTab();
    if (n < 1 || n > Globals::kTabs) return;
    // ChatRenderer looks at this switch for each line it receives, so it acts from the next line
    // on; lines already in the pane are not copied.
    G.ShowInPreview[n] = !G.ShowInPreview[n];
    step([&] { client_.mnuWatchInPreview->setChecked(G.ShowInPreview[n]); });
    client_.Show_Status_Message(
        G.ShowInPreview[n] ? QStringLiteral("This tab will now be watched in the preview window")
                           : QStringLiteral("This tab will no longer be watched in the preview window"),
        false, kNoticeMs);
}

void ChatTabs::mnuTopic_Click()
{
    const QString caption = client_.tabCaption(client_.selectedTab());
    // Upper case only for the two tests, so "Public" and "PUBLIC" are both refused without asking
    // the server. The request below carries the caption unchanged.
    const QString upper = caption.toUpper();
    QString notice;
    if (upper == QLatin1String("(NONE)"))
        notice = QStringLiteral("You must be in an active tab to set the topic");
    else if (upper == QLatin1String("PUBLIC"))
        notice = QStringLiteral("You can not set the topic for the Public channel");
    if (!notice.isEmpty()) {
        client_.Handle_Server_Message(QStringLiteral("MESSAGE"), static_cast<int16_t>(notice.size()), notice);
        return;
    }
    client_.Send_UDP_Message(QStringLiteral("GETTOPIC"), G.NickName, caption);
}

// Only sends the request: G.TabLocked and the toolbar button are left as they are.
void ChatTabs::Lock_Channel(bool lock)
{
    client_.Send_UDP_Message(lock ? QStringLiteral("LOCK") : QStringLiteral("UNLOCK"), G.NickName,
                             client_.tabCaption(client_.selectedTab()));
}

// ===================================================================================
// User lists, whisper targets and the two boxes
// ===================================================================================

QListWidgetItem* ChatTabs::newUserEntry(const QString& cell)
{
    // Made without a list, so it belongs to the caller until it is put into one.
    auto* item = new QListWidgetItem(cell);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    // Starts equal to the tick itself, so isTickChange reports nothing until the tick really
    // moves.
    item->setData(kTickSeenRole, int(Qt::Unchecked));
    return item;
}

// Tells a moved tick from other changes of an entry, such as its text, by comparing with the tick
// remembered. Ticking a new entry finds 2 (Checked) against 0, stores 2 and returns true; the next
// call finds 2 against 2 and returns false.
bool ChatTabs::isTickChange(QListWidgetItem* item)
{
    if (!item) return false;
    const int now = item->checkState();
    const QVariant seen = item->data(kTickSeenRole);
    // An entry without a remembered tick counts as unticked so far.
    if (now == (seen.isValid() ? seen.toInt() : int(Qt::Unchecked))) return false;
    // Recording it is itself a change of the entry; that one is no tick change.
    item->setData(kTickSeenRole, now);
    return true;
}

// Null when no valid tab is selected; callers must test for it.
QListWidget* ChatTabs::selectedWhisperList() const
{
    const int n = client_.selectedTab();
    return n >= 1 && n <= Globals::kTabs ? client_.lstWhisper[n] : nullptr;
}

void ChatTabs::showTargetsNotice(bool nobodyWhenNoEntry)
{
    QListWidget* targets = selectedWhisperList();
    if (!targets) return;
    QStringList names;
    for (int i = 0; i < targets->count(); ++i)
        names << trimBlanks(targets->item(i)->text());
    QString joined = names.join(QStringLiteral(", "));
    // The two modes differ only for blank names: a single target with a blank name counts as a
    // target when nobodyWhenNoEntry is true, but is shown as "Nobody" when it is false.
    if (nobodyWhenNoEntry ? targets->count() == 0 : joined.isEmpty()) joined = QStringLiteral("Nobody");
    client_.Show_Status_Message(QStringLiteral("Send private messages to ") + joined, false, kNoticeMs);
}

// Brings the targets of list index into line with the tick of row item. The tick has already
// changed by then, so the state read is the new one.
void ChatTabs::lstUsers_ItemCheck(int index, int item)
{
    if (index < 0 || index > Globals::kTabs) return;
    frmClient& w = client_;
    QListWidgetItem* entry = w.lstUsers[index]->item(item);
    if (!entry) return;
    const QString t = entry->text();
    QListWidget* targets = w.lstWhisper[index];

    if (entry->checkState() == Qt::Checked) {
        step([&] {
            // Keeps a name from being entered twice. The match minds case, so "Bob" and "bob" are
            // two targets.
            if (targets->findItems(t, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
                targets->addItem(t);
        });
        // Every tick by the user or the reply is announced, also for a name held already.
        step([&] {
            if (!w.RefreshingUsers) w.Send_UDP_Message(QStringLiteral("QUERYWSP"), G.NickName, t);
        });
    } else {
        step([&] {
            const QList<QListWidgetItem*> held =
                targets->findItems(t, Qt::MatchExactly | Qt::MatchCaseSensitive);
            // takeItem gives up the list's ownership, so the entry has to be deleted here.
            // Removing the first match is enough, as the branch above adds no name twice.
            if (!held.isEmpty()) delete targets->takeItem(targets->row(held.first()));
        });
    }
    step([&] {
        if (w.chkWhisper->isChecked()) showTargetsNotice(false);
    });
    step([&] {
        if (!G.AutoCheck) return;
        // The box belongs to the selected tab, so its targets decide, even when the tick changed
        // in another tab's list.
        QListWidget* selected = selectedWhisperList();
        if (selected) w.chkWhisper->setChecked(selected->count() > 0);
    });
}

void ChatTabs::lstUsers_Click(int index)
{
    if (index < 0 || index > Globals::kTabs) return;
    QListWidget* list = client_.lstUsers[index];
    const QListWidgetItem* current = list->currentItem();
    // With no current row the tip is emptied, so it cannot go on naming a user who is no longer
    // current.
    list->setToolTip(current ? plainTip(current->text()) : QString());
}

// Prepares the user menu's commands for the current entry on every press, and opens the menu on a
// right press. userListPressed has by then made the entry under a right press the current one.
void ChatTabs::lstUsers_MouseDown(int index, int button, int, int x, int y)
{
    if (index < 0 || index > Globals::kTabs) return;
    frmClient& w = client_;
    QListWidget* list = w.lstUsers[index];
    const QListWidgetItem* current = list->currentItem();
    const QString t = current ? current->text() : QString();
    const QString name = trimBlanks(t);
    // Compared exactly, unlike the buddy names below, which ignore case.
    const bool self = name == G.NickName;

    step([&] { w.mnuPrivateChat->setEnabled(!self && !G.InPrivateChat); });
    step([&] {
        w.mnuSendFile->setEnabled(!self);
        w.mnuAddBuddy->setEnabled(!self);
    });
    step([&] {
        // Set to adding first and turned to removing only on a match. BuddyList::mnuAddBuddy_Click
        // goes by the data and not by the caption, so the two must change together.
        w.mnuAddBuddy->setText(QStringLiteral("Add to Buddy List"));
        w.mnuAddBuddy->setData(QStringLiteral("ADD"));
        // Slot 0 holds no buddy, so the highest usable slot is the size less one, whatever count
        // is stored.
        const int buddies = std::clamp<int>(G.BuddyCount, 0, int(G.Buddy.size()) - 1);
        const QString wanted = name.toUpper();
        for (int i = 1; i <= buddies; ++i) {
            if (trimBlanks(G.Buddy[i]).toUpper() != wanted) continue;
            w.mnuAddBuddy->setText(QStringLiteral("Remove from Buddy List"));
            w.mnuAddBuddy->setData(QStringLiteral("REMOVE"));
            break;
        }
    });
    step([&] {
        // The position is relative to the viewport, while popup wants screen coordinates. Without
        // a current name no menu opens.
        if (button == 2 && !t.isEmpty()) w.mnuOperator->popup(list->viewport()->mapToGlobal(QPoint(x, y)));
    });
}

// Ticking unticks the Broadcast box, whose own Click then takes its unticked branch. That branch
// leaves this box alone, so the two cannot set each other off in turn.
void ChatTabs::chkWhisper_Click()
{
    frmClient& w = client_;
    const bool ticked = w.chkWhisper->isChecked();
    if (ticked) {
        // Runs the Broadcast box's Click when this changes it.
        step([&] { w.chkBroadcast->setChecked(false); });
        // Has to come after the untick above: the Broadcast box's Click clears the status text and
        // would wipe this notice.
        step([&] { showTargetsNotice(true); });
    } else {
        step([&] { w.Show_Status_Message(QString(), false, 0); });
    }
    const int n = w.selectedTab();
    // Remembered per tab, so that TabChat_Click can restore the box when the user returns to it.
    if (n >= 1 && n <= Globals::kTabs) G.TabWhisper[n] = ticked ? 1 : 0;
    step([&] { w.txtSend->setFocus(); });
}

void ChatTabs::chkBroadcast_Click()
{
    frmClient& w = client_;
    if (w.chkBroadcast->isChecked()) {
        // Runs the Whisper box's Click when this changes it.
        step([&] { w.chkWhisper->setChecked(false); });
        // After the untick for the same reason as in chkWhisper_Click: that box's Click clears the
        // status text.
        step([&] { w.Show_Status_Message(kBroadcastWarning, true, 7500); });
        step([&] {
            if (G.PlayChkBroadcastSound) Play_Sound_File(G.ChkBroadcastSound, 1);
        });
    } else {
        step([&] { w.Show_Status_Message(QString(), false, 0); });
    }
    step([&] { w.txtSend->setFocus(); });
}

// ===================================================================================
// Chat panes
// ===================================================================================

void ChatTabs::txtMessages_Click(int index)
{
    if (!G.LaunchLinks || index < 0 || index > Globals::kTabs) return;
    const RichTextBox* pane = client_.txtMessages[index];
    // A link never crosses a line break, so the caret's line is all the search needs.
    const int caret = pane->textCursor().selectionStart();
    // The caret counts from the start of the document but linkAt from the start of the line: with
    // a line starting at 120, caret 131 becomes 11.
    const QTextBlock line = pane->document()->findBlock(caret);
    if (!line.isValid()) return;
    const QString link = LinkFinder::linkAt(line.text(), caret - line.position());
    if (!link.isEmpty()) Desktop::openUrl(link);
}

// ===================================================================================
// Key forwarding
// ===================================================================================

bool ChatTabs::forwardTypedText(const QString& text)
{
    // False lets the key go on to the widget that has the focus; true means it is used up.
    if (!isPrintable(text)) return false;
    QPlainTextEdit* line = client_.txtSend;
    // Reported as taken although nothing is inserted, so the focused list or pane does not act on
    // the character, for instance by searching for it.
    if (!line->isEnabled()) return true; // dropped
    // A cursor of its own adds the text at the end wherever the line's caret stands, and replaces
    // no text selected there.
    QTextCursor end(line->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    // With the focus moved, the following keys reach the line directly and no longer pass through
    // here.
    line->setFocus();
    line->moveCursor(QTextCursor::End);
    // Kept with the tab at once, so a tab switch before the next key in the line loses nothing.
    const int n = client_.selectedTab();
    if (n >= 1 && n <= Globals::kTabs) G.TabSendText[n] = line->toPlainText();
    return true;
}

bool ChatTabs::forwardKeyEvent(const QKeyEvent* key)
{
    // The order matters: forwardTypedText changes the line, so it runs only once the tests before
    // it have passed. A null key gives false.
    return key && !menuHasTheKeyboard(client_) && isTypingModifiers(key->modifiers()) &&
           forwardTypedText(key->text());
}

// Compares viewports, because that is where presses arrive; a press on a pane or the tab bar gives
// -1.
int ChatTabs::userListIndex(const QObject* viewport) const
{
    for (int i = 0; i <= Globals::kTabs; ++i)
        if (client_.lstUsers[i] && client_.lstUsers[i]->viewport() == viewport) return i;
    return -1;
}

void ChatTabs::userListPressed(int index, QMouseEvent* e)
{
    QListWidget* list = client_.lstUsers[index];
    const QPoint at = e->position().toPoint();
    // As list views do here, a right press on an entry makes it the current one first;
    // below the last entry the current one stays.
    if (e->button() == Qt::RightButton) {
        // Done before the call below, which works on the current entry.
        if (QListWidgetItem* under = list->itemAt(at)) list->setCurrentItem(under);
    }
    lstUsers_MouseDown(index, buttonCode(e->button()), shiftCode(e->modifiers()), at.x(), at.y());
}

bool ChatTabs::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        // Stays false if the step fails, so the key then takes its usual way.
        bool taken = false;
        step([&] { taken = forwardKeyEvent(static_cast<QKeyEvent*>(e)); });
        if (taken) return true;
    } else if (e->type() == QEvent::MouseButtonPress) {
        const int index = userListIndex(watched);
        // Other presses, and left presses in a list after userListPressed, go on to normal
        // handling at the end.
        if (index >= 0) {
            auto* mouse = static_cast<QMouseEvent*>(e);
            step([&] { userListPressed(index, mouse); });
            // The menu has its own handling; the list must not start a drag or selection under it.
            if (mouse->button() == Qt::RightButton) return true;
        }
    }
    return QObject::eventFilter(watched, e);
}
