/*
 * Shows the shared debug log as read-only text and can empty it. The constructor builds the fixed
 * window and wires the buttons. Loading copies the log into the view and nothing here follows it
 * afterwards, so later entries appear only on a refresh.
 */
#include "dialogs/frmLog.h"

#include "dialogs/DialogKit.h"
#include "platform/Screen.h"
#include "settings/Globals.h"
#include "window/frmClient.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using Screen::px;
using Screen::py;

} // namespace

frmLog::frmLog()
{
    setObjectName(QStringLiteral("frmLog"));
    setWindowTitle(QStringLiteral("Zolvane Trevik Chat Client Log"));
    // A fixed border with a close box only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(px(9375), py(4560));

    txtLog = new QPlainTextEdit(this);
    txtLog->setReadOnly(true);
    txtLog->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The style hint makes Qt look for another typewriter face where the named font is not
    // installed.
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    f.setPointSizeF(8.25);
    txtLog->setFont(f);
    txtLog->setGeometry(px(60), py(60), px(9255), py(3900));

    cmdClear = new QPushButton(QStringLiteral("C&lear"), this);
    cmdRefresh = new QPushButton(QStringLiteral("&Refresh"), this);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdClear->setGeometry(px(4560), py(4065), px(1455), py(375));
    cmdRefresh->setGeometry(px(6180), py(4065), px(1455), py(375));
    cmdCancel->setGeometry(px(7800), py(4065), px(1455), py(375));

    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { cmdRefresh_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmLog::Form_Load()
{
    DialogKit::centreOnMainWindow(this);
    // The log holds what peers sent: plain text, never markup.
    txtLog->setPlainText(G.DebugLog);
    txtLog->moveCursor(QTextCursor::Start);
}

void frmLog::cmdClear_Click()
{
    // The shared log itself is emptied along with the view, so a later refresh brings back only
    // what was logged since.
    G.DebugLog.clear();
    txtLog->clear();
}

void frmLog::cmdRefresh_Click()
{
    txtLog->setPlainText(G.DebugLog);
    // Setting the text puts the cursor back at the start, so the move to the end has to follow it.
    txtLog->moveCursor(QTextCursor::End);
    txtLog->ensureCursorVisible();
}

void frmLog::cmdCancel_Click()
{
    Forms::unloadForm(this);
}
