#pragma once
// The datagram frame every datagram of the chat system carries: type (12), name (16) and a
// 4-digit data length, then the data; no terminator. Pure functions on bytes or on text that
// holds one character a byte (see Ansi), so they serve the client, the plug-ins and the server.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace DatagramFrame {

inline constexpr int TypeWidth = 12;
inline constexpr int NameWidth = 16;
inline constexpr int LengthWidth = 4;
inline constexpr int HeaderSize = TypeWidth + NameWidth + LengthWidth; // 32
inline constexpr int MaxDataLength = 9999;
inline constexpr int MaxFrameSize = HeaderSize + MaxDataLength;

// Left-aligned, blank-filled on the right or cut to width.
QByteArray fitted(const QByteArray& text, int width);
QString fitted(const QString& text, int width);

// A name cell: blank-filled or cut to 16.
QByteArray nameCell(const QByteArray& name);
QString nameCell(const QString& name);

// The whole frame. Data longer than 9999 characters is cut to 9999 first, so the length
// field always tells the truth.
QByteArray build(const QByteArray& type, const QByteArray& name, const QByteArray& data);
// The text form counts what goes out: a character outside the Basic Multilingual Plane
// (a surrogate pair) is one character, "?", as the one-byte codec sends it.
QString buildText(const QString& type, const QString& name, const QString& data);
// The text with each surrogate pair as one "?", one character a byte sent.
QString oneCharPerByte(const QString& text);

// A datagram taken apart as the receiver does it. Never fails: a short or garbled datagram
// yields shorter or empty fields.
template <typename Str> struct BasicFields
{
    Str typeField;   // the type field as received, up to 12 characters, before the cut
    Str type;        // the type field cut at its first blank (empty when it begins with one)
    Str name;        // the name field with its blanks, up to 16 characters
    Str lengthField; // the 4 length characters as received (fewer when the datagram is short)
    int length = 0;  // the announced length: 0 to 9999; 0 when it is no number or negative
    Str data;        // at most `length` characters; fewer when the datagram is shorter
    // Header complete, 4 digits, and at least as much data as announced.
    bool wellFormed = false;
};
using Fields = BasicFields<QByteArray>;
using TextFields = BasicFields<QString>;

Fields parse(const QByteArray& datagram);
TextFields parseText(const QString& datagram);

// The type and name fields as parse gives them, viewed in place: for a look at a datagram
// that is to be dropped without being copied.
struct HeaderView
{
    QByteArrayView type;
    QByteArrayView name;
};
HeaderView peekHeader(QByteArrayView datagram);

// The length field read as a decimal number: leading blanks skipped, an optional sign, then
// digits; no digit gives 0, and so does a negative number.
int readLength(const QByteArray& field);
int readLength(const QString& field);

} // namespace DatagramFrame
