/*
 * Builds the sticky message window and keeps it in step with the table G.StickyMessage.
 * Show_Sticky_Message draws the slot under CurrentSticky and runs on load, on every page move and
 * on each tick of tmrUpdate, so a message stored while the window is open appears without a call
 * from outside. The arrows go through moveTo. Respond and Ignore both go through answer and quote
 * the copies kept by the last drawing, not the table. Unloading sets G.StickyCount to zero.
 */
#include "platform/WinColor.h"
#include "dialogs/frmStickyMessage.h"

#include "dialogs/DialogKit.h"
#include "dialogs/MessagingKit.h"
#include "dialogs/MessagingLayouts.h"
#include "platform/Blanks.h"
#include "platform/Step.h"
#include "platform/WindowHelpers.h"
#include "settings/Globals.h"
#include "settings/SmallHelpers.h"
#include "window/frmClient.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

using namespace DialogKit;
namespace Layouts = MessagingLayouts;

namespace {

constexpr int kUpdateMs = 5000;
constexpr int kClearMs = 3000;
// Each stored text begins with its colour in 8 characters: a text of 20 characters is 8 of colour
// and 12 of message.
constexpr int kColourWidth = 8;
// The highest index of the table. Slots count from 1 here, so a table of 11 entries gives 10 and
// entry 0 is not shown.
constexpr int kLastSlot = int(std::tuple_size_v<decltype(Globals::StickyMessage)>) - 1;

QString ignoredNotice()
{
    return QStringLiteral("You have ignored this message");
}

void setTextColour(QPlainTextEdit* box, const QColor& colour)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Text, colour);
    box->setPalette(p);
}

} // namespace

frmStickyMessage::frmStickyMessage() : tmrUpdate(this, kUpdateMs, false), tmrClear(this, kClearMs, false)
{
    MessagingKit::setUpWindow(this, "frmStickyMessage", QString(), 6000, 4455, false);

    txtInMessage = new QPlainTextEdit(this);
    txtInMessage->setObjectName(QStringLiteral("txtInMessage"));
    txtInMessage->setReadOnly(true);
    txtInMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont message(QStringLiteral("MS Sans Serif"));
    message.setPointSizeF(9.75);
    txtInMessage->setFont(message);
    place(txtInMessage, 120, 120, 5760, 1935);
    txtResponse = MessagingKit::typingBox(this, "txtResponse");
    place(txtResponse, 120, 2160, 5760, 1335);
    lblMessage = plainLabel(this, QString());
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    place(lblMessage, 120, 3570, 5760, 285);

    using MessagingKit::button;
    cmdBackward = button(this, "cmdBackward", QStringLiteral("<<"), QString());
    place(cmdBackward, 120, 3960, 615, 375);
    lblStickyNum = plainLabel(this, QString());
    lblStickyNum->setObjectName(QStringLiteral("lblStickyNum"));
    lblStickyNum->setAlignment(Qt::AlignCenter);
    place(lblStickyNum, 795, 4020, 2055, 255);
    cmdForward = button(this, "cmdForward", QStringLiteral(">>"), QString());
    place(cmdForward, 2910, 3960, 615, 375);
    cmdRespond = button(this, "cmdRespond", QStringLiteral("&Respond"),
                        QStringLiteral("Sends a response to the user who sent you the message"));
    place(cmdRespond, 3645, 3960, 1095, 375);
    cmdIgnore = button(this, "cmdIgnore", QStringLiteral("&Ignore"),
                       QStringLiteral("Close this window without responding to the sender of the message"));
    place(cmdIgnore, 4785, 3960, 1095, 375);

    connect(&tmrUpdate, &Timer::timeout, this, [this] { step([&] { tmrUpdate_Timer(); }); });
    connect(&tmrClear, &Timer::timeout, this, [this] { tmrClear_Timer(); });
    connect(cmdBackward, &QPushButton::clicked, this, [this] { cmdBackward_Click(); });
    connect(cmdForward, &QPushButton::clicked, this, [this] { cmdForward_Click(); });
    connect(txtResponse, &QPlainTextEdit::textChanged, this, [this] { txtResponse_Change(); });
    connect(cmdRespond, &QPushButton::clicked, this, [this] { step([&] { cmdRespond_Click(); }); });
    connect(cmdIgnore, &QPushButton::clicked, this, [this] { step([&] { cmdIgnore_Click(); }); });
    setDefaultButton(this, cmdRespond);
}

void frmStickyMessage::Form_Load()
{
    CurrentSticky = 1;
    step([&] { Show_Sticky_Message(); });
    // The response box starts empty and nothing has been typed, so textChanged cannot be relied on
    // to set this first state.
    cmdRespond->setEnabled(false);
    tmrUpdate.setEnabled(true);
    DialogKit::centreOnScreen(this);
}

