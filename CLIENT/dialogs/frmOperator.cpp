/*
 * Builds the operator's window and carries its requests to the chat server. The option boxes are
 * filled from the list text held in G.OperPanelData, and a flag keeps that filling from being sent
 * back as if the user had clicked. A user's click sends the box's stored key with its new state.
 * The message of the day makes a round trip: a request goes out, showMotd receives the text and
 * unlocks editing, and the edited text goes back. All requests leave through send, which needs the
 * main window.
 */
#include "dialogs/frmOperator.h"

#include "dialogs/DialogKit.h"
#include "dialogs/MessagingKit.h"
#include "dialogs/OperatorOptions.h"
#include "platform/PlainTip.h"
#include "platform/Step.h"
#include "settings/Globals.h"
#include "window/frmClient.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace DialogKit;

namespace {

// The server's caption as it came: an "&" is a character, not a mnemonic.
QString literalCaption(QString caption)
{
    // Qt takes a single "&" in a check box text as the mark of a shortcut letter and shows "&&" as
    // one character, so "Q&A" is stored as "Q&&A" and reads "Q&A" on screen.
    return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

frmOperator::frmOperator()
{
    MessagingKit::setUpWindow(this, "frmOperator", QStringLiteral("Operator Menu"), 8640, 5760, false);

    fraOptions = new QGroupBox(QStringLiteral("True/False Options"), this);
    fraOptions->setObjectName(QStringLiteral("fraOptions"));
    place(fraOptions, 120, 60, 8400, 2940);
    lblWarning =
        plainLabel(fraOptions, QStringLiteral("TRUE/FALSE Options are changed on the server as soon as "
                                              "they are clicked in this window."));
    place(lblWarning, 120, 270, 8160, 255);
    for (int i = 0; i < kOptions; ++i) {
        QCheckBox* box = new QCheckBox(QStringLiteral("Unused"), fraOptions);
        box->setObjectName(QStringLiteral("chkOption%1").arg(i));
        box->setEnabled(false);
        // Boxes 0 to 5 fill the left column and 6 to 11 the right: box 7 goes to left 4260, top
        // 600 + 1 * 375 = 975.
        place(box, i < 6 ? 120 : 4260, 600 + (i % 6) * 375, 4020, 315);
        connect(box, &QCheckBox::toggled, this, [this, i] { chkOption_Click(i); });
        chkOption[i] = box;
    }

    lblMOTD = plainLabel(this, QStringLiteral("Server Message of the Day"));
    place(lblMOTD, 120, 3090, 4000, 255);
    txtMOTD = new QPlainTextEdit(this);
    txtMOTD->setObjectName(QStringLiteral("txtMOTD"));
    txtMOTD->setReadOnly(true);
    txtMOTD->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMOTD->setTabChangesFocus(true);
    place(txtMOTD, 120, 3360, 8400, 1800);

    cmdWelcome = MessagingKit::button(this, "cmdWelcome", QStringLiteral("Get MOTD"));
    place(cmdWelcome, 120, 5280, 1455, 375);
    cmdUpdateMotd = MessagingKit::button(this, "cmdUpdateMotd", QStringLiteral("Update MOTD"));
    place(cmdUpdateMotd, 1695, 5280, 1455, 375);
    // Until the server's text is in the box, an update would replace it with nothing.
    cmdUpdateMotd->setEnabled(false);
    cmdRefresh = MessagingKit::button(this, "cmdRefresh", QStringLiteral("R&efresh"),
                                      QStringLiteral("Queries the server to refresh all options"));
    place(cmdRefresh, 5565, 5280, 1455, 375);
    cmdExit =
        MessagingKit::button(this, "cmdExit", QStringLiteral("&Return"), QStringLiteral("Return to Chat"));
    place(cmdExit, 7065, 5280, 1455, 375);
    connect(cmdWelcome, &QPushButton::clicked, this, [this] { cmdWelcome_Click(); });
    connect(cmdUpdateMotd, &QPushButton::clicked, this, [this] { cmdUpdateMotd_Click(); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { cmdRefresh_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
}

void frmOperator::Form_Load()
{
    step([this] { DialogKit::centreOnMainWindow(this); });
    Load_Operator_Options();
}

void frmOperator::Load_Operator_Options()
{
    // setChecked emits toggled, which runs chkOption_Click. While the flag is up that handler
    // returns, so showing the server's state does not send it back.
    LoadingOptions = true;
    const std::vector<OperatorOption> options = parseOperatorOptionList(G.OperPanelData, kOptions);
    for (size_t i = 0; i < options.size(); ++i) {
        QCheckBox* box = chkOption[i];
        step([&] {
            box->setText(literalCaption(options[i].caption));
            box->setEnabled(true);
            if (!options[i].hasKey) return;
            OptionKey[i] = options[i].key;
            box->setToolTip(plainTip(options[i].key));
            box->setChecked(options[i].ticked);
        });
    }
    LoadingOptions = false;
}

void frmOperator::chkOption_Click(int index)
{
    if (LoadingOptions || index < 0 || index >= kOptions) return;
    const QCheckBox* box = chkOption[index];
    // The box has already changed when toggled arrives, so isChecked is the state asked for. A key
    // "X" that is ticked goes out as "X True".
    send(QStringLiteral("COMMAND"),
         OptionKey[index] + QLatin1Char(' ') +
             (box->isChecked() ? QStringLiteral("True") : QStringLiteral("False")));
}

void frmOperator::cmdWelcome_Click()
{
    send(QStringLiteral("GETMOTD"), QString());
}

void frmOperator::showMotd(const QString& text)
{
    txtMOTD->setPlainText(text);
    txtMOTD->setReadOnly(false);
    cmdUpdateMotd->setEnabled(true);
}

void frmOperator::cmdUpdateMotd_Click()
{
    if (!cmdUpdateMotd->isEnabled()) return;
    QString text = txtMOTD->toPlainText();
    // The box separates lines with a bare line feed. The pairs are put in before the size test, so
    // the test measures what is sent: "a", line feed, "b" counts as 4 characters, not 3.
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    if (!MessagingKit::fitsOneRequest(text.size())) return;
    send(QStringLiteral("UPDATEMOTD"), text);
}

void frmOperator::cmdRefresh_Click()
{
    Load_Operator_Options();
}

void frmOperator::cmdExit_Click()
{
    Forms::unloadForm(this);
}

void frmOperator::send(const QString& type, const QString& data)
{
    // Without a main window the request is dropped and the caller is not told.
    if (frmClient* main = Forms::find<frmClient>()) main->Send_UDP_Message(type, G.NickName, data);
}
