// The server's alert notices and its answers to the alert requests: the label, the tray
// flash and the sound of a posted alert, and the list, viewer and editor windows.

#include "handlers/ServerCommands.h"
#include "dialogs/frmAlertList.h"
#include "dialogs/frmAlertShow.h"
#include "dialogs/frmCreateAlert.h"
#include "platform/Step.h"
#include "platform/WindowHelpers.h"
#include "settings/Globals.h"
#include "settings/SmallHelpers.h"
#include "window/AlertCommands.h"
#include "window/frmClient.h"

#include <QLabel>

namespace {

// Shows the window, not modal; an open one is shown again as it is.
template <class F> void showModeless()
{
    F& window = Forms::get<F>();
    window.show();
    WindowHelpers::bringToFront(&window);
}

} // namespace

void ServerCommands::On_ALERT(int16_t, const QString&)
{
    step([&] {
        client_.alertCommands().setLabelColour(AlertCommands::Red);
        client_.lblAlert->setVisible(true);
    });
    client_.alertExists = true;
    step([&] {
        if (client_.isMinimized()) client_.tmrIconFlash.setEnabled(true);
    });
    step([&] {
        if (!G.PlayAlertSound) return;
        if (G.PlaySound == 0 || (G.PlaySound == 2 && client_.isMinimized())) Play_Sound_File(G.AlertSound, 1);
    });
}

void ServerCommands::On_ALERTOFF(int16_t, const QString&)
{
    step([&] { client_.lblAlert->setVisible(false); });
    client_.alertExists = false;
}

void ServerCommands::On_ALERTLIST(int16_t, const QString& messageData)
{
    G.AlertListData = messageData;
    step([] { showModeless<frmAlertList>(); });
}

void ServerCommands::On_SHOWALERT(int16_t, const QString& messageData)
{
    G.AlertData = messageData;
    step([] { showModeless<frmAlertShow>(); });
}

void ServerCommands::On_EDITALERT(int16_t, const QString& messageData)
{
    G.AlertData = messageData;
    step([] { showModeless<frmCreateAlert>(); });
}
