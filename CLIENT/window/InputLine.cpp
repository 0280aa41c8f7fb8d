#include "window/InputLine.h"
#include "platform/Step.h"

#include "platform/Prompts.h"
#include "platform/RichTextBox.h"
#include "settings/Globals.h"
#include "window/TypedCommand.h"
#include "window/frmClient.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextCursor>
#include <limits>
#include <utility>

namespace {

using Kind = TypedStep::Kind;

const QString kBroadcastWarning =
    QStringLiteral("WARNING: This broadcasts a message to everyone on the server");

// The Windows virtual-key numbers of the keys that have no letter or digit; the shifted
// digits count as their digit's key and punctuation as the keys of a US keyboard.
constexpr std::pair<int, int> kKeyNumbers[] = {
    {Qt::Key_Backspace, 8},    {Qt::Key_Tab, 9},           {Qt::Key_Backtab, 9},
    {Qt::Key_Return, 13},      {Qt::Key_Enter, 13},        {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},     {Qt::Key_Alt, 18},          {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},    {Qt::Key_Escape, 27},       {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},      {Qt::Key_PageDown, 34},     {Qt::Key_End, 35},
    {Qt::Key_Home, 36},        {Qt::Key_Left, 37},         {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},       {Qt::Key_Down, 40},         {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},      {Qt::Key_ParenRight, '0'},  {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},         {Qt::Key_NumberSign, '3'},  {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},    {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},   {Qt::Key_ParenLeft, '9'},   {Qt::Key_Semicolon, 186},
    {Qt::Key_Colon, 186},      {Qt::Key_Equal, 187},       {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},      {Qt::Key_Less, 188},        {Qt::Key_Minus, 189},
    {Qt::Key_Underscore, 189}, {Qt::Key_Period, 190},      {Qt::Key_Greater, 190},
    {Qt::Key_Slash, 191},      {Qt::Key_Question, 191},    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_AsciiTilde, 192}, {Qt::Key_BracketLeft, 219}, {Qt::Key_BraceLeft, 219},
    {Qt::Key_Backslash, 220},  {Qt::Key_Bar, 220},         {Qt::Key_BracketRight, 221},
    {Qt::Key_BraceRight, 221}, {Qt::Key_Apostrophe, 222},  {Qt::Key_QuoteDbl, 222},
};
constexpr std::pair<int, int> kKeypadNumbers[] = {
    {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107},  {Qt::Key_Minus, 109},
    {Qt::Key_Period, 110},   {Qt::Key_Slash, 111},
};

// The Windows virtual-key number of a key; 0 for keys it has no number for here.
int virtualKeyOf(const QKeyEvent& e)
{
    const int key = e.key();
    const bool keypad = e.modifiers() & Qt::KeypadModifier;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key; // the same numbers
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return keypad ? 96 + (key - Qt::Key_0) : key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
    if (keypad)
        for (const auto& [k, number] : kKeypadNumbers)
            if (k == key) return number;
    for (const auto& [k, number] : kKeyNumbers)
        if (k == key) return number;
    return 0;
}

// 1 left, 2 right, 4 middle.
int buttonCodeOf(Qt::MouseButton b)
{
    return b == Qt::LeftButton ? 1 : b == Qt::RightButton ? 2 : b == Qt::MiddleButton ? 4 : 0;
}

int shiftStateOf(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

// The character a key types, as the character handler sees it; 0 for a key that types none.
// Ctrl and a letter type its control character; Alt combinations type nothing.
int characterOf(const QKeyEvent& e)
{
    const int key = e.key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return 13;
    if (key == Qt::Key_Backspace) return 8;
    if (key == Qt::Key_Escape) return 27;
    const Qt::KeyboardModifiers m = e.modifiers();
    if (m & Qt::AltModifier) return 0;
    if (m & Qt::ControlModifier) return key >= Qt::Key_A && key <= Qt::Key_Z ? key - Qt::Key_A + 1 : 0;
    const QString text = e.text();
    if (text.isEmpty()) return 0;
    const int c = text.at(0).unicode();
    return c < 32 || c == 127 ? 0 : c;
}

// The text box holds line breaks as "\n"; the client counts them as CR LF.
QString withCrLf(QString text)
{
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

} // namespace

InputLine::InputLine(frmClient& client) : client_(client)
{
    if (QPlainTextEdit* box = client_.txtSend) {
        box->installEventFilter(this);
        box->viewport()->installEventFilter(this);
    }
    for (int i = 0; i <= Globals::kTabs; ++i) {
        RichTextBox* pane = client_.txtMessages[i];
        if (!pane) continue;
        pane->viewport()->installEventFilter(this);
        connect(pane, &QTextEdit::selectionChanged, this,
                [this, i] { step([&] { txtMessages_SelChange(i); }); });
    }
}

InputLine::~InputLine() = default;

QString InputLine::lineText() const
{
    return withCrLf(client_.txtSend->toPlainText());
}

void InputLine::setLineText(const QString& text)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    client_.txtSend->setPlainText(plain);
}

