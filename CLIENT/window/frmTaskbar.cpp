#include "window/frmTaskbar.h"

#include "platform/Screen.h"
#include "window/ImageList1.h"

frmTaskbar::frmTaskbar()
{
    setObjectName(QStringLiteral("frmTaskbar"));
    setWindowTitle(QStringLiteral("Trevik Chat Client"));
    setWindowIcon(Program_Icon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(Screen::toPixelsX(2835), Screen::toPixelsY(345));
}
