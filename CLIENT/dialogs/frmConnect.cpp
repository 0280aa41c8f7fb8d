#include "dialogs/frmConnect.h"

#include "dialogs/DialogKit.h"
#include "platform/Ansi.h"
#include "platform/LocalAddresses.h"
#include "platform/Prompts.h"
#include "settings/Globals.h"
#include "window/frmClient.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

using namespace DialogKit;

namespace {

const QString& kProgramTitle = App_Title;
const QString kServerTip = QStringLiteral("Please enter the Internet address of the server");
constexpr int kPortCeiling = 32000;
const QString kUnsendableNickTip =
    QStringLiteral("This nickname has characters that the server cannot receive.  Use letters, "
                   "digits and the characters of Western European languages.");

// No name at all: an empty box, or one of blanks only, pasted past the blank rule, which the
// blank-padded name field carries as an empty name.
bool blankNickname(const QString& text)
{
    return text.trimmed().isEmpty();
}

// A nickname the datagrams can carry: not blank, and every character has a byte of the wire's
// code page (any other would go out as "?", and two such names would be one).
bool sendableNickname(const QString& text)
{
    return !blankNickname(text) && Ansi::representable(text);
}

// The number at the start of a text, as far as it reads: blanks skipped, a sign, digits.
// Saturates instead of wrapping; no digit reads as 0, and `found` tells whether one came.
qint64 leadingNumber(const QString& text, bool* found = nullptr)
{
    int i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    qint64 value = 0;
    bool any = false;
    for (; i < text.size() && text[i].isDigit(); ++i) {
        any = true;
        if (value < 1000000000) value = value * 10 + text[i].digitValue();
    }
    if (found) *found = any;
    return negative ? -value : value;
}

// Keeps the text within the box's limit, as a box cuts what the program puts in it.
void fill(QLineEdit* box, const QString& value)
{
    box->setText(box->maxLength() > 0 ? value.left(box->maxLength()) : value);
}

} // namespace