void InputLine::caretToEnd()
{
    client_.txtSend->moveCursor(QTextCursor::End);
}

// ===================================================================================
// Events of txtSend
// ===================================================================================

bool InputLine::eventFilter(QObject* watched, QEvent* e)
{
    for (int i = 0; i <= Globals::kTabs; ++i) {
        RichTextBox* pane = client_.txtMessages[i];
        if (!pane || watched != pane->viewport()) continue;
        bool consumed = false;
        if (e->type() == QEvent::MouseButtonPress)
            step([&] { consumed = paneMousePressed(i, static_cast<QMouseEvent*>(e)); });
        // The pane's own edit menu never shows: mChat stands in its place.
        return consumed || e->type() == QEvent::ContextMenu;
    }
    QPlainTextEdit* box = client_.txtSend;
    if (!box || (watched != box && watched != box->viewport())) return QObject::eventFilter(watched, e);
    bool consumed = false;
    step([&] {
        switch (e->type()) {
        case QEvent::KeyPress:
            if (watched == box) consumed = keyPressed(static_cast<QKeyEvent*>(e));
            break;
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(e);
            if (watched == box && !k->isAutoRepeat())
                txtSend_KeyUp(virtualKeyOf(*k), shiftStateOf(k->modifiers()));
            break;
        }
        case QEvent::MouseButtonPress:
            if (watched == box->viewport()) consumed = mousePressed(static_cast<QMouseEvent*>(e));
            break;
        case QEvent::ContextMenu:
            // The box's own edit menu never shows: the right button pops up mSendWindow.
            consumed = true;
            break;
        default:
            break;
        }
    });
    return consumed;
}

bool InputLine::keyPressed(QKeyEvent* e)
{
    // Tab moves the focus on; the input line's handlers never see it.
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) return false;

    int keyCode = virtualKeyOf(*e);
    const int originalCode = keyCode;
    keyHandled_ = false;
    txtSend_KeyDown(keyCode, shiftStateOf(e->modifiers()));
    if (keyHandled_ || client_.Unloading) return true;
    // An Alt combination types nothing into the line.
    if ((e->modifiers() & Qt::AltModifier) && !(e->modifiers() & Qt::ControlModifier) && !e->text().isEmpty())
        return true;

    const int typed = characterOf(*e);
    int keyAscii = typed;
    if (typed != 0) {
        txtSend_KeyPress(keyAscii);
        if (keyAscii == 0 || client_.Unloading) return true;
    }
    if (keyCode == 0 && originalCode != 0) return true; // key-down told the box to ignore the key
    // Ctrl with a key that types no control character types nothing at all.
    if (typed == 0 && (e->modifiers() & Qt::ControlModifier) && !e->text().isEmpty() &&
        e->text().at(0).isPrint())
        return true;

    // An Enter types no line break, whatever modifier came with it: only its release would
    // take the break out again, and a release that goes to another window or a box leaves it
    // in the next line, wherever the caret then puts that line's text.
    if (keyAscii == 13) return true;
    if (keyAscii != typed) {
        QTextCursor c = client_.txtSend->textCursor();
        c.insertText(QString(QChar(keyAscii)));
        client_.txtSend->setTextCursor(c);
        return true;
    }
    // The box does the rest of its editing itself; what it leaves alone goes no further,
    // so that the window never types the key a second time.
    static_cast<QObject*>(client_.txtSend)->event(e);
    return true;
}

