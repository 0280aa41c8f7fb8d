#include "window/frmTaskbar.h"

#include "platform/Screen.h"
#include "window/ImageList1.h"
#include "window/frmClient.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

frmTaskbar::frmTaskbar()
{
    setObjectName(QStringLiteral("frmTaskbar"));
    setWindowTitle(QStringLiteral("Trevik Chat Client"));
    setWindowIcon(Program_Icon());
    // A fixed single border; no minimise or maximise box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(Screen::toPixelsX(2835), Screen::toPixelsY(345));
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
    setWindowState(windowState() | Qt::WindowMinimized);
    show();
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
    setWindowState(windowState() | Qt::WindowMinimized);
    // Minimised first, so that the main window takes the focus after it.
    if (frmClient* main = Forms::find<frmClient>()) main->Restore_Main_Window();
}

void frmTaskbar::changeEvent(QEvent* e)
{
    Form::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && isVisible()) Form_Resize();
}
