/*
 * Answers the link's requests by passing them to the main window, which it holds by reference and
 * which must therefore outlive it. Most calls go straight through; the busy pointer is the part
 * with logic of its own. There the earlier pointer is kept in a property on the widget itself, so
 * this object has no state to keep in step.
 */
#include "window/MainWindowLinkOwner.h"
#include "platform/Step.h"

#include "dialogs/frmConnect.h"
#include "platform/Forms.h"
#include "platform/Prompts.h"
#include "platform/RichTextBox.h"
#include "platform/WindowHelpers.h"
#include "settings/Globals.h"
#include "window/frmClient.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabBar>

namespace {

// Holds the shape to go back to, or -1 for a widget that had no pointer of its own.
const char* const kSavedCursor = "ztSavedCursor";

void setPointerOn(QWidget* w, bool busy)
{
    if (!w) return;
    if (busy) {
        // A second busy call must not save the busy pointer as the old one. The attribute is
        // tested too because cursor() also reports a pointer inherited from the parent: a child
        // under a busy window reads as busy, yet still needs its -1 saved.
        if (w->cursor().shape() != Qt::BusyCursor || !w->testAttribute(Qt::WA_SetCursor))
            w->setProperty(kSavedCursor, w->testAttribute(Qt::WA_SetCursor) ? int(w->cursor().shape()) : -1);
        w->setCursor(Qt::BusyCursor);
        return;
    }
    const QVariant saved = w->property(kSavedCursor);
    if (!saved.isValid()) return; // never made busy: it keeps its own pointer
    if (saved.toInt() < 0)
        w->unsetCursor();
    else
        w->setCursor(Qt::CursorShape(saved.toInt()));
    // An invalid value removes the property, so a second restore leaves the pointer alone.
    w->setProperty(kSavedCursor, QVariant());
}

void setPointer(QWidget* w, bool busy)
{
    // A scroll area shows its viewport's pointer, not its own.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) setPointerOn(area->viewport(), busy);
    setPointerOn(w, busy);
}

} // namespace

bool MainWindowLinkOwner::unloading() const
{
    return client_.Unloading;
}

void MainWindowLinkOwner::Wait(int16_t howLong)
{
    client_.Wait(howLong);
}

void MainWindowLinkOwner::Show_Status_Message(const QString& messageText, bool fontBold, int16_t interval)
{
    client_.Show_Status_Message(messageText, fontBold, interval);
}

void MainWindowLinkOwner::setPanelText(int n, const QString& text)
{
    client_.setPanelText(n, text);
}

int MainWindowLinkOwner::selectedTab() const
{
    return client_.selectedTab();
}

void MainWindowLinkOwner::selectTab(int n)
{
    client_.selectTab(n);
}

void MainWindowLinkOwner::Set_Mouse_Pointer(int16_t whichPointer)
{
    const bool busy = whichPointer == BusyPointer;
    // Tabs count from 1, and kTabs caps the index whatever TabCount says.
    for (int tab = 1; tab <= G.TabCount && tab <= Globals::kTabs; ++tab) {
        step([&] { setPointer(client_.txtMessages[tab], busy); });
        step([&] { setPointer(client_.lstUsers[tab], busy); });
    }
    // The window itself is in the list, so children without a pointer of their own inherit the
    // busy one.
    for (QWidget* w : std::initializer_list<QWidget*>{client_.txtSend, client_.lblMessage, client_.sbrStatus,
                                                      client_.chkBroadcast, client_.chkWhisper, &client_,
                                                      client_.fraChat, client_.TabChat})
        step([&] { setPointer(w, busy); });
}

bool MainWindowLinkOwner::bringOpenConnectDialogForward()
{
    frmConnect* open = Forms::find<frmConnect>();
    // A dialog that exists but is not in its modal loop counts as not open.
    if (!open || !In_Modal_Loop(open)) return false;
    WindowHelpers::bringToFront(open);
    return true;
}

void MainWindowLinkOwner::showConnectDialog()
{
    Forms::get<frmConnect>().showModal();
}

void MainWindowLinkOwner::clearUserList(int tab)
{
    client_.lstUsers[tab]->clear();
}

void MainWindowLinkOwner::setTabCaption(int n, const QString& caption)
{
    client_.setTabCaption(n, caption);
}

void MainWindowLinkOwner::Set_Disconnected_State()
{
    client_.Set_Disconnected_State();
}

void MainWindowLinkOwner::hideSessionMarks()
{
    step([&] { client_.mnuOper->menuAction()->setVisible(false); });
    step([&] { client_.lblAway->setVisible(false); });
    step([&] { client_.lblDND->setVisible(false); });
    step([&] { client_.lblAlert->setVisible(false); });
}

// The caller gets the window's own timer, not a copy, so starting or stopping it acts on the
// window.
Timer& MainWindowLinkOwner::tmrUDP()
{
    return client_.tmrUDP;
}

Timer& MainWindowLinkOwner::tmrPing()
{
    return client_.tmrPing;
}

Timer& MainWindowLinkOwner::tmrPongTimeout()
{
    return client_.tmrPongTimeout;
}

Timer& MainWindowLinkOwner::tmrPanel2()
{
    return client_.tmrPanel2;
}
