/*
 * Collects a user name and a message and passes both to the main window's Page_User. The
 * constructor builds the controls and ties their signals to the handlers; Form_Load then fills in
 * the name from the shared G.SelectedNames. From there each edit in either text field decides
 * again whether Page may be pressed. Both buttons end by unloading the form, so a page is a single
 * send and nothing typed is stored in the settings here.
 */
#include "dialogs/frmPage.h"

#include "dialogs/DialogKit.h"
#include "settings/Globals.h"
#include "window/ImageList1.h"
#include "window/frmClient.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

using namespace DialogKit;

namespace {

// Trimming serves the test alone: a few spaces or bare line breaks count as blank, while the text
// that is sent keeps its outer blanks.
bool holdsNonBlank(const QString& text)
{
    return !text.trimmed().isEmpty();
}

} // namespace

frmPage::frmPage()
{
    setObjectName(QStringLiteral("frmPage"));
    setWindowTitle(QStringLiteral("Page a User"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont f = font();
    f.setPointSizeF(8.25);
    setFont(f);
    fixInnerSize(this, 5175, 3495);

    Frame1 = new QGroupBox(QStringLiteral("Enter the name of the user to page and your message"), this);
    place(Frame1, 120, 60, 4935, 2835);
    Picture1 = new QLabel(Frame1);
    Picture1->setPixmap(ImageList1::picture(ImageList1::PageUser).pixmap(px(480), py(480)));
    place(Picture1, 120, 330, 480, 480);
    lblUser = plainLabel(Frame1, QStringLiteral("User to Page"));
    place(lblUser, 720, 300, 1935, 240);
    txtUser = new QLineEdit(Frame1);
    txtUser->setObjectName(QStringLiteral("txtUser"));
    place(txtUser, 720, 540, 4095, 285);
    lblMessage = plainLabel(Frame1, QStringLiteral("Enter Message:"));
    place(lblMessage, 120, 960, 1935, 240);
    txtMessage = new QPlainTextEdit(Frame1);
    txtMessage->setObjectName(QStringLiteral("txtMessage"));
    // Tab moves on to the next control instead of typing a tab character, so the keyboard can
    // leave the message box.
    txtMessage->setTabChangesFocus(true);
    place(txtMessage, 120, 1200, 4695, 1455);

    cmdPage = new QPushButton(QStringLiteral("&Page"), this);
    cmdPage->setObjectName(QStringLiteral("cmdPage"));
    place(cmdPage, 2340, 3000, 1275, 375);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    place(cmdCancel, 3780, 3000, 1275, 375);

    connect(txtUser, &QLineEdit::textChanged, this, [this] { txtUser_Change(); });
    connect(txtMessage, &QPlainTextEdit::textChanged, this, [this] { txtMessage_Change(); });
    connect(cmdPage, &QPushButton::clicked, this, [this] { cmdPage_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    setDefaultButton(this, cmdPage);
}

void frmPage::Form_Load()
{
    txtUser->setText(G.SelectedNames.trimmed());
    txtUser->setCursorPosition(int(txtUser->text().size()));
    // When the name is empty, setText changes nothing and emits no textChanged, so
    // updatePageButton does not run; this line is what keeps a newly built, enabled button from
    // being pressed.
    cmdPage->setEnabled(false);
}

// Page only with a name and a message to send: a page with either blank would be
// dropped without a word.
void frmPage::updatePageButton()
{
    cmdPage->setEnabled(holdsNonBlank(txtUser->text()) && holdsNonBlank(txtMessage->toPlainText()));
}

void frmPage::txtUser_Change()
{
    updatePageButton();
}

void frmPage::txtMessage_Change()
{
    updatePageButton();
}

void frmPage::cmdPage_Click()
{
    // Line breaks travel as CR LF, as the message box holds them.
    QString message = txtMessage->toPlainText();
    // toPlainText separates lines with a lone LF, so no CR gets doubled: "a\nb", three characters,
    // becomes four.
    message.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QString user = txtUser->text();
    // The form may be destroyed while Page_User runs. The QPointer then turns null and the unload
    // is skipped; user and message are local copies made beforehand.
    QPointer<frmPage> self(this);
    if (frmClient* main = Forms::find<frmClient>()) main->Page_User(user, message);
    if (self) Forms::unloadForm(self);
}

void frmPage::cmdCancel_Click()
{
    Forms::unloadForm(this);
}
