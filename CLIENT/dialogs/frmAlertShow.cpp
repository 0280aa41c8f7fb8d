#include "dialogs/frmAlertShow.h"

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

namespace {

QLineEdit* readOnlyBox(QWidget* parent, const char* name)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setReadOnly(true);
    return b;
}

} // namespace

frmAlertShow::frmAlertShow()
{
    setObjectName(QStringLiteral("frmAlertShow"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont f = font();
    f.setPointSizeF(8.25);
    setFont(f);
    fixInnerSize(this, 6600, 5355);

    Frame1 = new QGroupBox(QStringLiteral("Alert Information"), this);
    place(Frame1, 120, 60, 6360, 4680);
    lblTitle = plainLabel(Frame1, QStringLiteral("Alert Title"));
    place(lblTitle, 120, 270, 3000, 225);
    txtAlertTitle = readOnlyBox(Frame1, "txtAlertTitle");
    place(txtAlertTitle, 120, 495, 6120, 285);
    lblDate = plainLabel(Frame1, QStringLiteral("Expires on (yyyy-mm-dd):"));
    place(lblDate, 120, 870, 2955, 225);
    txtDate = readOnlyBox(Frame1, "txtDate");
    place(txtDate, 120, 1095, 1335, 285);
    lblTime = plainLabel(Frame1, QStringLiteral("Expires at (hhmm military time)"));
    place(lblTime, 3180, 870, 3060, 225);
    txtTime = readOnlyBox(Frame1, "txtTime");
    place(txtTime, 3180, 1095, 735, 285);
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
    AlertPoster = trimBlanks(d.realName);
    setWindowTitle(QStringLiteral("Alert posted by ") + trimBlanks(d.nick) + QStringLiteral(" (") + AlertPoster +
                   QStringLiteral(") at ") + d.postedTime + QStringLiteral(" on ") + d.postedDate);
    txtAlertTitle->setText(d.title);
    txtDate->setText(d.expiryDate);
    txtTime->setText(d.expiryTime);
    QString text = d.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txtAlert->setPlainText(text);
    AlertIsPublic = d.publicFlag == QLatin1String("Y");
    AlertNumber = AlertRecords::leadingNumber(d.number);
    cmdDelete->setVisible(AlertRecords::viewerAllowsDelete(AlertPoster, AlertIsPublic, G.RealName, G.IsOperator));
}

void frmAlertShow::cmdDelete_Click()
{
    QPointer<frmAlertShow> self(this);
    const int answer = MsgBox(QStringLiteral("Delete alert, are you sure?   "), Mb::YesNo | Mb::Question,
                              QStringLiteral("Delete Alert"));
    if (!self || answer != Mb::Yes) return;
    const QString number = QString::number(AlertNumber);
    frmClient* main = Forms::find<frmClient>();
    if (main) main->Send_UDP_Message(QStringLiteral("DELALERT"), G.NickName, number);
    if (self) Forms::unloadForm(self);
    Forms::unload<frmAlertList>();
    if (Forms::find<frmClient>()) Forms::find<frmClient>()->mnuShowAlerts_Click();
}

void frmAlertShow::cmdReturn_Click()
{
    Forms::unloadForm(this);
}
