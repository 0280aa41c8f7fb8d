#pragma once
// Verse's page work without the run around it: the chapter page's path, the display name of a
// book, and the search of a chapter page for one verse.

#include <QByteArray>
#include <QString>
#include <optional>

// "Jhn/Jhn003.html": the code, "/", the code and the last three characters of "000" followed by
// the chapter. The chapter is the user's text, so it is percent-encoded.
QByteArray Verse_Page_Path(const QString& bookCode, const QString& chapter);

// 1PETER gives "1 Peter", john gives "John".
QString Verse_Display_Name(const QString& bookArg);

// The verse text after the first place of the reference ("Jhn 3:16"): the text two characters
// after the next "top" marker up to the next "<", the first such text that is not empty.
// No value when the page does not hold the reference; an empty text when no marker gives one.
std::optional<QString> Find_Verse_Text(const QString& webPage, const QString& reference);