bool InputLine::mousePressed(QMouseEvent* e)
{
    const int button = buttonCodeOf(e->button());
    const QPoint at = e->position().toPoint();
    txtSend_MouseDown(button, shiftStateOf(e->modifiers()), at.x(), at.y());
    // A right press only opens the menu: caret and selection stay.
    return button == 2;
}

bool InputLine::paneMousePressed(int index, QMouseEvent* e)
{
    const int button = buttonCodeOf(e->button());
    const QPoint at = e->position().toPoint();
    txtMessages_MouseDown(index, button, shiftStateOf(e->modifiers()), at.x(), at.y());
    // The selection stays for the menu's commands to use.
    return button == 2;
}

// ===================================================================================
// Key-down: recall, tag keys, the mute key, preset macros, the broadcast warning
// ===================================================================================

void InputLine::txtSend_KeyDown(int& keyCode, int shift)
{
    const bool withCtrl = shift == 2;
    switch (keyCode) {
    case 33:
        step([&] { recall(-1); });
        keyHandled_ = true;
        break;
    case 34:
        step([&] { recall(+1); });
        keyHandled_ = true;
        break;
    case 38:
    case 40:
        if (G.UseArrows) {
            step([&] { recall(keyCode == 38 ? -1 : +1); });
            keyHandled_ = true;
        }
        return; // no macro and no warning for the arrows
    case 66:
        if (withCtrl) {
            step([&] { toggleTag(boldActive, QStringLiteral("[b]"), QStringLiteral("[/b]")); });
            keyCode = 0;
        }
        break;
    case 73:
        if (withCtrl) step([&] { toggleTag(italicsActive, QStringLiteral("[i]"), QStringLiteral("[/i]")); });
        break;
    case 85:
        if (withCtrl)
            step([&] { toggleTag(underlineActive, QStringLiteral("[u]"), QStringLiteral("[/u]")); });
        break;
    case 80:
        if (withCtrl)
            step([&] { toggleTag(proportionalactive, QStringLiteral("[p]"), QStringLiteral("[/p]")); });
        break;
    case 71:
        if (withCtrl)
            step([&] { toggleTag(proportionalactive, QStringLiteral("[gr]"), QStringLiteral("[/gr]")); });
        break;
    case 82:
        if (withCtrl)
            step([&] { toggleTag(proportionalactive, QStringLiteral("[rd]"), QStringLiteral("[/rd]")); });
        break;
    case 76:
        if (withCtrl)
            step([&] { toggleTag(proportionalactive, QStringLiteral("[bl]"), QStringLiteral("[/bl]")); });
        break;
    case 77:
        if (shift == 4) {
            step([&] { client_.mnuMute_Click(); });
            keyHandled_ = true;
        }
        break;
    default:
        break;
    }
    if (client_.Unloading) return;

    if (withCtrl && keyCode >= 48 && keyCode <= 57) {
        step([&] {
            const QString& macro = G.Macro[keyCode - 48];
            setLineText(G.MacroOverlay ? macro : lineText() + macro);
            caretToEnd();
        });
        keyHandled_ = true;
    }

    step([&] {
        if (client_.chkBroadcast->isChecked()) client_.Show_Status_Message(kBroadcastWarning, true, 10000);
    });
}

void InputLine::recall(int delta)
{
    // Slot 10 is never shown: the cycle runs through 0 to 9.
    int position = StackPosition + delta;
    if (position < 0) position = 9;
    if (position > 9) position = 0;
    StackPosition = static_cast<int16_t>(position);
    setLineText(MessageStack[position]);
    caretToEnd();
}

void InputLine::toggleTag(bool& flag, const QString& opening, const QString& closing)
{
    const QString tag = flag ? closing : opening;
    flag = !flag;
    caretToEnd();
    client_.txtSend->insertPlainText(tag);
    caretToEnd();
}

// ===================================================================================
// The character handler: a typed line and what it sends
// ===================================================================================

