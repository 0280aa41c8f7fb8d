// The server's grants of operator and administrator mode, with the menu entries and the LOCK
// button they switch, and its answers that fill the operator panel.

#include "handlers/ServerCommands.h"
#include "dialogs/frmOperator.h"
#include "platform/Step.h"
#include "platform/WindowHelpers.h"
#include "settings/Globals.h"
#include "window/frmClient.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>

namespace {

constexpr int kLockButton = 24;

} // namespace

void ServerCommands::On_OPERATOR(int16_t, const QString& messageData)
{
    const bool on = messageData == QLatin1String("TRUE");
    G.IsOperator = on;
    step([&] { client_.setPanelText(5, on ? QStringLiteral("OPERATOR") : QString()); });
    step([&] {
        client_.mnuKick->setEnabled(on);
        client_.mnuKick->setVisible(on);
    });
    step([&] {
        for (QAction* a :
             {client_.mnuSendToPublic, client_.mnuBanish, client_.mnuVoice, client_.mnuOper->menuAction()})
            a->setVisible(on);
    });
    if (on) {
        step([&] { client_.Toolbar1Button(kLockButton)->setEnabled(true); });
        return;
    }
    step([&] { client_.Send_UDP_Message(QStringLiteral("SPY"), G.NickName, QStringLiteral("MONALLOFF")); });
    step([&] { client_.mnuAll->setChecked(false); });
}

void ServerCommands::On_ADMIN(int16_t, const QString&)
{
    G.IsAdministrator = true;
    step([&] { client_.setPanelText(5, QStringLiteral("ADMINISTRATOR")); });
    step([&] {
        client_.mnuKick->setEnabled(true);
        client_.mnuKick->setVisible(true);
        client_.mnuSendToPublic->setVisible(true);
        client_.mnuBanish->setVisible(true);
    });
    step([&] { client_.txtSend->clear(); });
    step([&] { client_.Toolbar1Button(kLockButton)->setEnabled(true); });
}

void ServerCommands::On_OPERPANEL(int16_t, const QString& messageData)
{
    G.OperPanelData = messageData;
    step([] {
        // An open panel (even one made hidden by "SHOWMOTD") keeps the ticks it shows.
        frmOperator& panel = Forms::get<frmOperator>();
        panel.show();
        WindowHelpers::bringToFront(&panel);
    });
}

void ServerCommands::On_SHOWMOTD(int16_t, const QString& messageData)
{
    step([&] {
        // Created hidden when it is not open, so the text waits there.
        frmOperator& panel = Forms::get<frmOperator>();
        QString text = messageData;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        panel.showMotd(text);
    });
}
