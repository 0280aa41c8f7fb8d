/*
 * Carries out two alert commands for the client window: one sends a UDP request for the alert
 * list, the other opens the alert editor once G holds a real name.
 */
#include "window/AlertCommands.h"

#include "dialogs/frmCreateAlert.h"
#include "platform/Blanks.h"
#include "platform/Prompts.h"
#include "platform/Step.h"
#include "platform/WinColor.h"
#include "platform/WindowHelpers.h"
#include "settings/Globals.h"
#include "window/frmClient.h"

#include <QLabel>

AlertCommands::AlertCommands(frmClient& client) : client_(client) {}

AlertCommands::~AlertCommands() = default;

void AlertCommands::setLabelColour(int32_t colour)
{
    // Changes a copy of the label's palette, so its other colours stay as they were.
    QPalette p = client_.lblAlert->palette();
    p.setColor(QPalette::Window, WinColor::toQColor(colour));
    p.setColor(QPalette::Base, WinColor::toQColor(colour));
    client_.lblAlert->setPalette(p);
}

void AlertCommands::mnuShowAlerts_Click()
{
    // One step: a failure ends the command and the caller goes on.
    step([&] {
        setLabelColour(Yellow);
        client_.Send_UDP_Message(QStringLiteral("LISTALERTS"), G.NickName, QString());
    });
}

void AlertCommands::mnuCreateAlert_Click()
{
    // A name that trims to nothing counts as missing.
    if (trimBlanks(G.RealName).isEmpty()) {
        step([&] {
            MsgBox(QStringLiteral("In order to create an alert, you must enter your Real Name in the ") +
                       QStringLiteral("Connect window.  Please enter your name in the space provided and "
                                      "click UPDATE.  "),
                   Mb::OKOnly | Mb::Exclamation, QStringLiteral("No Real Name"));
        });
        // The box has its own step, so its failure still lets the Connect dialog open, unless the
        // client is unloading.
        if (client_.Unloading) return;
        step([&] { client_.Show_Connect_Dialog(); });
        // Reads the name again: if still blank, no editor opens.
        if (client_.Unloading || trimBlanks(G.RealName).isEmpty()) return;
    }
    // Cleared outside the step, so old alert data goes even if opening the editor fails.
    G.AlertData.clear();
    step([&] {
        frmCreateAlert& editor = Forms::get<frmCreateAlert>();
        editor.show();
        WindowHelpers::bringToFront(&editor);
    });
}
