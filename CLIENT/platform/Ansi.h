#pragma once
// One byte a character, Windows-1252, round-trip safe for every byte: the five
// unassigned bytes map to U+0081, U+008D, U+008F, U+0090, U+009D. Client.INI,
// datagrams, plug-in files and pages all go through it.

#include <QByteArray>
#include <QString>

namespace Ansi {
QString decode(const QByteArray& bytes);
QByteArray encode(const QString& text);  // a character with no byte becomes '?'
char encodeChar(QChar c);
// Every character of the text has a byte of its own (encode() changes none into '?').
bool representable(const QString& text);
QChar decodeByte(unsigned char b);
}  // namespace Ansi
