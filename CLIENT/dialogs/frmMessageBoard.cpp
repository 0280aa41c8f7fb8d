/*
 * Displays the shared message board text in a fixed-size, read-only window with one button that
 * unloads it. The text is read once, while the form loads, so an open window keeps what it was
 * loaded with even if the shared data changes.
 */
#include "dialogs/frmMessageBoard.h"

#include "dialogs/DialogKit.h"
#include "dialogs/MessagingKit.h"
#include "platform/WindowHelpers.h"
#include "settings/Globals.h"
#include "window/frmClient.h"

#include <QPlainTextEdit>
#include <QPushButton>

using namespace DialogKit;

frmMessageBoard::frmMessageBoard()
{
    setObjectName(QStringLiteral("frmMessageBoard"));
    setWindowTitle(QStringLiteral("Message Board"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont f = font();
    f.setPointSizeF(8.25);
    setFont(f);
    fixInnerSize(this, 9510, 3945);

    txtMessageBoard = new QPlainTextEdit(this);
    txtMessageBoard->setObjectName(QStringLiteral("txtMessageBoard"));
    txtMessageBoard->setReadOnly(true);
    txtMessageBoard->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMessageBoard->setFont(fixedPitchFont());
    place(txtMessageBoard, 60, 60, 9390, 3315);
    cmdReturn = new QPushButton(QStringLiteral("&Return"), this);
    cmdReturn->setObjectName(QStringLiteral("cmdReturn"));
    place(cmdReturn, 8175, 3480, 1275, 375);
    connect(cmdReturn, &QPushButton::clicked, this, [this] { cmdReturn_Click(); });
    setDefaultButton(this, cmdReturn);
}

void frmMessageBoard::Form_Load()
{
    DialogKit::centreOnMainWindow(this);
    // The server's text as it came: plain, never markup.
    QString board = G.MessageBoardData;
    // Works on the local copy, so the shared data keeps its own line ends. A carriage return and
    // line feed pair becomes one line feed; a lone carriage return is left alone by this step.
    board.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txtMessageBoard->setPlainText(board);
    // Raised last, when position and text are already set.
    WindowHelpers::bringToFront(this);
}

void frmMessageBoard::cmdReturn_Click()
{
    Forms::unloadForm(this);
}
