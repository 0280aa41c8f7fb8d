#pragma once
// The File menu's Save Settings: the whole of Client.INI written on request, and a word
// to the user once it is written.

namespace OptionsCommands {
// Writes Client.INI; "Save Complete" follows only a save that succeeded (a failed one has
// shown its own box).
void mnuSave_Click();
} // namespace OptionsCommands
