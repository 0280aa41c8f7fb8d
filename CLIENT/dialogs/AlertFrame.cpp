/*
 * Builds the window and the group box of rows that the alert dialogs have in common. The window's
 * flags, font and size come first, then the widgets, whose pointers stay null until
 * buildAlertFrame has run. The group box and the edit boxes have Qt parents that delete them, so
 * the struct frees nothing.
 */
#include "dialogs/AlertFrame.h"

#include "dialogs/DialogKit.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

using namespace DialogKit;

namespace {

QLineEdit* box(QWidget* parent, const char* name)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

void AlertFrame::buildAlertFrame(QWidget* window)
{
    // CustomizeWindowHint drops the default title bar hints, so each wanted part is named.
    // Changing flags hides a visible window, so this belongs before it is shown.
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont f = window->font();
    f.setPointSizeF(8.25);
    window->setFont(f);
    fixInnerSize(window, 6600, 5355);

    AlertFrame& a = *this;
    a.Frame1 = new QGroupBox(QStringLiteral("Alert Information"), window);
    place(a.Frame1, 120, 60, 6360, 4680);
    a.lblTitle = plainLabel(a.Frame1, QStringLiteral("Alert Title"));
    place(a.lblTitle, 120, 270, 3000, 225);
    a.txtAlertTitle = box(a.Frame1, "txtAlertTitle");
    place(a.txtAlertTitle, 120, 495, 6120, 285);
    a.lblDate = plainLabel(a.Frame1, QStringLiteral("Expires on (yyyy-mm-dd):"));
    place(a.lblDate, 120, 870, 2955, 225);
    a.txtDate = box(a.Frame1, "txtDate");
    place(a.txtDate, 120, 1095, 1335, 285);
    a.lblTime = plainLabel(a.Frame1, QStringLiteral("Expires at (hhmm military time)"));
    place(a.lblTime, 3180, 870, 3060, 225);
    a.txtTime = box(a.Frame1, "txtTime");
    place(a.txtTime, 3180, 1095, 735, 285);
}
