/*
 * Shows the single alert held in G.AlertData and lets a permitted viewer delete it. Form_Load
 * splits the data, fills the read-only boxes and keeps poster, public flag and number in members,
 * from which the Delete button's visibility and the later delete request are made. After a delete
 * both this window and the alert list are closed and a new list is requested.
 */
#include "dialogs/frmAlertShow.h"

#include "dialogs/AlertFrame.h"
#include "dialogs/AlertRecords.h"
#include "dialogs/DialogKit.h"
#include "dialogs/frmAlertList.h"
#include "platform/Blanks.h"
#include "platform/Prompts.h"
#include "settings/Globals.h"
#include "window/frmClient.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

using namespace DialogKit;

frmAlertShow::frmAlertShow()
{
    setObjectName(QStringLiteral("frmAlertShow"));
    // Comes first because the lines below use Frame1 and the title, date and time boxes.
    buildAlertFrame(this);
    for (QLineEdit* b : {txtAlertTitle, txtDate, txtTime})
        b->setReadOnly(true);

    lblText = plainLabel(Frame1, QStringLiteral("Alert Text"));
    place(lblText, 120, 1485, 3000, 225);
    txtAlert = new QPlainTextEdit(Frame1);
    txtAlert->setObjectName(QStringLiteral("txtAlert"));
    txtAlert->setReadOnly(true);
    txtAlert->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    place(txtAlert, 120, 1710, 6120, 2820);

    cmdDelete = new QPushButton(QStringLiteral("&Delete Alert"), this);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    place(cmdDelete, 3765, 4860, 1275, 375);
    // Hidden until Form_Load knows the poster and the viewer's rights.
    cmdDelete->setVisible(false);
    cmdReturn = new QPushButton(QStringLiteral("&Return"), this);
    cmdReturn->setObjectName(QStringLiteral("cmdReturn"));
    place(cmdReturn, 5205, 4860, 1275, 375);
    cmdDelete->setAutoDefault(false);
    cmdReturn->setAutoDefault(false);

    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdReturn, &QPushButton::clicked, this, [this] { cmdReturn_Click(); });
}

void frmAlertShow::Form_Load()
{
    centreOnMainWindow(this);
    const AlertRecords::Detail d = AlertRecords::detailRecord(G.AlertData);
    // Trimmed once here, because the same name goes into the caption and into the permission check
    // below.
    AlertPoster = trimBlanks(d.realName);
    setWindowTitle(QStringLiteral("Alert posted by ") + trimBlanks(d.nick) + QStringLiteral(" (") +
                   AlertPoster + QStringLiteral(") at ") + d.postedTime + QStringLiteral(" on ") +
                   d.postedDate);
    txtAlertTitle->setText(d.title);
    txtDate->setText(d.expiryDate);
    txtTime->setText(d.expiryTime);
    QString text = d.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txtAlert->setPlainText(text);
    // Exactly "Y" means public; an empty flag or a small "y" counts as not public.
    AlertIsPublic = d.publicFlag == QLatin1String("Y");
    AlertNumber = AlertRecords::leadingNumber(d.number);
    // Needs AlertPoster and AlertIsPublic, so it follows the lines that set them.
    cmdDelete->setVisible(
        AlertRecords::viewerAllowsDelete(AlertPoster, AlertIsPublic, G.RealName, G.IsOperator));
}

void frmAlertShow::cmdDelete_Click()
{
    QPointer<frmAlertShow> self(this);
    const int answer = MsgBox(QStringLiteral("Delete alert, are you sure?   "), Mb::YesNo | Mb::Question,
                              QStringLiteral("Delete Alert"));
    // If the window went away during the prompt, AlertNumber must not be read any more.
    if (!self || answer != Mb::Yes) return;
    frmClient* main = Forms::find<frmClient>();
    if (main) main->Send_UDP_Message(QStringLiteral("DELALERT"), G.NickName, QString::number(AlertNumber));
    // Nothing after this line touches a member, since unloading may end this object. The new list
    // is requested last, after the delete request has been sent and the old list closed.
    if (self) Forms::unloadForm(self);
    Forms::unload<frmAlertList>();
    // A fresh list: the deleted alert is gone from it.
    if (main) main->mnuShowAlerts_Click();
}

void frmAlertShow::cmdReturn_Click()
{
    Forms::unloadForm(this);
}
