#pragma once
// The plug-in input file as the plug-ins read it: comma-separated items, one or more a line,
// each split at its last "=" into key and value.

#include <QByteArray>
#include <QList>
#include <QString>

struct InputItem
{
    QString key;
    QString value;
};

// Empty items and items without "=" are skipped. Blanks at the end of a value are dropped: the
// client leaves one there when it took "TAB=" or "CLEAR=Y" out of the arguments.
QList<InputItem> Parse_Input_File(const QByteArray& bytes);