frmConnect::frmConnect()
{
    setObjectName(QStringLiteral("frmConnect"));
    setWindowTitle(QStringLiteral("Connect to Server"));
    // A fixed dialog border: no minimise or maximise box and no task-bar button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont f = font();
    f.setPointSizeF(8.25);
    setFont(f);
    fixInnerSize(this, 7590, 3780);

    fraUser = new QGroupBox(QStringLiteral("User Information"), this);
    place(fraUser, 120, 60, 3615, 2655);
    fraServer = new QGroupBox(QStringLiteral("Server Information"), this);
    place(fraServer, 3855, 60, 3615, 2655);

    auto row = [](QWidget* frame, QLabel*& label, const QString& caption, QWidget* box, int top) {
        label = plainLabel(frame, caption);
        place(label, 120, top + 45, 1455, 240);
        place(box, 1620, top, 1875, 285);
    };
    auto line = [](QWidget* parent, const char* name, int maxLength) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        if (maxLength > 0) e->setMaxLength(maxLength);
        selectAllOnFocus(e);
        return e;
    };
    auto combo = [](QWidget* parent, const char* name) {
        auto* c = new QComboBox(parent);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };

    txtNickName = line(fraUser, "txtNickName", 15);
    txtRealName = line(fraUser, "txtRealName", 20);
    txtPhone1 = line(fraUser, "txtPhone1", 15);
    txtPhone2 = line(fraUser, "txtPhone2", 15);
    txtAddlInfo = line(fraUser, "txtAddlInfo", 20);
    txtLocalPort = line(fraUser, "txtLocalPort", 0);
    row(fraUser, lblNickName, QStringLiteral("Nickname:"), txtNickName, 300);
    row(fraUser, lblRealName, QStringLiteral("Real Name:"), txtRealName, 690);
    row(fraUser, lblPhone1, QStringLiteral("Phone Number:"), txtPhone1, 1080);
    row(fraUser, lblPhone2, QStringLiteral("Alt. Phone Number:"), txtPhone2, 1470);
    row(fraUser, lblAddlInfo, QStringLiteral("Additional Info:"), txtAddlInfo, 1860);
    row(fraUser, lblLocalPort, QStringLiteral("Local Port:"), txtLocalPort, 2250);

    cboServerIp = combo(fraServer, "cboServerIp");
    txtServerPort = line(fraServer, "txtServerPort", 0);
    txtStartChannel = line(fraServer, "txtStartChannel", 15);
    txtPassword = line(fraServer, "txtPassword", 0);
    cboIps = combo(fraServer, "cboIps");
    row(fraServer, lblServerIp, QStringLiteral("Server IP Address:"), cboServerIp, 300);
    row(fraServer, lblServerPort, QStringLiteral("Server Port:"), txtServerPort, 690);
    row(fraServer, lblStartChannel, QStringLiteral("Start in Channel: "), txtStartChannel, 1080);
    row(fraServer, lblPassword, QStringLiteral("Channel Password:"), txtPassword, 1470);
    row(fraServer, lblLocalIp, QStringLiteral("Local IP:"), cboIps, 1860);
    lblServerIp->setToolTip(kServerTip);
    lblServerPort->setToolTip(kServerTip);

    blankToUnderscore(txtNickName);
    blankToUnderscore(txtStartChannel);
    digitsOnly(txtLocalPort);
    digitsOnly(txtServerPort);
    maskWithStars(txtPassword);

    cmdConnect = new QPushButton(QStringLiteral("&Connect"), this);
    cmdConnect->setObjectName(QStringLiteral("cmdConnect"));
    place(cmdConnect, 4755, 3240, 1275, 375);
    cmdCancel = new QPushButton(QStringLiteral("C&ancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    place(cmdCancel, 6195, 3240, 1275, 375);

    connect(txtNickName, &QLineEdit::textChanged, this, [this] { txtNickName_Change(); });
    connect(txtRealName, &QLineEdit::textChanged, this, [this] { txtRealName_Change(); });
    connect(txtPhone1, &QLineEdit::textChanged, this, [this] { txtPhone1_Change(); });
    connect(txtPhone2, &QLineEdit::textChanged, this, [this] { txtPhone2_Change(); });
    connect(txtAddlInfo, &QLineEdit::textChanged, this, [this] { txtAddlInfo_Change(); });
    connect(txtLocalPort, &QLineEdit::textChanged, this, [this] { txtLocalPort_Change(); });
    connect(txtServerPort, &QLineEdit::textChanged, this, [this] { txtServerPort_Change(); });
    connect(txtStartChannel, &QLineEdit::textChanged, this, [this] { txtStartChannel_Change(); });
    connect(txtPassword, &QLineEdit::textChanged, this, [this] { txtPassword_Change(); });
    // Typing in the box and picking a row both change its text.
    connect(cboServerIp, &QComboBox::editTextChanged, this, [this] { cboServerIp_Change(); });
    connect(cboIps, &QComboBox::editTextChanged, this, [this] { cboIps_Change(); });
    connect(cmdConnect, &QPushButton::clicked, this, [this] { cmdConnect_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    setDefaultButton(this, cmdConnect);
}

void frmConnect::Form_Load()
{
    // 1. Centred on the screen.
    centreOnScreen(this);

    // 2. No connect before the fields are filled; the reply time-out waits meanwhile.
    cmdConnect->setEnabled(false);
    if (frmClient* main = Forms::find<frmClient>()) main->tmrUDP.setEnabled(false);

    // 3. The boxes from the settings; each fill that changes a box runs its rule.
    fill(txtNickName, G.NickName);
    fill(txtLocalPort, QString::number(G.LocalPort));
    fill(txtStartChannel, G.StartChannel);
    fill(txtPassword, G.StartChannelPswd);
    fill(txtServerPort, QString::number(G.ServerPort));
    fill(txtRealName, G.RealName);
    fill(txtPhone1, G.Phone1);
    fill(txtPhone2, G.Phone2);
    fill(txtAddlInfo, G.AdditionalInfo);

    // 4. The known servers, empty slots included, then the last one used.
    {
        const QSignalBlocker quiet(cboServerIp);
        cboServerIp->clear();
        const int last = std::min<int>(G.ServerIPCount, int(G.ServerIP.size()) - 1);
        for (int i = 0; i <= last; ++i)
            addSorted(cboServerIp, G.ServerIP[i]);
        cboServerIp->setCurrentIndex(-1);
        cboServerIp->setEditText(QString());
    }
    cboServerIp->setEditText(G.LastServer);

    // 5.
    Load_Local_IPs();

    // 6. The mode, decided once.
    const bool connectMode = G.ReconnectNeeded;
    cmdConnect->setText(connectMode ? QStringLiteral("&Connect") : QStringLiteral("&Update"));
    for (QWidget* w : {static_cast<QWidget*>(txtLocalPort), static_cast<QWidget*>(cboServerIp),
                       static_cast<QWidget*>(txtStartChannel), static_cast<QWidget*>(txtServerPort),
                       static_cast<QWidget*>(cboIps), static_cast<QWidget*>(txtNickName),
                       static_cast<QWidget*>(txtPassword)})
        w->setEnabled(connectMode);
    if (connectMode && G.ConnectDialogCount < INT16_MAX) ++G.ConnectDialogCount;

    // 7. Every fourth opening without a connection in between.
    if (G.ConnectDialogCount >= 4) {
        G.ConnectDialogCount = 0;
        MsgBox(QStringLiteral("Having trouble connecting?  Check the dropdown box labeled 'LOCAL IP'.") +
                   QStringLiteral("  If more than one IP is listed, try selecting each one until you are ") +
                   QStringLiteral("able to sucessfully connect to the server.") + QStringLiteral("\r\n"),
               Mb::OKOnly, kProgramTitle);
    }
}

void frmConnect::txtNickName_Change()
{
    const QString typed = txtNickName->text();
    const bool sendable = sendableNickname(typed);
    txtNickName->setToolTip(sendable || blankNickname(typed) ? QString() : kUnsendableNickTip);
    if (!sendable) {
        // The setting keeps the last nickname that can go out, also through an emptied or blank
        // box: a cancelled dialog would otherwise save this one and log in with no name, or with
        // "?" in place of each character the wire cannot carry.
        cmdConnect->setEnabled(false);
        return;
    }
    G.NickName = typed;
    // Upper-cased within the code page: the micro sign and the f with hook have capitals outside
    // it, so they stay as typed rather than go out as "?".
    if (const QChar capital = G.NickName[0].toUpper(); Ansi::representable(QString(capital)))
        G.NickName[0] = capital;
    Update_Connect_Button();
    // The part before the first "@"; a name that starts with "@" keeps the old one.
    const qsizetype at = G.NickName.indexOf(QLatin1Char('@'));
    if (at != 0) G.NickNameBase = at < 0 ? G.NickName : G.NickName.left(at);
}

void frmConnect::txtRealName_Change()
{
    G.RealName = txtRealName->text();
}

void frmConnect::txtPhone1_Change()
{
    G.Phone1 = txtPhone1->text();
}

void frmConnect::txtPhone2_Change()
{
    G.Phone2 = txtPhone2->text();
}

void frmConnect::txtAddlInfo_Change()
{
    G.AdditionalInfo = txtAddlInfo->text();
}

void frmConnect::txtLocalPort_Change()
{
    if (leadingNumber(txtLocalPort->text()) > kPortCeiling) {
        txtLocalPort->setText(QString::number(kPortCeiling)); // runs this rule again
        return;
    }
    G.LocalPort = static_cast<int16_t>(std::max<qint64>(INT16_MIN, leadingNumber(txtLocalPort->text())));
    Update_Connect_Button();
}

void frmConnect::txtServerPort_Change()
{
    bool found = false;
    const qint64 value = leadingNumber(txtServerPort->text(), &found);
    if (value > kPortCeiling) {
        txtServerPort->setText(QString::number(kPortCeiling));
        return;
    }
    if (found) G.ServerPort = static_cast<int16_t>(std::max<qint64>(INT16_MIN, value));
    Update_Connect_Button();
}

void frmConnect::cboServerIp_Change()
{
    G.LastServer = cboServerIp->currentText();
    Update_Connect_Button();
}

void frmConnect::txtStartChannel_Change()
{
    G.StartChannel = padCut(txtStartChannel->text(), 16);
    rebuildStartChannelLogin();
}

void frmConnect::txtPassword_Change()
{
    rebuildStartChannelLogin();
    G.StartChannelPswd = txtPassword->text();
}

void frmConnect::cboIps_Change()
{
    G.LocalIP = cboIps->currentText();
}

void frmConnect::rebuildStartChannelLogin()
{
    G.StartChannelLogin = padCut(txtStartChannel->text(), 16) + txtPassword->text().trimmed();
}

void frmConnect::Update_Connect_Button()
{
    cmdConnect->setEnabled(sendableNickname(txtNickName->text()) && !txtLocalPort->text().isEmpty() &&
                           !cboServerIp->currentText().isEmpty() && !txtServerPort->text().isEmpty());
}

void frmConnect::Load_Local_IPs()
{
    const LocalAddresses::Info info = LocalAddresses::query();
    if (!info.hostNameOk)
        MsgBox(QStringLiteral("GetHostName failed.  It may be ok to continue   "), Mb::OKOnly,
               QStringLiteral("Windows Socket Error"));
    else
        G.LocalHost = info.hostName;

    {
        const QSignalBlocker quiet(cboIps);
        cboIps->clear();
    }
    if (info.lookupError != 0) {
        MsgBox(QString::number(info.lookupError), Mb::OKOnly, kProgramTitle);
    } else {
        const QSignalBlocker quiet(cboIps);
        for (const QString& a : info.addresses)
            cboIps->addItem(a);
    }
    // The first row (none: empty) is the address used.
    {
        const QSignalBlocker quiet(cboIps);
        cboIps->setCurrentIndex(cboIps->count() > 0 ? 0 : -1);
        cboIps->setEditText(cboIps->count() > 0 ? cboIps->itemText(0) : QString());
    }
    G.LocalIP = cboIps->currentText();
    if (cboIps->count() >= 2) G.MultiHomed = true;
}

void frmConnect::cmdConnect_Click()
{
    G.ConnectConfirmed = true;
    Forms::unloadForm(this);
}

void frmConnect::cmdCancel_Click()
{
    Forms::unloadForm(this);
}
