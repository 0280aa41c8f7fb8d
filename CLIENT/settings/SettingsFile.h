#pragma once
// Client.INI in the program's folder: read once at start-up, written whole on request.
// Our own reader and writer, one byte a character (Windows-1252).

#include <QString>
#include <functional>

// App_Path() + "/Client.INI".
QString Settings_File_Path();

// Applies every setting line of Client.INI over the current values; a missing file changes nothing.
void Read_Settings();
// Applies the setting lines of a file's text (CR LF, CR or LF line ends) over the current values.
void Read_Settings_Text(const QString& text);

// Stores one value into the setting its key names (key compared without case); unknown keys are ignored.
void Apply_Setting(const QString& key, const QString& value);

// Writes the whole file anew, atomically and with mode 0600. On failure the old file stays,
// a box tells the user why, and false is returned.
bool Save_Settings();

// The whole text Save_Settings writes, CR LF line ends included (before the byte conversion).
QString Settings_File_Text();

// Set by the main window: copies the present places and sizes of the main and preview
// windows into G. Save_Settings calls it first; unset, the places are written as held.
extern std::function<void()> Capture_Window_Places;
