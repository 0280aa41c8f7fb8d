/*
 * Converts between bytes and characters with one table for 0x80 to 0x9F; every other byte equals
 * its code point. Decoding indexes the table and encoding searches it, so the two stay inverse
 * only while no value appears twice.
 */
#include "platform/Ansi.h"

#include <array>

namespace {

// Windows-1252 0x80..0x9F; the five unassigned bytes keep their C1 code point.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

int byteFor(char16_t u)
{
    // U+0080 to U+009F go on to the table: U+0081 is found there, but U+0085 gives -1, because
    // byte 0x85 means U+2026.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u) return 0x80 + i;
    return -1;
}

} // namespace

namespace Ansi {

QChar decodeByte(unsigned char b)
{
    if (b >= 0x80 && b < 0xA0) return QChar(kHigh[b - 0x80]);
    return QChar(char16_t(b));
}

char encodeChar(QChar c)
{
    const int b = byteFor(c.unicode());
    return b < 0 ? '?' : char(b);
}

bool representable(const QString& text)
{
    for (const QChar c : text)
        if (byteFor(c.unicode()) < 0) return false;
    return true;
}

QString decode(const QByteArray& bytes)
{
    // Can start unfilled because the loop writes every position, one character for each byte.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = decodeByte(static_cast<unsigned char>(bytes[i]));
    return out;
}

QByteArray encode(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate pair is one character: one '?'.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        out.append(encodeChar(c));
    }
    return out;
}

} // namespace Ansi