void frmStickyMessage::Form_Unload(int&)
{
    // Both timers stop here, so no later tick draws a slot against the count that is reset below.
    tmrUpdate.setEnabled(false);
    tmrClear.setEnabled(false);
    // The series ends: the next sticky message starts again at slot 1.
    G.StickyCount = 0;
}

int frmStickyMessage::slot() const
{
    // CurrentSticky is public and can hold a value outside the table; 0 reads as slot 1.
    return std::clamp<int>(CurrentSticky, 1, kLastSlot);
}

void frmStickyMessage::Show_Sticky_Message()
{
    const int n = slot();
    const StickyMessageInfo& m = G.StickyMessage[n];
    shownSender_ = m.Sender;
    // The copy keeps its CR LF line ends, because the answers quote it as it came. A text of 8
    // characters or fewer gives an empty message.
    shownMessage_ = m.Text.mid(kColourWidth);
    step([&] {
        QString shown = shownMessage_;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // Setting the text would throw the reader's scroll position and selection away at each
        // tick, so only a changed message is set. The box returns its text with LF alone; without
        // the replacement above, a message of several lines would look changed each time.
        if (txtInMessage->toPlainText() != shown) txtInMessage->setPlainText(shown);
    });
    step([&] {
        const QColor back = WinColor::fromText(MessagingKit::selectedBackColour());
        MessagingKit::setBackColour(txtInMessage, back);
        MessagingKit::setBackColour(txtResponse, back);
        setTextColour(txtInMessage, WinColor::fromText(m.Text.left(kColourWidth)));
    });
    setWindowTitle(QStringLiteral("Message from ") + trimBlanks(m.Sender) + QStringLiteral(" at ") +
                   m.Received);
    // Changing the flag re-creates the window: only a real change may do it, or every tick flickers.
    step([&] {
        if (WindowHelpers::isOnTop(this) != m.OnTop) Set_Always_On_Top(this, m.OnTop);
    });
    lblStickyNum->setText(QStringLiteral("Message %1 of %2").arg(n).arg(G.StickyCount));
    cmdBackward->setEnabled(n != 1);
    // With 3 messages, slot 1 allows only forward, slot 2 both ways and slot 3 only backward; a
    // single message allows neither.
    cmdForward->setEnabled(G.StickyCount > 1 && n != G.StickyCount);
}

void frmStickyMessage::tmrUpdate_Timer()
{
    Show_Sticky_Message();
}

void frmStickyMessage::tmrClear_Timer()
{
    lblMessage->clear();
    // Makes the timer act once per answer.
    tmrClear.setEnabled(false);
}

void frmStickyMessage::moveTo(int target)
{
    // Clearing a typed response fires textChanged, which disables Respond for the new page.
    txtResponse->clear();
    // The upper bound is at least 1 even with no messages, since clamp needs its low bound not
    // above its high one. With 3 messages, a target of 4 stays at 3.
    CurrentSticky = static_cast<int16_t>(std::clamp<int>(target, 1, std::max<int>(G.StickyCount, 1)));
    lblMessage->setText(G.StickyMessage[slot()].StatusText);
    Show_Sticky_Message();
}

void frmStickyMessage::cmdBackward_Click()
{
    moveTo(CurrentSticky - 1);
}

void frmStickyMessage::cmdForward_Click()
{
    moveTo(CurrentSticky + 1);
}

void frmStickyMessage::txtResponse_Change()
{
    cmdRespond->setEnabled(!txtResponse->toPlainText().isEmpty());
}

void frmStickyMessage::answer(const QString& data, const QString& notice, const QString& status)
{
    // An answer that does not fit leaves everything as it was: nothing is sent, no notice appears
    // and the typed text stays.
    if (!MessagingKit::fitsOneRequest(data.size())) return;
    if (frmClient* main = Forms::find<frmClient>())
        main->Send_UDP_Message(QStringLiteral("WHISPER"), G.NickName, data);
    lblMessage->setText(notice);
    // The notice vanishes after 3 seconds; the status stays with the slot, and moveTo shows it
    // again when the user pages back.
    G.StickyMessage[slot()].StatusText = status;
    tmrClear.setEnabled(true);
}

void frmStickyMessage::cmdRespond_Click()
{
    const QString response = Layouts::withCrLf(txtResponse->toPlainText());
    answer(
        Layouts::stickyRespondData(shownSender_, MessagingKit::selectedTextColour(), response, shownMessage_),
        QStringLiteral("Your response was sent to ") + shownSender_,
        QStringLiteral("Response for this message was sent to ") + shownSender_);
}

void frmStickyMessage::cmdIgnore_Click()
{
    answer(Layouts::stickyIgnoreData(shownSender_, MessagingKit::selectedTextColour(), shownMessage_),
           ignoredNotice(), ignoredNotice());
}
