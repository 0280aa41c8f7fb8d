#pragma once
// The box a plug-in shows before its error line: titled with the program's name, the text,
// an OK button, no icon. Without a display (or once a windowless application exists) the
// text goes to standard error instead, so the run never waits on a box nobody can see.

#include <QString>

void Show_Plugin_Box(const QString& title, const QString& text);
