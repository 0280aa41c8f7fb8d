/*
 * Shows the user report held in G.RUserListData as a heading above a read-only list. Form_Load
 * does the work in one go: it borrows the back colour of the selected tab's pane, has
 * MessagingLayouts turn the raw data into lines and a user count, and puts the count into the
 * caption. Nothing refreshes the list afterwards.
 */
#include "dialogs/frmUserList.h"

#include "dialogs/DialogKit.h"
#include "dialogs/MessagingKit.h"
#include "dialogs/MessagingLayouts.h"
#include "platform/RichTextBox.h"
#include "platform/Step.h"
#include "platform/WinColor.h"
#include "settings/Globals.h"
#include "window/frmClient.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace DialogKit;

namespace {
// Red is the lowest byte: 192 * 65536 + 192 * 256 + 0 = 12632064.
constexpr int32_t kHeadingBack = 12632064; // blue 192, green 192, red 0
}

frmUserList::frmUserList()
{
    MessagingKit::setUpWindow(this, "frmUserList", QString(), 8400, 4155, false);

    lblUserList = plainLabel(this, QString());
    lblUserList->setObjectName(QStringLiteral("lblUserList"));
    // Heading and list share this font and the same left edge, so the columns stay under their
    // titles.
    lblUserList->setFont(fixedPitchFont());
    lblUserList->setFrameShape(QFrame::Box);
    lblUserList->setAutoFillBackground(true);
    QPalette p = lblUserList->palette();
    p.setColor(QPalette::Window, WinColor::toQColor(kHeadingBack));
    lblUserList->setPalette(p);
    place(lblUserList, 120, 120, 8160, 255);
    txtUserList = new QPlainTextEdit(this);
    txtUserList->setObjectName(QStringLiteral("txtUserList"));
    txtUserList->setReadOnly(true);
    // A wrapped line would break the columns.
    txtUserList->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtUserList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtUserList->setFont(fixedPitchFont());
    place(txtUserList, 120, 375, 8160, 3180);
    cmdExit = MessagingKit::button(this, "cmdExit", QStringLiteral("E&xit"));
    place(cmdExit, 7005, 3660, 1275, 375);
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
}

void frmUserList::Form_Load()
{
    step([&] {
        const frmClient* main = Forms::find<frmClient>();
        // Leaves this step only: without a main window the list keeps its own colour, and the
        // report is still filled in below.
        if (!main) return;
        const RichTextBox* pane = main->txtMessages[main->selectedTab()];
        if (pane) MessagingKit::setBackColour(txtUserList, pane->BackColor());
    });
    lblUserList->setText(MessagingLayouts::userReportHeading());
    const MessagingLayouts::UserReport report = MessagingLayouts::serverUserReport(G.RUserListData);
    QString lines = report.lines;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txtUserList->setPlainText(lines);
    setWindowTitle(MessagingLayouts::userReportCaption(report.users));
    DialogKit::centreOnScreen(this);
}

void frmUserList::cmdExit_Click()
{
    Forms::unloadForm(this);
}
