#pragma once
// A plug-in request taken apart (the plug-in's name, its arguments and the client's own options
// "TAB=" and "CLEAR=Y"), and the input file the plug-in reads, byte for byte.

#include <QByteArray>
#include <QString>

class PluginRequest
{
public:
    // pluginData: the plug-in's name up to the first blank, then its arguments. tabCount: the
    // number of chat tabs; a higher tab number goes to tab 1.
    static PluginRequest parse(const QString& pluginData, int tabCount);

    QString name;      // as requested, blanks trimmed, case kept
    QString arguments; // the "Data=" value, with the two options taken out
    QString tab;       // empty, or the one character of the "Tab=" line
    bool clear = false;

    // The chat pane that the clear option empties: the tab character's value (0, the hidden
    // pane, for anything but a digit), or 1 without a tab character.
    int paneToClear() const;
    // The whole input file: "Port=", "Data=", then "Tab=" and "Clear=Y" when given; CR LF
    // after each line, one byte a character.
    QByteArray inputFile(int port) const;
};

// Blanks (and only blanks) removed at both ends.
QString Trim_Blanks(const QString& text);
// Case changes that keep every character in its place (no "SS" for a sharp s).
QString Upper_Keeping_Length(const QString& text);
QString Lower_Keeping_Length(const QString& text);
// The input file's name for a plug-in program file: its name in lower case plus ".txt".
QString Plugin_Input_File_Name(const QString& programFileName);
