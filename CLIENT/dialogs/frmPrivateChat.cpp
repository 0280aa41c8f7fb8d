/*
 * Runs the window of a private chat with one partner at a time. Form_Load takes G.PrivateRequester
 * as the partner, and the later calls use that name until Form_Unload clears it. A typed line is
 * shown in txtMessages and sent through the main window; the partner's lines arrive by
 * Show_Partner_Line. Both change the text of txtMessages, and that signal can bring the window
 * back from minimised. cmdExit_Click first tells those waiting for a chat that the user is free,
 * then unloads the window.
 */
#include "dialogs/frmPrivateChat.h"


#include "dialogs/DialogKit.h"
#include "dialogs/MessagingKit.h"
#include "dialogs/MessagingLayouts.h"
#include "dialogs/frmBroadcast.h"
#include "dialogs/frmChannels.h"
#include "platform/AppPath.h"
#include "platform/Blanks.h"
#include "platform/Clock.h"
#include "platform/PrintRichText.h"
#include "platform/Prompts.h"
#include "platform/RichTextBox.h"
#include "platform/Step.h"
#include "platform/WinColor.h"
#include "platform/WindowHelpers.h"
#include "settings/Globals.h"
#include "settings/SmallHelpers.h"
#include "window/ChatTextTools.h"
#include "window/frmClient.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>

using namespace DialogKit;

namespace {

const QString kCrLfText = QStringLiteral("\r\n");

// Private Chat off in the user popups of the windows that are open; those popups set the
// item afresh each time they open.
void disablePrivateChatItems()
{
    if (frmClient* main = Forms::find<frmClient>()) step([&] { main->mnuPrivateChat->setEnabled(false); });
    if (frmChannels* list = Forms::find<frmChannels>())
        step([&] { list->mnuPrivateChat->setEnabled(false); });
    if (frmBroadcast* users = Forms::find<frmBroadcast>())
        step([&] { users->mnuPrivateChat->setEnabled(false); });
}

// Requests go out through the main window under the user's nickname; with no main window open,
// nothing is sent.
void sendRequest(const QString& type, const QString& data)
{
    if (frmClient* main = Forms::find<frmClient>()) main->Send_UDP_Message(type, G.NickName, data);
}

QTextCharFormat lineFormat(const QColor& colour, bool bold)
{
    QTextCharFormat f;
    f.setForeground(colour);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return f;
}

} // namespace

