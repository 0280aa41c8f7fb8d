/*
 * Saves the settings on request and confirms with a message box only when Save_Settings() reports
 * success.
 */
#include "window/OptionsCommands.h"

#include "platform/Prompts.h"
#include "settings/SettingsFile.h"

namespace OptionsCommands {

void mnuSave_Click()
{
    if (!Save_Settings()) return;
    MsgBox(QStringLiteral("Your settings have been saved"), Mb::OKOnly | Mb::Information,
           QStringLiteral("Save Complete"));
}

} // namespace OptionsCommands
