#include "window/TrayIcon.h"

#include "platform/AppFilter.h"
#include "platform/Forms.h"
#include "platform/PlainTip.h"
#include "platform/Step.h"
#include "platform/UserInput.h"
#include "platform/WindowHelpers.h"
#include "settings/Globals.h"
#include "settings/SmallHelpers.h"
#include "window/frmClient.h"
#include "window/frmOnTop.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QTextDocument>
#include <QToolBar>
#include <QWindow>

namespace {

const QString kTip = QStringLiteral("Zolvane Trevik Chat Client");

std::optional<bool> g_trayAvailableForTest;

QIcon resourceIcon(const char* path)
{
    return QIcon(QString::fromLatin1(path));
}

// The icon's own window in the tray never takes the keyboard: the user who clicks it comes for the
// menu or the main window, and an icon window that asked for the keyboard as the tray took it in
// (icewm's) took it from the main window, which stayed active to the window manager while the keys
// went to the icon. Qt makes that window itself, maybe only once a tray appears: it is caught as it
// is shown, before it is mapped.
class IconWindowRefusesTheKeyboard : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The native window's flag alone: the widget's own is read by the rules for the user's
        // clicks, and a click on the icon still counts as one into a window of the program.
        if (e->type() == QEvent::Show && watched->isWidgetType() && watched->inherits("QSystemTrayIconSys"))
            if (QWindow* handle = static_cast<QWidget*>(watched)->windowHandle())
                handle->setFlag(Qt::WindowDoesNotAcceptFocus, true);
        return false;
    }
};

void iconWindowRefusesTheKeyboard()
{
    installAppFilterOnce<IconWindowRefusesTheKeyboard>();
}

} // namespace

TrayIcon::TrayIcon(frmClient& client) : client_(client) {}

TrayIcon::~TrayIcon() = default;

void TrayIcon::Init_Tray_Icon()
{
    NotifyIconData& d = G.TrayIconData;
    d.cbSize = 88;
    d.hWnd = G.UseToolbar ? static_cast<QWidget*>(client_.Toolbar1) : static_cast<QWidget*>(&client_);
    d.uID = 1;
    d.uFlags = 7;
    d.uCallbackMessage = 512;
    d.hIcon = client_.windowIcon();
    d.szTip = tipField(kTip);
}

void TrayIcon::addIcon()
{
    added_ = true;
    // Made even without a tray: Qt adds it by itself when a tray appears later.
    if (!tray_) {
        iconWindowRefusesTheKeyboard();
        tray_ = std::make_unique<QSystemTrayIcon>();
        connect(tray_.get(), &QSystemTrayIcon::activated, this, &TrayIcon::onActivated);
    }
    showRecord();
    tray_->show();
}

void TrayIcon::modifyIcon()
{
    if (added_ && tray_) showRecord();
}

void TrayIcon::deleteIcon()
{
    added_ = false;
    if (!tray_) return;
    tray_->hide();
    tray_.reset();
}

void TrayIcon::showRecord()
{
    // Each message sets the record again; the desktop hears only of a change.
    if (tray_->icon().cacheKey() != G.TrayIconData.hIcon.cacheKey()) tray_->setIcon(G.TrayIconData.hIcon);
    const QString tip = plainTip(shownTip(G.TrayIconData.szTip));
    if (tray_->toolTip() != tip) tray_->setToolTip(tip);
}

void TrayIcon::onActivated(QSystemTrayIcon::ActivationReason reason)
{
    const int32_t code = codeOf(reason);
    if (code) Handle_Tray_Mouse(code);
}

void TrayIcon::Handle_Tray_Mouse(int32_t message)
{
    // The tray's messages are the user's clicks, also where they come over the session bus.
    const UserInput::Scope byUser;
    frmClient& w = client_;
    switch (message) {
    case LeftButtonUp:
        // A hidden window counts as minimised: a click must bring it back, not just raise it.
        if (w.isVisible() && !(w.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
            // The preview goes on top first: a window manager may take a raise for a request
            // of the keyboard (xfwm4 does), which must end with the main window.
            step([&] {
                if (G.ShowPreviewWindow) Set_Always_On_Top(&Forms::get<frmOnTop>(), true);
            });
            // Raising lifts it above the others without leaving it on top, without the
            // native window's re-creation that a stays-on-top round trip costs.
            step([&] { WindowHelpers::bringToFront(&w); });
        } else {
            w.Restore_Main_Window();
        }
        break;
    case LeftButtonDoubleClick:
        w.Restore_Main_Window();
        break;
    case RightButtonUp:
        step([&] { WindowHelpers::bringToFront(&w); });
        // The window manager may answer that activation only once the menu is open.
        step([&] {
            connect(w.mPopupSys, &QMenu::aboutToHide, this, [] { WindowHelpers::activateFocusedAfterPopup(); },
                    Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        });
        // Popped up, not run: the program's loop goes on while the menu is open.
        step([&] { w.mPopupSys->popup(QCursor::pos()); });
        break;
    default:
        break;
    }
}

void TrayIcon::tmrIconFlash_Timer()
{
    NotifyIconData& d = G.TrayIconData;
    if (IconFlashState != 0) {
        d.hIcon = client_.windowIcon();
        IconFlashState = 0;
    } else {
        if (client_.alertExists)
            d.hIcon = alertIcon();
        else if (client_.pluginLaunched)
            d.hIcon = automationIcon();
        else
            d.hIcon = QIcon(client_.pctIcon->pixmap());
        IconFlashState = 1;
        // Without a tray the minimised window waits on the task bar: its entry asks for attention.
        step([&] {
            if (!trayAvailable() && client_.isMinimized()) QApplication::alert(&client_);
        });
    }
    step([&] { modifyIcon(); });
}

int32_t TrayIcon::codeOf(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return LeftButtonUp;
    case QSystemTrayIcon::DoubleClick:
        return LeftButtonDoubleClick;
    case QSystemTrayIcon::Context:
        return RightButtonUp;
    case QSystemTrayIcon::MiddleClick:
        return MiddleButtonUp;
    default:
        return 0;
    }
}

bool TrayIcon::trayAvailable()
{
    if (g_trayAvailableForTest) return *g_trayAvailableForTest;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::setTrayAvailableForTest(std::optional<bool> available)
{
    g_trayAvailableForTest = available;
}

QString TrayIcon::tipField(const QString& text)
{
    return (text + QChar(0)).leftJustified(TipWidth, QLatin1Char(' '), true);
}

QString TrayIcon::shownTip(const QString& field)
{
    const qsizetype nul = field.indexOf(QChar(0));
    // The tray shows at most 63 characters before the terminator.
    return (nul >= 0 ? field.left(nul) : field).left(TipWidth - 1);
}

QIcon TrayIcon::alertIcon()
{
    return resourceIcon(":/icons/alert.png");
}

QIcon TrayIcon::automationIcon()
{
    return resourceIcon(":/icons/automation.png");
}

QIcon TrayIcon::messageIcon()
{
    return resourceIcon(":/icons/message.png");
}