frmPrivateChat::frmPrivateChat()
{
    MessagingKit::setUpWindow(this, "frmPrivateChat", QStringLiteral("Private Chat"), 7320, 2940, true);

    txtMessages = new RichTextBox(this);
    txtMessages->setObjectName(QStringLiteral("txtMessages"));
    // Locked against typing; the lines are put in by code.
    txtMessages->setLocked(true);
    place(txtMessages, 60, 60, 7200, 2160);
    txtSend = new RichTextBox(this);
    txtSend->setObjectName(QStringLiteral("txtSend"));
    // Tab moves on to the Exit button instead of putting a tab into the line.
    txtSend->setTabChangesFocus(true);
    txtSend->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    place(txtSend, 60, 2310, 5880, 540);
    cmdExit = MessagingKit::button(this, "cmdExit", QStringLiteral("E&xit"));
    place(cmdExit, 6060, 2310, 1200, 540);

    PrintMenu = new QMenu(this);
    PrintMenu->setObjectName(QStringLiteral("PrintMenu"));
    mnuPrintWindow = PrintMenu->addAction(QStringLiteral("Print Window"));
    mnuPrintWindow->setObjectName(QStringLiteral("mnuPrintWindow"));

    // The key code is passed by reference, so the handler can change it for the box.
    connect(txtSend, &RichTextBox::KeyPress, this, [this](int& keyAscii) { txtSend_KeyPress(keyAscii); });
    connect(txtMessages, &QTextEdit::textChanged, this, [this] { txtMessages_Change(); });
    connect(mnuPrintWindow, &QAction::triggered, this, [this] { mnuPrintWindow_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    // Mouse presses in a scrolling text widget go to its viewport, so a filter on txtMessages
    // itself would miss them.
    txtMessages->viewport()->installEventFilter(this);
    // The input line is the one control that takes typing: the window's keyboard goes there.
    setFocusProxy(txtSend);
}

// Sets the shared chat state and writes the opening line. It has to run before any line is sent or
// shown, as those take the partner's name from G.PrivatePartner.
void frmPrivateChat::Form_Load()
{
    G.InPrivateChat = true;
    step([this] {
        // Halfway along the main window's far edges, as the window has always opened, or as
        // near as the screen allows.
        if (const frmClient* main = Forms::find<frmClient>()) {
            // With the main window's left edge at 200 and a width of 800, x becomes (200 + 800) /
            // 2 = 500, half of its right edge at 1000. y is worked out the same way from the
            // bottom edge.
            const QRect g = main->frameGeometry();
            WindowHelpers::moveInsideScreen(this, {(g.left() + g.width()) / 2, (g.top() + g.height()) / 2},
                                            main);
        }
    });
    // Set before the title and the opening line, which both show the name.
    G.PrivatePartner = G.PrivateRequester;
    setWindowTitle(trimBlanks(G.NickName) + QStringLiteral(" in private chat with ") +
                   trimBlanks(G.PrivatePartner));
    step([this] {
        const QColor back = WinColor::fromText(MessagingKit::selectedBackColour());
        txtMessages->setBackColor(back);
        txtSend->setBackColor(back);
    });
    step([] { disablePrivateChatItems(); });
    step([this] {
        txtMessages->setSelStart(0);
        txtMessages->setSelBold(true);
        txtMessages->setSelText(QStringLiteral("Entering private chat with ") + G.PrivatePartner);
        // Moves past the opening line and turns bold off there, so that the bold does not carry on
        // into what follows.
        txtMessages->setSelStart(txtMessages->textLength());
        txtMessages->setSelLength(0);
        txtMessages->setSelBold(false);
    });
}

// Runs for every way of closing, not just the Exit button, so the state is reset and the server
// told here.
void frmPrivateChat::Form_Unload(int&)
{
    G.InPrivateChat = false;
    step([] { disablePrivateChatItems(); });
    step([] { sendRequest(QStringLiteral("OUTPRIVATE"), G.PrivatePartner); });
    // Cleared last, because the OUTPRIVATE request above still needs the name.
    G.PrivatePartner.clear();
}

// Handles the Enter key alone. The line is checked, shown, sent and then cleared, in that order,
// so a line that is too long stays in the box.
void frmPrivateChat::txtSend_KeyPress(int& keyAscii)
{
    if (keyAscii != 13) return;
    // The box gets 0 back in place of 13, so the Enter is used up here.
    keyAscii = 0;
    const QString typed = txtSend->Text();
    QString text = typed;
    // A leading line break is two characters, CR and LF: "\r\nhello" is sent as "hello". The
    // user's own window shows the text as typed.
    if (text.startsWith(QLatin1Char('\r'))) text = text.mid(2);
    const QString colour = MessagingKit::selectedTextColour();
    // Partner, colour and text are joined with no separator between them. The partner's name goes
    // in untrimmed here.
    const QString data = G.PrivatePartner + colour + text;
    // The frame cannot carry more; the user keeps the text to shorten it.
    if (!MessagingKit::fitsOneRequest(data.size())) return;

    step([&] {
        // Puts the caret at the end before adding the line and again after it, so a selection made
        // while reading back is not written over and the newest line ends at the caret.
        txtMessages->setSelStart(txtMessages->textLength());
        txtMessages->appendText(kCrLfText + trimBlanks(G.NickName) + QLatin1Char('>') + typed,
                                lineFormat(WinColor::fromText(colour), false));
        txtMessages->setSelStart(txtMessages->textLength());
        txtMessages->setSelLength(0);
    });
    step([&] { sendRequest(QStringLiteral("PRIVATE"), data); });
    // The line sent was built from a copy, so the box can be emptied now.
    step([this] { txtSend->clearText(); });
    step([] {
        if (G.PlaySound == 0 && G.PlayChatSound) Play_Sound_File(G.ChatSound, 1);
    });
}

// The partner's counterpart of the echo in txtSend_KeyPress: same layout, with the partner's name
// in front.
void frmPrivateChat::Show_Partner_Line(const QString& messageData)
{
    const MessagingLayouts::PartnerLine line = MessagingLayouts::partnerLine(messageData);
    // If the received text gives no valid colour, the line takes the colour at the caret of
    // txtMessages.
    const QColor colour = line.colour.isValid() ? line.colour : txtMessages->SelColor();
    step([&] {
        txtMessages->setSelStart(txtMessages->textLength());
        txtMessages->appendText(kCrLfText + trimBlanks(G.PrivatePartner) + QLatin1Char('>') + line.text,
                                lineFormat(colour, false));
        txtMessages->setSelStart(txtMessages->textLength());
        txtMessages->setSelLength(0);
    });
    // The user's answer goes into the input line, whatever was clicked before.
    step([this] { txtSend->setFocus(); });
    step([] {
        if (G.PlaySound == 0 && G.PlayChatSound) Play_Sound_File(G.ChatSound, 1);
    });
}

// Only writes a notice, in bold black to stand out from the chat. The window stays open and the
// partner's name stays set until the user closes it.
void frmPrivateChat::Show_Partner_Left()
{
    step([this] {
        txtMessages->setSelStart(txtMessages->textLength());
        txtMessages->appendText(kCrLfText + trimBlanks(G.PrivatePartner) +
                                    QStringLiteral(" has left the private chat"),
                                lineFormat(Qt::black, true));
        txtMessages->setSelStart(txtMessages->textLength());
        txtMessages->setSelLength(0);
    });
}

// Runs for each change of the text, the user's own lines included. Qt counts a minimised window as
// visible, so the visibility test stops the opening line but lets a minimised window through.
void frmPrivateChat::txtMessages_Change()
{
    // The opening line is written before the window is shown: whoever opens it says whether it takes
    // the keyboard (the user's Yes does).
    if (!G.PrivatePopup || !isVisible()) return;
    step([this] {
        // Back from minimised only: a maximised window stays so.
        WindowHelpers::restore(this, WindowHelpers::RestoreFrom::Minimised);
        // Ready for the user's answer once the window is active.
        txtSend->setFocus();
    });
}

void frmPrivateChat::txtMessages_MouseDown(Qt::MouseButton button, const QPoint& globalPos)
{
    // popup returns at once; the choice arrives later through the action's triggered signal.
    if (button == Qt::RightButton) PrintMenu->popup(globalPos);
}

// The same event comes when the window loses activation, so the state is tested before the focus
// is moved.
void frmPrivateChat::changeEvent(QEvent* e)
{
    Form::changeEvent(e);
    // However the window became active (its title bar, a task bar, a key of the window manager's),
    // typing goes into the input line.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) txtSend->setFocus(Qt::ActiveWindowFocusReason);
}

// Takes the right button's press for the print menu and ends it there, so the text box does not
// act on it. Other buttons go on, so text can still be selected with the left one.
bool frmPrivateChat::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == txtMessages->viewport() && e->type() == QEvent::MouseButtonPress) {
        const auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::RightButton) {
            txtMessages_MouseDown(me->button(), me->globalPosition().toPoint());
            return true;
        }
    }
    return Form::eventFilter(watched, e);
}

