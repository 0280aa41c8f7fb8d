#pragma once
// The six chat tabs and what follows the selected one: the tab switch, the user lists
// with their whisper targets, the Whisper and Broadcast boxes, the user menu, the web
// links of the chat panes, and the keys typed outside the input line.

#include <QObject>
#include <QString>

class frmClient;
class QEvent;
class QKeyEvent;
class QListWidget;
class QListWidgetItem;
class QMouseEvent;

class ChatTabs : public QObject
{
    Q_OBJECT
public:
    explicit ChatTabs(frmClient& client);
    ~ChatTabs() override;

    // ---- Tabs ----
    // The tab switch: runs each time a tab becomes the selected one, also from code.
    void TabChat_Click();
    void mnuTabPlaySound_Click();
    void mnuWatchInPreview_Click();
    void mnuTopic_Click();
    void Lock_Channel(bool lock);

    // ---- User lists and the two boxes ----
    // After the tick of entry item (from 0) of lstUsers(index) changed, by the user or code.
    void lstUsers_ItemCheck(int index, int item);
    // Whether this change of an entry changed its tick (a list says "changed" for any change).
    bool isTickChange(QListWidgetItem* item);
    void lstUsers_Click(int index);
    // Every mouse press in a user list; button 2 is the right one, which pops up the user menu.
    void lstUsers_MouseDown(int index, int button, int shift, int x, int y);
    void chkWhisper_Click();
    void chkBroadcast_Click();
    // "Send private messages to " and the selected tab's targets, for 5000 ms. "Nobody" stands
    // for the names when the list has no entry (nobodyWhenNoEntry) or when they join to "".
    void showTargetsNotice(bool nobodyWhenNoEntry);

    // An entry as the user lists hold it: the name cell with an unticked box.
    static QListWidgetItem* newUserEntry(const QString& cell);

    // ---- Chat panes ----
    // After a click has placed the caret in pane index: opens the web link under it.
    void txtMessages_Click(int index);

    // ---- Key forwarding ----
    // A printable key typed on the tab strip, a user list, a pane or the window: appended to
    // the input line, which takes the focus, or dropped while it is disabled. True when the key
    // was taken; other keys (control keys, navigation) keep their meaning where they were pressed.
    bool forwardTypedText(const QString& text);
    // The same for a key event; Ctrl or Alt combinations are commands and are not taken, and
    // neither is a key that an open menu, or the menu bar in its keyboard mode, passes on.
    bool forwardKeyEvent(const QKeyEvent* key);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    int userListIndex(const QObject* viewport) const;
    void userListPressed(int index, QMouseEvent* e);
    QListWidget* selectedWhisperList() const;

    frmClient& client_;
};
