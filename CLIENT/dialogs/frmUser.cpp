/*
 * Asks for a name and hands it back through G.FindUserName. Find is enabled only while the box
 * holds text and is also the default button, so Enter works once something is typed. Cancel closes
 * the window and leaves G.FindUserName untouched.
 */
#include "dialogs/frmUser.h"

#include "dialogs/DialogKit.h"
#include "settings/Globals.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

using namespace DialogKit;

frmUser::frmUser()
{
    setObjectName(QStringLiteral("frmUser"));
    setWindowTitle(QStringLiteral("Find a User"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont f = font();
    f.setPointSizeF(8.25);
    setFont(f);
    fixInnerSize(this, 3855, 1575);

    Frame1 = new QGroupBox(QStringLiteral("Enter the name of the user to find"), this);
    place(Frame1, 120, 60, 3615, 900);
    txtUser = new QLineEdit(Frame1);
    txtUser->setObjectName(QStringLiteral("txtUser"));
    place(txtUser, 120, 375, 3375, 285);
    cmdFind = new QPushButton(QStringLiteral("&Find"), this);
    cmdFind->setObjectName(QStringLiteral("cmdFind"));
    place(cmdFind, 1020, 1080, 1275, 375);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    place(cmdCancel, 2460, 1080, 1275, 375);

    connect(txtUser, &QLineEdit::textChanged, this, [this] { txtUser_Change(); });
    connect(cmdFind, &QPushButton::clicked, this, [this] { cmdFind_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    setDefaultButton(this, cmdFind);
}

void frmUser::Form_Load()
{
    // The box starts empty and no change has been signalled yet, so the first state is set by
    // hand.
    cmdFind->setEnabled(false);
}

void frmUser::txtUser_Change()
{
    // Blanks count as text here: a single space enables Find.
    cmdFind->setEnabled(!txtUser->text().isEmpty());
}

void frmUser::cmdFind_Click()
{
    // Stored before the unload, while the box certainly still exists, and exactly as typed.
    G.FindUserName = txtUser->text();
    Forms::unloadForm(this);
}

void frmUser::cmdCancel_Click()
{
    Forms::unloadForm(this);
}
