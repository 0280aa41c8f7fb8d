#pragma once
// Text helpers the plug-ins share: numbers read the way the input file's writer expects,
// one-for-one Windows-1252 case mapping, blank-separated words and URL parts.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace PluginText {

// The leading number of a text: blanks, tabs and line feeds are skipped anywhere in it, then a
// sign, digits, a fraction and an exponent; 0 when the text does not begin with a number.
double leadingNumber(const QString& text);

// A number rounded to 16 bits, halves to the even neighbour; throws PluginFailure "Overflow".
std::int16_t toInt16(double value);

// A whole text converted to 16 bits: surrounding blanks allowed, anything else that is not a
// number throws "Type mismatch", a number out of range "Overflow".
std::int16_t textToInt16(const QString& text);

// Case mapping that keeps one character for one and stays inside Windows-1252.
QString upper(const QString& text);
QString lower(const QString& text);
QChar upperChar(QChar c);
QChar lowerChar(QChar c);

// Only the blank (space) counts: tabs and other white space stay part of the text.
QString trimBlanks(const QString& text);
QString trimTrailingBlanks(const QString& text);

// A blank is appended and every blank ends a word: two blanks in a row give an empty word.
QStringList splitWords(const QString& value);

// One byte a character, every byte outside the unreserved set percent-encoded, so the text
// stays inside its own part of an address.
QByteArray encodeUrlPart(const QString& text);

} // namespace PluginText
