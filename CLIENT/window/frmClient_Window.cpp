// The main window's own side of its layout and minimising, and the small commands
// around it: the preview items, the notice timers, the debug box and the upgrade.

#include "platform/Desktop.h"
#include "platform/Step.h"
#include "platform/Prompts.h"
#include "platform/RichTextBox.h"
#include "platform/Screen.h"
#include "platform/WindowHelpers.h"
#include "platform/WindowStates.h"
#include "settings/Globals.h"
#include "settings/SmallHelpers.h"
#include "window/MainLayout.h"
#include "window/TrayIcon.h"
#include "window/frmClient.h"
#include "window/frmOnTop.h"
#include "window/frmTaskbar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QUrl>

namespace {

const QString kCaption = QStringLiteral("Zolvane Trevik Chat Client");

using Screen::px;
using Screen::py;

MainLayout::Rect twipsOf(const QWidget* w)
{
    return {Screen::toTwipsX(w->x()), Screen::toTwipsY(w->y()), Screen::toTwipsX(w->width()),
            Screen::toTwipsY(w->height())};
}

// Edges are converted, not sizes, so that controls that meet in twips meet in pixels.
QRect pixelsOf(const MainLayout::Rect& r)
{
    const int left = px(r.left);
    const int top = py(r.top);
    return QRect(left, top, std::max(0, px(r.right()) - left), std::max(0, py(r.bottom()) - top));
}

void setTopTwips(QWidget* w, int top)
{
    w->move(w->x(), py(top));
}

// A new top keeping the height in twips, so that what lies under it starts where it ends.
void setTopKeepingHeight(QWidget* w, int top, int heightTwips)
{
    const int y = py(top);
    w->setGeometry(w->x(), y, w->width(), std::max(0, py(top + heightTwips) - y));
}

QSize minimumInnerPixels()
{
    return {px(MainLayout::kMinInnerWidth), py(MainLayout::kMinInnerHeight)};
}

QString upperKeepingLength(const QString& s)
{
    QString u = s;
    for (QChar& c : u)
        c = c.toUpper();
    return u;
}

} // namespace

// ===================================================================================
// Layout
// ===================================================================================

void frmClient::measureLayout()
{
    MinWidth = MainLayout::MinWidth;
    MinHeight = MainLayout::MinHeight;
    // The inner area takes its size from the window only once the window's layout has run.
    if (layout()) layout()->activate();
    MainLayout::Measured m;
    m.width = Screen::toTwipsX(clientArea->width());
    m.height = Screen::toTwipsY(clientArea->height());
    m.txtMessages = twipsOf(txtMessages[0]);
    m.lstUsers = twipsOf(lstUsers[0]);
    m.txtSend = twipsOf(txtSend);
    m.lblMessage = twipsOf(lblMessage);
    m.chkWhisper = twipsOf(chkWhisper);
    const MainLayout::Gaps g = MainLayout::measure(m);
    MarginBottom = g.MarginBottom;
    MarginRight = g.MarginRight;
    SendToListGap = g.SendToListGap;
    UserListRightGap = g.UserListRightGap;
    SendBottomGap = g.SendBottomGap;
    MessageBottomGap = g.MessageBottomGap;
    CheckBoxBottomGap = g.CheckBoxBottomGap;
}

bool frmClient::awayWithItsDesktop()
{
    if (isMinimized() && WindowStates::iconicNotMinimised(this)) {
        // Metacity and xfwm4 mark a minimised window hidden only after it is iconic: the next change
        // of its states may settle it.
        if (!awaitingStates_) {
            awaitingStates_ = true;
            WindowStates::onNextChange(this, this, [this] {
                awaitingStates_ = false;
                if (isMinimized()) Form_Resize();
            });
        }
        awayWithItsDesktop_ = true;
        return true;
    }
    // Back with its desktop as it was left, or minimised after all.
    return std::exchange(awayWithItsDesktop_, false) && !isMinimized();
}