void InputLine::txtSend_KeyPress(int& keyAscii)
{
    // The line in hand is still being sent: a second Enter would send it again or another.
    if (keyAscii == 13 && sending_) {
        keyAscii = 0;
        return;
    }

    TypedLineInput in;
    in.line = lineText();
    in.keyAscii = keyAscii;
    in.tab = client_.selectedTab();
    const int tab = in.tab;
    if (tab < 1 || tab > Globals::kTabs) return;
    in.colour = G.ChatTextColor[tab];
    in.nickName = G.NickName;
    in.plugInChar = G.PlugInChar;
    const int aliases = std::min<int>(G.UserAliasCount, int(G.UserAlias.size()) - 1);
    for (int i = 1; i <= aliases; ++i)
        in.userAliases.append(G.UserAlias[i]);
    in.replyToUser = G.ReplyToUser;
    in.pendingReplyTo = G.PendingReplyTo;
    in.upgradeUrl = client_.UpgradeURL;
    in.broadcastTicked = client_.chkBroadcast->isChecked();
    in.whisperTicked = client_.chkWhisper->isChecked();
    if (QListWidget* list = client_.lstWhisper[tab])
        for (int i = 0; i < list->count(); ++i)
            in.whisperList.append(list->item(i)->text());
    in.debugMode = G.DebugMode;
    in.udpTimeoutFlag = G.UdpTimeoutFlag;

    const TypedLineResult r = TypedCommand::parse(in);
    const bool enter = keyAscii == 13;
    if (r.dropCharacter) keyAscii = 0;

    if (enter) sending_ = true;
    auto done = qScopeGuard([&] {
        if (enter) sending_ = false;
    });
    for (const TypedStep& s : r.steps) {
        if (!runStep(s, tab)) {
            // The window is going, or the broadcast was declined: the key adds nothing more.
            if (client_.Unloading) keyAscii = 0;
            return;
        }
    }
}

bool InputLine::runStep(const TypedStep& s, int tab)
{
    switch (s.kind) {
    case Kind::KeepUnsentText:
        G.TabSendText[tab] = s.text;
        break;
    case Kind::ClearTagFlags:
        boldActive = italicsActive = underlineActive = proportionalactive = false;
        break;
    case Kind::TakePendingReply:
        G.ReplyToUser = s.text;
        G.PendingReplyTo.clear();
        break;
    case Kind::Status:
        step([&] { client_.Show_Status_Message(s.text, s.flag, static_cast<int16_t>(s.milliseconds)); });
        break;
    case Kind::SetDebugMode:
        G.DebugMode = s.flag;
        step([&] { client_.txtDebug->setVisible(s.flag); });
        break;
    case Kind::Send:
        step([&] { client_.Send_UDP_Message(s.type, s.name, s.text); });
        break;
    case Kind::Echo: {
        G.ServerSoundArmed = false;
        G.EchoInOwnColour = true;
        const auto length =
            static_cast<int16_t>(std::min<qsizetype>(s.text.size(), std::numeric_limits<int16_t>::max()));
        step([&] { client_.Handle_Server_Message(QStringLiteral("MESSAGE"), length, s.text); });
        break;
    }
    case Kind::Wait:
        step([&] { client_.Wait(static_cast<int16_t>(s.milliseconds)); });
        if (client_.Unloading) return false;
        break;
    case Kind::MessageBox:
        step([&] { MsgBox(s.text, s.style, s.title); });
        if (client_.Unloading) return false;
        break;
    case Kind::ConfirmBroadcast: {
        int answer = Mb::No;
        step([&] { answer = MsgBox(s.text, s.style, s.title); });
        if (client_.Unloading || answer != Mb::Yes) return false;
        break;
    }
    case Kind::LaunchPlugin:
        step([&] { client_.Launch_Plugin(s.text); });
        if (client_.Unloading) return false;
        break;
    case Kind::UntickBroadcast:
        step([&] { client_.chkBroadcast->setChecked(false); });
        break;
    case Kind::ArmReplyTimer:
        step([&] {
            client_.tmrUDP.setInterval(s.milliseconds);
            client_.tmrUDP.setEnabled(true);
        });
        break;
    case Kind::ShowUpgradeButton:
        step([&] { client_.cmdUpgrade->setVisible(true); });
        break;
    case Kind::AddToStack:
        Add_To_Stack(s.text);
        break;
    case Kind::EmptyLine:
        // Another tab's unsent text may stand in the line by now.
        step([&] {
            if (client_.selectedTab() == tab) client_.txtSend->setPlainText(QString());
        });
        break;
    case Kind::EmptyUnsentText:
        G.TabSendText[tab].clear();
        break;
    }
    return true;
}

