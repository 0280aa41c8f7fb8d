// The private chat handshake and its lines: another user's request, asked in a box or refused
// while a chat is open (with a place on the waiting list), the acceptance of the user's own
// request, and the partner's lines and leaving written into the private chat window.

#include "handlers/ServerCommands.h"
#include "dialogs/frmPrivateChat.h"
#include "platform/Blanks.h"
#include "platform/Prompts.h"
#include "platform/Step.h"
#include "platform/WindowHelpers.h"
#include "settings/Globals.h"
#include "window/frmClient.h"

#include <algorithm>

namespace {

constexpr int16_t kWaitNoticeMs = 5000;
constexpr int kWaitSlots = 99;

void notice(frmClient& client, const QString& text)
{
    step([&] {
        client.Handle_Server_Message(QStringLiteral("MESSAGE"), static_cast<int16_t>(text.size()), text);
    });
}

void send(frmClient& client, const QString& type, const QString& data)
{
    step([&] { client.Send_UDP_Message(type, G.NickName, data); });
}

// A request while a chat is open: refused, and the requester waits (once) to be told later.
void refuseWhileBusy(frmClient& client, const QString& requester)
{
    send(client, QStringLiteral("CNTPRIVATE"), requester);
    notice(client, QStringLiteral("Rejected private chat request from ") + requester);
    const int used = std::clamp<int>(G.PrivateWaitCount, 0, kWaitSlots);
    for (int i = 1; i <= used; ++i)
        if (G.PrivateWaitList[i] == requester) return;
    // A full list takes no more names and tells of none.
    if (used >= kWaitSlots) return;
    G.PrivateWaitCount = static_cast<int16_t>(used + 1);
    G.PrivateWaitList[used + 1] = requester;
    step([&] {
        client.Show_Status_Message(QStringLiteral("Added ") + requester +
                                       QStringLiteral(" to list of people waiting for chat"),
                                   false, kWaitNoticeMs);
    });
}

// Opened on the user's Yes it takes the keyboard; opened by the partner's acceptance, which comes
// at any time, it leaves the keyboard with the program that has it (WindowHelpers decides).
void showPrivateChat()
{
    WindowHelpers::showInFront(&Forms::get<frmPrivateChat>());
}

} // namespace

void ServerCommands::On_REQPRIVATE(int16_t, const QString& messageData)
{
    G.PrivateRequester = messageData;
    if (G.InPrivateChat) {
        refuseWhileBusy(client_, messageData);
        return;
    }
    // The answer goes to the requester this box names, whatever arrives while it is open.
    const QString requester = messageData;
    notice(client_, QStringLiteral("Incoming Private Chat request from ") + requester);
    int answer = Mb::No;
    step([&] {
        answer =
            MsgBox(trimBlanks(requester) +
                       QStringLiteral(
                           " has requested a private chat session with you.  Would you like to accept?  "),
                   Mb::YesNo | Mb::Question, QStringLiteral("Incoming Chat Request"));
    });
    if (client_.Unloading) return;
    if (answer != Mb::Yes) {
        send(client_, QStringLiteral("DNYPRIVATE"), requester);
        return;
    }
    G.PrivateRequester = requester;
    // A chat opened while the box was up: the one window never takes a second partner.
    if (G.InPrivateChat) {
        refuseWhileBusy(client_, requester);
        return;
    }
    send(client_, QStringLiteral("BEGPRIVATE"), requester);
    step([] { showPrivateChat(); });
}

void ServerCommands::On_BEGPRIVATE(int16_t, const QString& messageData)
{
    G.PrivateRequester = messageData;
    if (G.InPrivateChat) {
        send(client_, QStringLiteral("OUTPRIVATE"), messageData);
        notice(client_, QStringLiteral("Rejected private chat request from ") + messageData);
        G.PrivateRequester = G.PrivatePartner;
        return;
    }
    step([] { showPrivateChat(); });
}

void ServerCommands::On_OUTPRIVATE(int16_t, const QString&)
{
    if (!G.InPrivateChat) return;
    if (frmPrivateChat* window = Forms::find<frmPrivateChat>()) window->Show_Partner_Left();
}

void ServerCommands::On_PRIVATE(int16_t, const QString& messageData)
{
    if (!G.InPrivateChat) return;
    if (frmPrivateChat* window = Forms::find<frmPrivateChat>()) window->Show_Partner_Line(messageData);
}