void frmClient::Form_Resize()
{
    if (Unloading || awayWithItsDesktop()) return;
    // The handler stops at its first failure; the next resize starts over.
    try {
        // A minimised window is never activated: the window manager would restore it.
        // Nor is focus taken from another window of the program (an options panel's Apply),
        // nor from another program (a popup restores the window): there it asks for attention.
        if (isVisible() && !isMinimized() && !QApplication::activeWindow()) WindowHelpers::bringToFront(this);

        // Any resize ends the tray's flashing and puts its icon and tip back.
        tmrIconFlash.setEnabled(false);
        G.TrayIconData.hIcon = windowIcon();
        alertExists = false;
        pluginLaunched = false;
        G.TrayIconData.szTip = TrayIcon::tipField(kCaption);
        trayIcon_->modifyIcon();

        frmTaskbar::applyShowInTaskbar(G.ShowInTaskbar, isMinimized());

        if (isMinimized()) {
            // Hidden only where a tray icon can bring it back; else it stays on the task bar.
            if (TrayIcon::trayAvailable()) WindowHelpers::hideMinimised(this);
            return;
        }

        // The minimum, each direction on its own; the window manager keeps to it from now on.
        const QSize extra = size() - clientArea->size();
        const QSize minimum = minimumInnerPixels() + extra;
        if (minimumSize() != minimum) setMinimumSize(minimum);
        if (clientArea->width() < minimumInnerPixels().width()) resize(minimum.width(), height());
        if (clientArea->height() < minimumInnerPixels().height()) resize(width(), minimum.height());

        MainLayout::Gaps gaps;
        gaps.MarginBottom = MarginBottom;
        gaps.MarginRight = MarginRight;
        gaps.SendToListGap = SendToListGap;
        gaps.UserListRightGap = UserListRightGap;
        gaps.SendBottomGap = SendBottomGap;
        gaps.MessageBottomGap = MessageBottomGap;
        gaps.CheckBoxBottomGap = CheckBoxBottomGap;
        MainLayout::Fixed fixed;
        fixed.txtMessagesLeft = Screen::toTwipsX(txtMessages[0]->x());
        fixed.txtMessagesTop = Screen::toTwipsY(txtMessages[0]->y());
        fixed.lstUsersTop = Screen::toTwipsY(lstUsers[0]->y());
        fixed.lstUsersWidth = Screen::toTwipsX(lstUsers[0]->width());
        fixed.txtSendLeft = Screen::toTwipsX(txtSend->x());
        fixed.txtSendHeight = Screen::toTwipsY(txtSend->height());
        fixed.lblMessageHeight = Screen::toTwipsY(lblMessage->height());
        fixed.lblAwayHeight = Screen::toTwipsY(lblAway->height());
        fixed.lblDNDHeight = Screen::toTwipsY(lblDND->height());
        fixed.panelWidths = 0;
        for (int n = 1; n <= 4; ++n)
            fixed.panelWidths += Screen::toTwipsX(sbrPanels[n]->width());
        // The frame is the tab strip's page: it starts under the row of tabs, however tall
        // the platform draws them.
        const int tabTop = py(MainLayout::kTabChatTop);
        const int frameTop = std::max(py(MainLayout::kFraChatTop), tabTop + TabChat->sizeHint().height());
        fixed.frameShift = Screen::toTwipsY(frameTop) - MainLayout::kFraChatTop;

        const MainLayout::Placement p = MainLayout::arrange(
            gaps, fixed, Screen::toTwipsX(clientArea->width()), Screen::toTwipsY(clientArea->height()));

        for (int i = 0; i <= Globals::kTabs; ++i) {
            txtMessages[i]->setGeometry(pixelsOf(p.txtMessages));
            lstUsers[i]->setGeometry(pixelsOf(p.lstUsers));
            // Each pane shows its last line; a selection is given up for it.
            txtMessages[i]->setSelStart(txtMessages[i]->textLength());
            txtMessages[i]->scrollToEnd();
        }
        txtSend->setGeometry(pixelsOf(p.txtSend));
        lblUserList->move(px(p.lblUserListLeft), lblUserList->y());
        // The captions end where the panes begin, whatever the height of the platform's font.
        for (QLabel* caption : {lblChatWindow, lblUserList})
            caption->move(caption->x(), std::min(caption->y(), txtMessages[0]->y() - caption->height()));
        setTopTwips(lblMessage, p.lblMessageTop);
        for (QWidget* w : {static_cast<QWidget*>(chkWhisper), static_cast<QWidget*>(chkBroadcast),
                           static_cast<QWidget*>(cmdUpgrade)})
            setTopTwips(w, p.checkBoxTop);
        setTopTwips(txtDebug, p.debugTop);
        {
            const MainLayout::Rect box{Screen::toTwipsX(chkBroadcast->x()), p.checkBoxTop,
                                       MainLayout::kChkBroadcastWidth,
                                       Screen::toTwipsY(chkBroadcast->height())};
            chkBroadcast->resize(pixelsOf(box).width(), chkBroadcast->height());
        }
        setTopKeepingHeight(lblAway, p.checkBoxTop, fixed.lblAwayHeight);
        setTopKeepingHeight(lblDND, p.checkBoxTop, fixed.lblDNDHeight);
        setTopTwips(lblAlert, p.lblAlertTop);
        setTopTwips(lblMute, p.lblMuteTop);

        const MainLayout::Rect frame{Screen::toTwipsX(fraChat->x()),
                                     MainLayout::kFraChatTop + fixed.frameShift, p.fraChatWidth,
                                     p.fraChatHeight};
        fraChat->setGeometry(pixelsOf(frame));
        const MainLayout::Rect tabs{Screen::toTwipsX(TabChat->x()), MainLayout::kTabChatTop, p.tabChatWidth,
                                    p.tabChatHeight};
        TabChat->setGeometry(pixelsOf(tabs));
        // Panel 5 needs nothing: it is the status bar's stretching panel (p.panel5Width).
    } catch (...) {
    }
}

