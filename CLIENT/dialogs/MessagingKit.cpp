/*
 * Sets up the messaging windows and their controls, and keeps the logic of their tick lists, user
 * menu and size limit. A tick list is filled by fillTickList, which stores each row's last seen
 * tick beside its text; isTickChange compares against that copy to tell ticks from other row
 * changes. Rows read back by tickedRows can then go to writeSelectedNames, which replaces the
 * shared SelectedNames. Colours, nickname and buddies are read from the global settings at each
 * call, so results follow their current values.
 */
#include "dialogs/MessagingKit.h"

#include "connection/DatagramFrame.h"
#include "dialogs/DialogKit.h"
#include "dialogs/MessagingLayouts.h"
#include "platform/Forms.h"
#include "platform/WinColor.h"
#include "settings/Globals.h"
#include "window/frmClient.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

namespace MessagingKit {
namespace {

// Item data slot holding the check state isTickChange last recorded for the row.
constexpr int kTickSeenRole = Qt::UserRole + 1;
constexpr int16_t kWarningMs = 7500;

int selectedTabNumber()
{
    const frmClient* main = Forms::find<frmClient>();
    const int tab = main ? main->selectedTab() : 1;
    // Tabs count from 1; a number outside 1 to kTabs falls back to 1, so the result can index the
    // colour settings.
    return tab >= 1 && tab <= Globals::kTabs ? tab : 1;
}

} // namespace

void setUpWindow(QWidget* window, const char* name, const QString& caption, int width, int height,
                 bool minimiseBox)
{
    window->setObjectName(QString::fromLatin1(name));
    window->setWindowTitle(caption);
    // CustomizeWindowHint turns off the default title bar buttons, leaving only those listed here.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (minimiseBox) flags |= Qt::WindowMinimizeButtonHint;
    // Changing the flags of a visible window hides it, so call this before the window is shown.
    window->setWindowFlags(flags);
    QFont f = window->font();
    f.setPointSizeF(8.25);
    window->setFont(f);
    DialogKit::fixInnerSize(window, width, height);
}

QPlainTextEdit* typingBox(QWidget* parent, const char* name)
{
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setTabChangesFocus(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return box;
}

QLabel* namesLabel(QWidget* parent)
{
    QLabel* l = DialogKit::plainLabel(parent, QString());
    l->setObjectName(QStringLiteral("lblUserList"));
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& tip)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (!tip.isEmpty()) b->setToolTip(tip);
    return b;
}

QString selectedTextColour()
{
    return G.ChatTextColor[selectedTabNumber()];
}

QString selectedBackColour()
{
    return G.ChatBackColor[selectedTabNumber()];
}

void setBackColour(QWidget* box, const QColor& colour)
{
    QPalette p = box->palette();
    // Base is the fill behind the text of lists and text boxes; the other palette colours stay as
    // they were.
    p.setColor(QPalette::Base, colour);
    box->setPalette(p);
}

void fillTickList(QListWidget* list, const QStringList& cells)
{
    list->clear();
    for (const QString& cell : cells) {
        QListWidgetItem* item = list->item(DialogKit::addSorted(list, cell));
        // Stored before the check state is set, so a change signal raised while filling finds both
        // equal and is not taken for a tick.
        item->setData(kTickSeenRole, int(Qt::Unchecked));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // A row shows a check box only once it has a check state, even with the checkable flag.
        item->setCheckState(Qt::Unchecked);
    }
}

// Changes the row's record as well as testing it, so ask once per change: a second call for the
// same tick returns false.
bool isTickChange(QListWidgetItem* item)
{
    if (!item) return false;
    const int now = item->checkState();
    const QVariant seen = item->data(kTickSeenRole);
    if (now == (seen.isValid() ? seen.toInt() : int(Qt::Unchecked))) return false;
    // Recording it is itself a change of the row; that one is no tick change.
    item->setData(kTickSeenRole, now);
    return true;
}

QStringList tickedRows(const QListWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) rows << list->item(i)->text();
    return rows;
}

void untickAll(QListWidget* list)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(Qt::Unchecked);
}

void writeSelectedNames(const QStringList& rows)
{
    G.SelectedNames = MessagingLayouts::cellRun(rows);
}

void prepareUserMenu(QAction* privateChat, QAction* addBuddy, const QString& rowText)
{
    const QString name = rowText.trimmed();
    // The two tests differ on purpose: the first is exact, the second ignores case and blanks.
    privateChat->setEnabled(!(name == G.NickName || G.InPrivateChat));
    addBuddy->setEnabled(name.compare(G.NickName.trimmed(), Qt::CaseInsensitive) != 0);
    // The action is reused from one press to the next, so it is put back to "add" before the
    // search for a buddy.
    addBuddy->setText(QStringLiteral("Add to Buddy List"));
    addBuddy->setData(QStringLiteral("ADD"));
    // Slot 0 is not searched, and the count is held within the array: with 51 slots, a BuddyCount
    // of 60 searches 1 to 50.
    const int last = std::clamp<int>(G.BuddyCount, 0, int(G.Buddy.size()) - 1);
    for (int i = 1; i <= last; ++i) {
        if (name.compare(G.Buddy[i].trimmed(), Qt::CaseInsensitive) != 0) continue;
        addBuddy->setText(QStringLiteral("Remove from Buddy List"));
        addBuddy->setData(QStringLiteral("REMOVE"));
        break;
    }
}

bool fitsOneRequest(qsizetype dataLength)
{
    if (dataLength <= DatagramFrame::MaxDataLength) return true;
    // The refusal stands without a main window too; only the message is left out.
    if (frmClient* main = Forms::find<frmClient>())
        main->Show_Status_Message(QStringLiteral("Line too long to send"), false, kWarningMs);
    return false;
}

} // namespace MessagingKit