void InputLine::Add_To_Stack(const QString& messageText)
{
    for (int i = 0; i < 9; ++i)
        MessageStack[i] = MessageStack[i + 1];
    MessageStack[9] = messageText;
    StackPosition = 10;
}

// ===================================================================================
// Key-up and mouse
// ===================================================================================

void InputLine::txtSend_KeyUp(int, int)
{
    // A line that holds nothing but a line break counts as empty.
    if (lineText() == QLatin1String("\r\n")) client_.txtSend->setPlainText(QString());
    const int tab = client_.selectedTab();
    if (tab >= 1 && tab <= Globals::kTabs) G.TabSendText[tab] = lineText();
}

void InputLine::txtSend_MouseDown(int button, int, int x, int y)
{
    if (button != 2) return;
    step([&] { client_.mSendWindow->popup(client_.txtSend->viewport()->mapToGlobal(QPoint(x, y))); });
}

// ===================================================================================
// Popup macros, Paste and Mute
// ===================================================================================

void InputLine::Load_Popup_Macros()
{
    bool any = false;
    for (int i = 0; i < 10; ++i) {
        QAction* item = client_.mSendMacro[i];
        if (!item) continue;
        const QString caption = TypedCommand::trimBlanks(G.PopUpMacro[i]);
        step([&] {
            // Shown as typed: "&" marks no mnemonic.
            if (!caption.isEmpty())
                item->setText(QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
            item->setVisible(!caption.isEmpty());
        });
        any |= !caption.isEmpty();
    }
    step([&] { client_.mSendDash->setVisible(any); });
}

void InputLine::mSendMacro_Click(int index)
{
    if (index < 0 || index > 9) return;
    // Sent at once, the macro would be an Enter of its own while a line is still going out.
    if (G.PopupMacroAutosend && sending_) return;
    setLineText(G.PopUpMacro[index]);
    if (G.PopupMacroAutosend) {
        int keyAscii = 13;
        txtSend_KeyPress(keyAscii);
    } else {
        caretToEnd();
    }
}

void InputLine::mPaste_Click()
{
    step([&] {
        setLineText(QGuiApplication::clipboard()->text());
        caretToEnd();
    });
}

void InputLine::txtMessages_MouseDown(int index, int button, int, int x, int y)
{
    if (index < 0 || index > Globals::kTabs || !client_.txtMessages[index]) return;
    RichTextBox* pane = client_.txtMessages[index];
    const bool selected = pane->SelLength() > 0;
    step([&] {
        for (QAction* a : {client_.mnuCopy, client_.mnuCut, client_.mnuPrint, client_.mnuShowTime})
            a->setEnabled(selected);
    });
    step([&] {
        client_.mnuWatchInPreview->setChecked(G.ShowInPreview[index]);
        client_.mnuTabPlaySound->setChecked(G.TabPlaySound[index]);
    });
    if (button == 2) step([&] { client_.mChat->popup(pane->viewport()->mapToGlobal(QPoint(x, y))); });
}

void InputLine::txtMessages_SelChange(int index)
{
    if (index < 0 || index > Globals::kTabs || !client_.txtMessages[index]) return;
    const bool selected = client_.txtMessages[index]->SelLength() > 0;
    client_.mnuCopySelected->setEnabled(selected);
    client_.mnuPrintSelected->setEnabled(selected);
    followSelectedPaneForCut();
}

void InputLine::followSelectedPaneForCut()
{
    // Ctrl+X works from anywhere in the window on the selected tab's pane: a drag selects
    // after the press that set the pane menu's items, so Cut follows the selection itself.
    const int tab = client_.selectedTab();
    const RichTextBox* pane = tab >= 1 && tab <= Globals::kTabs ? client_.txtMessages[tab] : nullptr;
    client_.mnuCut->setEnabled(pane && pane->SelLength() > 0);
}

void InputLine::mnuMute_Click()
{
    G.SoundMuted = !G.SoundMuted;
    const bool muted = G.SoundMuted;
    step([&] { client_.lblMute->setVisible(muted); });
    step([&] { client_.mnuMute->setChecked(muted); });
    step([&] {
        client_.Show_Status_Message(muted ? QStringLiteral("Sound muted") : QStringLiteral("Sound unmuted"),
                                    false, 5000);
    });
}
