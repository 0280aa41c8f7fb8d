#pragma once
// The choice of the day's chapter from the reading history, without the file around it.

#include "Books.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

// The history holds at most this many readings.
constexpr qsizetype Max_Reading_History = 9999;

// verse.ini's items, oldest first: one a line (a line with commas holds several), surrounding
// blanks dropped. A 10000th item throws PluginFailure "Subscript out of range".
QStringList Parse_Reading_History(const QByteArray& bytes);

struct DailyChoice
{
    bool finished = false; // past the last chapter of the last book
    QString bookName;
    std::int16_t chapter = 0;
    bool append = false; // a new place in the readings, to be recorded
};

// verseArg is the second argument word: "RESET" or anything else moves on by one chapter,
// "REPEAT" and "-n" look back without moving. Throws PluginFailure on an entry below 0 or a
// number out of range.
DailyChoice Choose_Daily_Reading(const QStringList& history, const QString& verseArg, const BookTable& Books);
