/*
 * Edits one alert and sends it to the server. The constructor builds the window, and Form_Load
 * then decides whether this is a new alert or an edit and fills the fields to match. Submit checks
 * date, time and title in that order, stopping at the first that fails with the window still open.
 * It then packs the fields into one record, sends it under the request name that fits the mode and
 * closes the window. Message boxes can outlive the window, so the submit path checks that it still
 * exists before touching its fields.
 */
#include "dialogs/frmCreateAlert.h"

#include "connection/DatagramFrame.h"
#include "dialogs/AlertFrame.h"
#include "dialogs/AlertRecords.h"
#include "dialogs/DialogKit.h"
#include "platform/Blanks.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "settings/Globals.h"
#include "window/frmClient.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

using namespace DialogKit;

namespace {

// Records carry CR LF line ends while the text box works with a bare LF, so Form_Load and
// cmdSubmit_Click convert in opposite directions.
const QString kCrLf = QStringLiteral("\r\n");
constexpr int kStatusWarningMs = 7500;

void warn(const QString& text, const QString& title)
{
    MsgBox(text, Mb::OKOnly | Mb::Exclamation, title);
}

} // namespace

frmCreateAlert::frmCreateAlert()
{
    setObjectName(QStringLiteral("frmCreateAlert"));
    setWindowTitle(QStringLiteral("Create/Edit Alert"));
    buildAlertFrame(this);
    txtAlertTitle->setMaxLength(AlertRecords::TitleWidth);
    txtDate->setMaxLength(10);
    txtTime->setMaxLength(4);
    for (QLineEdit* b : {txtAlertTitle, txtDate, txtTime})
        selectAllOnFocus(b);

    chkPublic = new QCheckBox(QStringLiteral("Alert may be changed or deleted by anyone"), Frame1);
    chkPublic->setObjectName(QStringLiteral("chkPublic"));
    place(chkPublic, 120, 1485, 6120, 255);
    lblText = plainLabel(Frame1, QStringLiteral("Alert Text"));
    place(lblText, 120, 1830, 3000, 225);
    txtAlertText = new QPlainTextEdit(Frame1);
    txtAlertText->setObjectName(QStringLiteral("txtAlertText"));
    txtAlertText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    place(txtAlertText, 120, 2055, 6120, 2475);

    cmdSubmit = new QPushButton(QStringLiteral("&Submit"), this);
    cmdSubmit->setObjectName(QStringLiteral("cmdSubmit"));
    place(cmdSubmit, 3765, 4860, 1275, 375);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    place(cmdCancel, 5205, 4860, 1275, 375);
    // With auto-default left on, Enter in a line edit of a dialog could press one of these buttons
    // and submit or drop the alert early.
    cmdSubmit->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);

    connect(txtAlertTitle, &QLineEdit::textChanged, this, [this] { txtAlertTitle_Change(); });
    connect(cmdSubmit, &QPushButton::clicked, this, [this] { cmdSubmit_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmCreateAlert::Form_Load()
{
    centreOnMainWindow(this);
    // Off until there is a title. When an alert is edited, setting its title below fires
    // txtAlertTitle_Change, which turns the button on again, so this line has to come before the
    // fields are filled.
    cmdSubmit->setEnabled(false);
    // Fixed now: a record that arrives while the window is open must not turn a new alert
    // into an update of another one, nor an update into a new alert.
    editing_ = !G.AlertData.isEmpty();
    alertNumber_ = G.EditAlertNumber;
    if (!editing_) {
        // Date and time come from one reading of the clock, so they can't fall on either side of
        // midnight.
        const QDateTime now = Clock::now();
        txtDate->setText(now.date().toString(QStringLiteral("yyyy-MM-dd")));
        txtTime->setText(AlertRecords::defaultTime(now.time()));
        return;
    }
    const AlertRecords::Detail d = AlertRecords::detailRecord(G.AlertData);
    // Takes characters 1-2 and 4-5, dropping the separator: "14:30" becomes "1430", which fits the
    // four-character box.
    txtTime->setText(d.expiryTime.left(2) + d.expiryTime.mid(3, 2));
    // A date that can't be read is shown as it came, so that the user can see and correct it;
    // cmdSubmit_Click checks it again.
    txtDate->setText(AlertRecords::checkedDate(d.expiryDate, QLocale()).value_or(d.expiryDate));
    txtAlertTitle->setText(trimBlanks(d.title));
    QString text = trimBlanks(d.text);
    text.replace(kCrLf, QStringLiteral("\n"));
    txtAlertText->setPlainText(text);
    // Just a capital "Y" counts as public; an empty or different flag leaves the box unticked.
    chkPublic->setChecked(d.publicFlag == QLatin1String("Y"));
}

void frmCreateAlert::txtAlertTitle_Change()
{
    cmdSubmit->setEnabled(!trimBlanks(txtAlertTitle->text()).isEmpty());
}

void frmCreateAlert::cmdSubmit_Click()
{
    // MsgBox lets other events run while it waits, so the window may be gone when it returns.
    // Every use of a field after a box depends on this pointer.
    QPointer<frmCreateAlert> self(this);
    const std::optional<QString> date = AlertRecords::checkedDate(txtDate->text(), QLocale());
    if (!date) {
        warn(QStringLiteral("You have entered an invalid date in the EXPIRES ON field.  ") +
                 QStringLiteral("Please enter a valid date in the format yyyy-mm-dd.   "),
             QStringLiteral("Invalid date"));
        if (!self) return;
        txtDate->selectAll();
        txtDate->setFocus();
        return;
    }
    const std::optional<QString> time = AlertRecords::checkedTime(txtTime->text());
    if (!time) {
        warn(QStringLiteral("You have entered an invalid time in the EXPIRES AT field.  ") +
                 QStringLiteral("Please enter a valid time in 24 hour military time format hhmm.  "),
             QStringLiteral("Invalid time"));
        if (!self) return;
        txtTime->setSelection(0, 4);
        txtTime->setFocus();
        return;
    }
    // The button is off for a blank title, but this method is public and can be called without it.
    if (trimBlanks(txtAlertTitle->text()).isEmpty()) {
        warn(QStringLiteral("You must enter a title for this alert.  "), QStringLiteral("Title Required"));
        if (self) txtAlertTitle->setFocus();
        return;
    }
    QString text = txtAlertText->toPlainText();
    // Each line break grows from one character to two here, before the record's length is measured
    // below.
    text.replace(QLatin1Char('\n'), kCrLf);
    // The checked date and time go into the record, not the text as typed. An alert number is
    // passed for an edit alone; a new alert has none.
    const QString record =
        AlertRecords::submitRecord(*date, *time, chkPublic->isChecked(), txtAlertTitle->text(), text,
                                   editing_ ? std::optional<int16_t>(alertNumber_) : std::nullopt);
    frmClient* main = Forms::find<frmClient>();
    // The frame's length has four digits: a longer alert would lose its end on the way.
    if (record.size() > DatagramFrame::MaxDataLength) {
        // Returning here leaves the window open with its text, so the user can shorten the alert
        // and submit again.
        if (main) main->Show_Status_Message(QStringLiteral("Line too long to send"), false, kStatusWarningMs);
        return;
    }
    if (main)
        main->Send_UDP_Message(editing_ ? QStringLiteral("UPDALERT") : QStringLiteral("CREATEALERT"),
                               G.NickName, record);
    if (self) Forms::unloadForm(self);
}

void frmCreateAlert::cmdCancel_Click()
{
    Forms::unloadForm(this);
}