// ===================================================================================
// Preview items
// ===================================================================================

void frmClient::popShowPreview_Click()
{
    step([&] {
        frmOnTop& preview = Forms::get<frmOnTop>();
        preview.show();
        Set_Always_On_Top(&preview, true);
    });
    step([&] { popShowPreview->setEnabled(false); });
}

void frmClient::popRestore_Click()
{
    step([&] { Set_Always_On_Top(&Forms::get<frmOnTop>(), true); });
}

// ===================================================================================
// Notice timers
// ===================================================================================

void frmClient::tmrPanel2_Timer()
{
    step([&] { setPanelText(2, lockString); });
    step([&] { tmrPanel2.setEnabled(false); });
    step([&] { tmrPing.setEnabled(G.PingServer && G.IsConnected); });
}

void frmClient::tmrIconFlash_Timer()
{
    trayIcon_->tmrIconFlash_Timer();
}

// ===================================================================================
// Debug box
// ===================================================================================

void frmClient::txtDebug_KeyPress(int& keyAscii)
{
    if (keyAscii != 13) return;
    keyAscii = 0;
    step([&] {
        txtDebug->setText(upperKeepingLength(txtDebug->text()));
        const QString command = txtDebug->text();
        if (command == QLatin1String("LOG ON")) {
            G.UseLog = true;
            mLogDash->setVisible(true);
            mLogShow->setVisible(true);
            Show_Status_Message(QStringLiteral("Logging activated"), true, 5000);
            txtDebug->clear();
        } else if (command == QLatin1String("LOG OFF")) {
            G.UseLog = false;
            mLogDash->setVisible(false);
            mLogShow->setVisible(false);
            Show_Status_Message(QStringLiteral("Logging deactivated"), false, 5000);
            txtDebug->clear();
        } else if (command == QLatin1String("PONG ON")) {
            G.SendPongs = true;
            Show_Status_Message(QStringLiteral("Pongs Activated"), true, 5000);
        } else if (command == QLatin1String("PONG OFF")) {
            G.SendPongs = false;
            Show_Status_Message(QStringLiteral("Pongs Deactivated"), true, 5000);
        }
    });
}

// ===================================================================================
// Upgrade
// ===================================================================================

void frmClient::cmdUpgrade_Click()
{
    // Only a web address is ever handed on, and the user sees which one before saying yes.
    const QUrl address = Desktop::webAddress(UpgradeURL);
    if (!address.isValid()) {
        step([&] {
            Show_Status_Message(
                QStringLiteral("The upgrade address is not a web address, so it was not opened"), false,
                5000);
        });
        return;
    }
    const int answer = MsgBox(QStringLiteral("Are you sure you want to upgrade now?  ") +
                                  QStringLiteral("\n\n") + address.toDisplayString(),
                              Mb::YesNo | Mb::Question, QStringLiteral("Confirm Upgrade"));
    if (Unloading || answer == Mb::No) return;
    step([&] { cmdUpgrade->setVisible(false); });
    Start_Upgrade_Download(address);
}

// Takes the address the user confirmed: a "BUILD" handled while a box is open may
// announce another, which must not be opened unseen.
void frmClient::Start_Upgrade_Download(const QUrl& address)
{
    MsgBox(QStringLiteral("The Chat Upgrade will now be downloaded using your web browser. After ") +
               QStringLiteral("clicking OK on this message box, you should EXIT chat. On the window that ") +
               QStringLiteral("appears, click SAVE FILE TO DISK. Save the file to your chat directory, ") +
               QStringLiteral("usually c:\\program files\\zolvane trevik chat client.  Once the download ") +
               QStringLiteral("is complete you can restart chat and you will be running the new version. "),
           Mb::OKOnly | Mb::Information, QStringLiteral("Upgrade Instructions"));
    if (Unloading) return;
    // The browser fetches the file; what it makes of it is not looked at.
    step([&] { Desktop::openUrl(address.toString()); });
}
