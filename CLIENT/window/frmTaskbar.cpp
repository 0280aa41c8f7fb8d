#include "window/frmTaskbar.h"

#include "platform/Screen.h"
#include "platform/UserInput.h"
#include "platform/WindowStates.h"
#include "window/ImageList1.h"
#include "window/frmClient.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

frmTaskbar::frmTaskbar() : tmrMinimising(this, kMinimisingMs, false)
{
    setObjectName(QStringLiteral("frmTaskbar"));
    setWindowTitle(QStringLiteral("Trevik Chat Client"));
    setWindowIcon(Program_Icon());
    // A fixed single border; no minimise or maximise box. It never takes the keyboard: the user who
    // restores it comes for the main window, and a window manager that focuses it late (fluxbox, after
    // the main window came up) would leave the keys typed meanwhile to no window as it goes back to
    // its button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowDoesNotAcceptFocus);
    setFixedSize(Screen::toPixelsX(2835), Screen::toPixelsY(345));
    connect(&tmrMinimising, &Timer::timeout, this, &frmTaskbar::tmrMinimising_Timer);
}

void frmTaskbar::Form_Load()
{
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }
    setWindowState(Qt::WindowMinimized);
}

void frmTaskbar::showButton()
{
    if (isVisible()) return;
    askMinimised();
    show();
    // Off X11 nothing is watched: followOwnState() decides from Qt's state.
    onButton_ = false;
    WindowStates::watchIconic(this, this, [this](bool iconic) {
        if (iconic) {
            onButton_ = true;
            sentBack_ = false;
        } else // once Qt has taken the change in
            QMetaObject::invokeMethod(
                this, [this] { followState(); }, Qt::QueuedConnection);
    });
}

void frmTaskbar::applyShowInTaskbar(int16_t showInTaskbar, bool mainMinimised)
{
    bool shown = false;
    switch (showInTaskbar) {
    case 0:
        shown = true;
        break;
    case 1:
        shown = false;
        break;
    case 2:
        shown = mainMinimised;
        break;
    default:
        return;
    }
    frmTaskbar& bar = Forms::get<frmTaskbar>();
    if (shown)
        bar.showButton();
    else
        bar.hide();
}

void frmTaskbar::Form_Resize()
{
    if (isMinimized() || isUnloading()) return;
    askMinimised();
    // Minimised first, so that the main window takes the focus after it.
    if (frmClient* main = Forms::find<frmClient>()) main->Restore_Main_Window();
}

void frmTaskbar::changeEvent(QEvent* e)
{
    Form::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange) followState();
}

void frmTaskbar::askMinimised()
{
    setWindowState(windowState() | Qt::WindowMinimized);
    // After the state change, whose event may come within the call: the window manager's answer
    // to this request may still send the window back once.
    sentBack_ = false;
    // The platform's answer comes within this time; a restart gives it the whole of it again.
    tmrMinimising.setEnabled(false);
    tmrMinimising.setEnabled(true);
}

void frmTaskbar::tmrMinimising_Timer()
{
    tmrMinimising.setEnabled(false);
}

void frmTaskbar::followState()
{
    if (!isVisible()) return;
    // The window manager's word, where there is one: Qt's state may lag behind it either way (the
    // extended state changed first; or Qt still holds the minimised state it asked for while the
    // window manager mapped the window in normal state, and tells no change of it). Its next
    // change decides then.
    const std::optional<bool> iconic = WindowStates::iconic(this);
    if (!iconic) {
        followOwnState();
        return;
    }
    if (*iconic) return;
    if (onButton_) {
        // Restored from its button: only the user does that (a task bar, a pager).
        onButton_ = false;
        const UserInput::Scope byUser;
        Form_Resize();
        return;
    }
    // Mapped in normal state on its way to its button: no restore; and back to the button, once, for
    // a window manager that would leave it on the screen. One that refuses that too keeps it there
    // (the X server of a wlroots compositor, for the window that has the keyboard): asked again,
    // request and answer would go on for ever.
    if (sentBack_) return;
    sentBack_ = true;
    if (!isMinimized())
        setWindowState(windowState() | Qt::WindowMinimized);
    else
        WindowStates::iconify(this);
}

void frmTaskbar::followOwnState()
{
    // Without a window manager's word Qt's state is all there is. A compositor that does not
    // minimise, or never says it did (Wayland), answers each request with the normal state: that
    // answer is no restore, and is not asked again, or request and answer would go on for ever.
    if (isMinimized() || tmrMinimising.Enabled()) return;
    // Restored from its button: only the user does that.
    const UserInput::Scope byUser;
    Form_Resize();
}
