#pragma once
// Small helpers that windows of every subsystem call for a platform service.

#include <QString>
#include <cstdint>

#include "platform/Clock.h"  // Get_Military_Time

class QWidget;

// Selects the whole text of a line edit, text edit or combo box's edit field.
void Select_All_Text(QWidget* box);
// Plays a wave file in the background unless SoundMuted is set; flags are passed on.
void Play_Sound_File(const QString& soundFile, int32_t flags);
// Puts a window on top of all others (returns non-zero on success) or takes it off (returns 0).
int32_t Set_Always_On_Top(QWidget* window, bool onTop);
// "8514" when the system font is taller than 16 pixels, "VGA" otherwise.
QString Get_Screen_Res();
// Flips the main window's Close item between enabled and greyed.
void Toggle_Close_Button();
// Gives the Close item a new command number: action 1 swaps, 2 undoes. Non-zero on success.
int32_t Set_Close_Item_ID(int32_t& action);
