/*
 * Sets the user's personal message, together with the echo switches and the away flag. The echo
 * boxes write their settings as soon as they change, while the message, its display in the channel
 * and the away flag take effect through Set Message. That command checks the text, sends the
 * board, waits briefly, sends the away state and then updates the main window and the history.
 * Because the wait lets the dialog or the main window close, the choices are copied first and both
 * windows are checked afterwards.
 */
#include "dialogs/frmEditMessage.h"

#include "dialogs/DialogKit.h"
#include "dialogs/MessagingKit.h"
#include "dialogs/MessagingLayouts.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "platform/Step.h"
#include "platform/WindowHelpers.h"
#include "settings/Globals.h"
#include "window/frmClient.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace DialogKit;

namespace {

// The pause between the board request and the AWAY request that follows it.
constexpr int16_t kBoardGapMs = 100;

} // namespace

frmEditMessage::frmEditMessage()
{
    MessagingKit::setUpWindow(this, "frmEditMessage", QStringLiteral("Edit Message Board Text"), 4980, 2970,
                              false);
    using MessagingKit::button;

    fraMessage =
        new QGroupBox(QStringLiteral("Enter the text of your Message (55 characters maximum)"), this);
    place(fraMessage, 60, 45, 4860, 660);
    cboMessage = new QComboBox(fraMessage);
    cboMessage->setObjectName(QStringLiteral("cboMessage"));
    cboMessage->setEditable(true);
    // Enter must not add the typed text to the list: the entries come from the five stored
    // messages, which rememberMessage maintains.
    cboMessage->setInsertPolicy(QComboBox::NoInsert);
    place(cboMessage, 120, 270, 4620, 315);

    fraOptions = new QGroupBox(QStringLiteral("Messageboard Options"), this);
    place(fraOptions, 60, 765, 4860, 1620);
    chkOnWhisper = checkBox(fraOptions, "chkOnWhisper", QStringLiteral("Echo when someone whispers to you"),
                          QStringLiteral("Your message is sent back to the person who whispered to you"));
    chkOnName =
        checkBox(fraOptions, "chkOnName", QStringLiteral("Echo when your name is mentioned"),
               QStringLiteral("Your message is sent to everyone in the channel when your name is mentioned"));
    chkSilentMessage =
        checkBox(fraOptions, "chkSilentMessage", QStringLiteral("Display your message in the channel"),
               QStringLiteral("Your message is shown in the channel when you set it"));
    chkAway = checkBox(fraOptions, "chkAway", QStringLiteral("Set flag to show that you are \"away\""),
                     QStringLiteral("When someone checks your name they are told that you are \"away\""));
    QCheckBox* boxes[] = {chkOnWhisper, chkOnName, chkSilentMessage, chkAway};
    // Rows are 330 units apart, so the boxes sit at 255, 585, 915 and 1245.
    for (int i = 0; i < 4; ++i)
        place(boxes[i], 120, 255 + i * 330, 4620, 300);

    cmdAll = button(this, "cmdAll", QStringLiteral("&All"), QStringLiteral("Toggle all check boxes on/off"));
    place(cmdAll, 60, 2460, 915, 375);
    cmdSetMessage = button(this, "cmdSetMessage", QStringLiteral("&Set Message"));
    place(cmdSetMessage, 1035, 2460, 1275, 375);
    cmdClearMessage = button(this, "cmdClearMessage", QStringLiteral("Clear &Message"));
    place(cmdClearMessage, 2370, 2460, 1395, 375);
    cmdCancel = button(this, "cmdCancel", QStringLiteral("&Cancel"));
    place(cmdCancel, 3825, 2460, 1035, 375);

    // These two boxes have handlers because their settings change at once. The other two are read
    // when Set Message is pressed.
    connect(chkOnWhisper, &QCheckBox::toggled, this, [this] { chkOnWhisper_Click(); });
    connect(chkOnName, &QCheckBox::toggled, this, [this] { chkOnName_Click(); });
    connect(cmdAll, &QPushButton::clicked, this, [this] { cmdAll_Click(); });
    connect(cmdSetMessage, &QPushButton::clicked, this, [this] { step([&] { cmdSetMessage_Click(); }); });
    connect(cmdClearMessage, &QPushButton::clicked, this, [this] { cmdClearMessage_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    setDefaultButton(this, cmdSetMessage);
}

void frmEditMessage::showDialog()
{
    frmEditMessage& dialog = Forms::get<frmEditMessage>();
    dialog.show();
    WindowHelpers::bringToFront(&dialog);
}

void frmEditMessage::Form_Load()
{
    for (const QString* entry :
         {&G.UserMessage1, &G.UserMessage2, &G.UserMessage3, &G.UserMessage4, &G.UserMessage5})
        cboMessage->addItem(*entry);
    // Must follow the loop: adding the first item to an empty combo box selects it and puts its
    // text in the edit field, which would replace the current message.
    cboMessage->setEditText(G.AwayMessage);
    cboMessage->lineEdit()->selectAll();
    chkOnWhisper->setChecked(G.EchoOnWhisper);
    chkOnName->setChecked(G.EchoOnName);
    // These two start the same way on each load, whatever was chosen last time. Setting a message
    // without ticking the away box therefore sends OFF, even if the user was away.
    chkSilentMessage->setChecked(true);
    chkAway->setChecked(false);
    ToggleAllOn = true;
    DialogKit::centreOnMainWindow(this);
}

void frmEditMessage::chkOnWhisper_Click()
{
    G.EchoOnWhisper = chkOnWhisper->isChecked();
}

void frmEditMessage::chkOnName_Click()
{
    G.EchoOnName = chkOnName->isChecked();
}

void frmEditMessage::cmdAll_Click()
{
    // Gives all four boxes the same state instead of flipping each one. The first press after
    // loading ticks them all and the next clears them. The echo settings follow at once through
    // their handlers, without Set Message.
    for (QCheckBox* box : {chkOnWhisper, chkOnName, chkSilentMessage, chkAway})
        box->setChecked(ToggleAllOn);
    ToggleAllOn = !ToggleAllOn;
}

void frmEditMessage::cmdClearMessage_Click()
{
    // Empties the form alone: the message in use stays until Set Message is pressed. The two echo
    // settings do go off right away, and the box for showing the message in the channel keeps its
    // state.
    cboMessage->setEditText(QString());
    for (QCheckBox* box : {chkOnWhisper, chkOnName, chkAway})
        box->setChecked(false);
}

void frmEditMessage::cmdCancel_Click()
{
    Forms::unloadForm(this);
}

void frmEditMessage::rememberMessage(const QString& text)
{
    if (text.trimmed().isEmpty()) return;
    QString* history[] = {&G.UserMessage1, &G.UserMessage2, &G.UserMessage3, &G.UserMessage4,
                          &G.UserMessage5};
    // The comparison is exact, so "Back soon" and "back soon" are two entries. A text already
    // listed keeps its place and doesn't move to the top.
    for (const QString* entry : history)
        if (*entry == text) return;
    // Runs from the end so that each entry is copied before it is overwritten: A B C D E with a
    // new F becomes F A B C D, and E drops out. Counting upwards would fill the whole list with A.
    for (int i = 4; i > 0; --i)
        *history[i] = *history[i - 1];
    *history[0] = text;
}

void frmEditMessage::cmdSetMessage_Click()
{
    // Events run during the wait below, so a second press could arrive before the first is
    // finished; it is ignored.
    if (setting_) return;
    QPointer<frmClient> main = Forms::find<frmClient>();
    if (!main) return;
    // The boxes are read now: the dialog may be closed during the wait.
    const QString text = cboMessage->currentText();
    const bool shownInChannel = chkSilentMessage->isChecked();
    const bool away = chkAway->isChecked();

    // With no nickname yet every text would hold it: the test means nothing then.
    if (!G.NickNameBase.isEmpty() && main->FindName(text)) {
        MsgBox(QStringLiteral("Your nickname can not be included in your message text  "),
               Mb::OKOnly | Mb::Exclamation, QStringLiteral("Invalid Message Text"));
        return;
    }
    const QString board = MessagingLayouts::boardData(Clock::now(), text);
    // Every early return up to here comes before any setting is changed or anything is sent, so
    // the dialog stays open for another try.
    if (!MessagingKit::fitsOneRequest(board.size())) return;

    setting_ = true;
    QPointer<frmEditMessage> self(this);
    G.AwayMessage = text;
    step([&] { main->Set_Message_Board(board, shownInChannel); });
    step([&] { main->Wait(kBoardGapMs); });
    // The main window may have closed during the wait, and everything below uses it.
    if (!main || main->Unloading) return;

    // The state is sent each time, ON or OFF, even when it hasn't changed.
    step([&] {
        main->Send_UDP_Message(QStringLiteral("AWAY"), G.NickName,
                               away ? QStringLiteral("ON") : QStringLiteral("OFF"));
    });
    step([&] { main->lblAway->setVisible(away); });
    G.IsAway = away;
    step([&] { main->mnuAway->setChecked(away); });
    G.LastAutoReplyTo.clear();
    // Works on shared settings alone, so the text enters the history even if the dialog was closed
    // during the wait. That is why it comes before the check below.
    rememberMessage(text);
    // Past this point members are touched, which needs a living dialog; one that is already
    // unloading must not be unloaded again.
    if (!self || self->isUnloading()) return;
    setting_ = false;
    Forms::unloadForm(this);
}