// Prints a copy of the chat from a temporary box, so the window's own text and colours are not
// touched. The outcome is shown after the try block, in one of two boxes.
void frmPrivateChat::mnuPrintWindow_Click()
{
    QString device;
    // A null string means success; the catch block puts in a text even when the exception carries
    // none.
    QString failure;
    try {
        // Plain text only: no colours, no bold.
        RichTextBox plain;
        plain.setText(ChatTextTools::withoutPictures(txtMessages->Text()));
        // A PDF name made from the current time, in the program's folder, handed to the print call
        // as its fallback.
        const QString fallback =
            QDir(App_Path()).filePath(ChatTextTools::Chat_File_Name(Clock::now(), QStringLiteral(".pdf")));
        device = Print_Rich_Text(plain, 1440, 1440, 1440, 1440, fallback);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
        if (failure.isEmpty()) failure = QStringLiteral("The print job failed.");
    }
    if (!failure.isNull()) {
        step([&] {
            MsgBox(QStringLiteral("An error occurred while trying to print your Chat Window:") + kCrLfText +
                       failure,
                   Mb::OKOnly | Mb::Critical, QStringLiteral("Error During Print"));
        });
        return;
    }
    step([&] {
        MsgBox(QStringLiteral("The text from your Chat Window was printed on ") + device +
                   QStringLiteral("  "),
               Mb::OKOnly | Mb::Information, QStringLiteral("Print Complete"));
    });
}

// Ends the chat at the user's wish. The flag is dropped before the messages go out, so the user
// already counts as free when they say so.
void frmPrivateChat::cmdExit_Click()
{
    G.InPrivateChat = false;
    // Entry 0 is not used, so the last valid index is the size less one. With 11 entries a count
    // of 15 becomes 10, and a negative count becomes 0 and skips both loops. clamp needs a list of
    // at least one entry.
    const int waiting = std::clamp<int>(G.PrivateWaitCount, 0, int(G.PrivateWaitList.size()) - 1);
    const QString colour = MessagingKit::selectedTextColour();
    for (int i = 1; i <= waiting; ++i) {
        step([&] {
            sendRequest(QStringLiteral("WHISPER"),
                        G.PrivateWaitList[i] + colour +
                            QStringLiteral("I am now available for the private chat that you requested."));
        });
    }
    // A second loop, after the sending: the names are needed until each message has gone out.
    for (int i = 1; i <= waiting; ++i)
        G.PrivateWaitList[i].clear();
    G.PrivateWaitCount = 0;
    // The last statement, since it takes this window down; Form_Unload then sends OUTPRIVATE.
    Forms::unloadForm(this);
}
