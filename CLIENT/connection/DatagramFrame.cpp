/*
 * Builds and takes apart frames of three fixed-width header fields followed by data, through
 * templates that the byte and text overloads share. Building cuts the data before its size is
 * written, so that the two agree. Parsing rejects nothing: it returns what is there and reports in
 * wellFormed whether the frame was complete. peekHeader copies nothing, so its views last only as
 * long as the caller's buffer.
 */
#include "connection/DatagramFrame.h"

#include <algorithm>

namespace DatagramFrame {

namespace {

template <typename Str> Str fittedT(const Str& text, int width)
{
    if (width <= 0) return Str();
    if (text.size() >= width) return text.left(width);
    Str out = text;
    out.append(Str(width - text.size(), ' '));
    return out;
}

template <typename Str> Str lengthDigits(qsizetype n)
{
    // 5 becomes "0005". Padding never shortens, so the field keeps its width only because buildT
    // passes at most 9999.
    return Str::number(n).rightJustified(LengthWidth, '0');
}

template <typename Str> Str buildT(const Str& type, const Str& name, const Str& data)
{
    const Str body = data.left(MaxDataLength);
    Str frame;
    frame.reserve(HeaderSize + body.size());
    frame.append(fittedT(type, TypeWidth));
    frame.append(fittedT(name, NameWidth));
    frame.append(lengthDigits<Str>(body.size()));
    frame.append(body);
    return frame;
}

inline char charAt(const QByteArray& s, qsizetype i)
{
    return s.at(i);
}
inline char charAt(const QString& s, qsizetype i)
{
    const char16_t c = s.at(i).unicode();
    return c < 0x80 ? char(c) : '\x7f'; // anything outside ASCII is no digit, sign or blank
}

// Reading stops at the first character that is no digit: "12x4" gives 12, "  42" gives 42 and "-5"
// gives 0.
template <typename Str> int readLengthT(const Str& field)
{
    qsizetype i = 0;
    const qsizetype n = field.size();
    while (i < n && charAt(field, i) == ' ')
        ++i;
    bool negative = false;
    if (i < n && (charAt(field, i) == '-' || charAt(field, i) == '+')) {
        negative = charAt(field, i) == '-';
        ++i;
    }
    int value = 0;
    bool any = false;
    for (; i < n; ++i) {
        const char c = charAt(field, i);
        if (c < '0' || c > '9') break;
        any = true;
        value = value * 10 + (c - '0');
        // This also keeps value from overflowing: it is at most 9999 before each step, so 99999 is
        // the largest number formed.
        if (value > MaxDataLength) return MaxDataLength; // only reachable with a longer field
    }
    if (!any || negative) return 0;
    return value;
}

template <typename Str> BasicFields<Str> parseT(const Str& datagram)
{
    BasicFields<Str> f;
    // left and mid return what there is when the datagram ends early, so a short one needs no test
    // of its own here.
    f.typeField = datagram.left(TypeWidth);
    const qsizetype blank = f.typeField.indexOf(' ');
    f.type = blank < 0 ? f.typeField : f.typeField.left(blank);
    f.name = datagram.mid(TypeWidth, NameWidth);
    f.lengthField = datagram.mid(TypeWidth + NameWidth, LengthWidth);
    f.length = readLengthT(f.lengthField);
    f.data = datagram.mid(HeaderSize, f.length);

    // Stricter than readLengthT: "+012" is read as 12, yet the frame does not count as well
    // formed.
    bool digits = f.lengthField.size() == LengthWidth;
    for (qsizetype i = 0; digits && i < f.lengthField.size(); ++i) {
        const char c = charAt(f.lengthField, i);
        digits = c >= '0' && c <= '9';
    }
    // Data beyond the announced length is left out and does no harm: "0004" followed by 10
    // characters yields 4 of them, well formed.
    f.wellFormed = digits && f.data.size() == f.length;
    return f;
}

} // namespace

QByteArray fitted(const QByteArray& text, int width)
{
    return fittedT(text, width);
}
QString fitted(const QString& text, int width)
{
    return fittedT(text, width);
}

QByteArray nameCell(const QByteArray& name)
{
    return fittedT(name, NameWidth);
}
QString nameCell(const QString& name)
{
    return fittedT(name, NameWidth);
}

QByteArray build(const QByteArray& type, const QByteArray& name, const QByteArray& data)
{
    return buildT(type, name, data);
}

QString oneCharPerByte(const QString& text)
{
    qsizetype i = 0;
    // Stops at the first surrogate pair; without one, the text is returned as it is. A surrogate
    // half without its partner is no pair and stays.
    while (i + 1 < text.size() && !(text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()))
        ++i;
    if (i + 1 >= text.size()) return text;
    QString out = text.left(i);
    out.reserve(text.size());
    for (; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.append(QLatin1Char('?'));
            ++i;
        } else {
            out.append(text[i]);
        }
    }
    return out;
}

QString buildText(const QString& type, const QString& name, const QString& data)
{
    // Pairs are replaced before widths and length are worked out: "a" and an emoji fill 3 places
    // in a QString but go out as 2 characters, so the length field says "0002".
    return buildT(oneCharPerByte(type), oneCharPerByte(name), oneCharPerByte(data));
}

Fields parse(const QByteArray& datagram)
{
    return parseT(datagram);
}
TextFields parseText(const QString& datagram)
{
    return parseT(datagram);
}

HeaderView peekHeader(QByteArrayView datagram)
{
    HeaderView h;
    // first and sliced need a range inside the view, unlike left and mid in parseT, so each count
    // is held to the bytes present. A datagram of 5 bytes gives a type and an empty name.
    const QByteArrayView typeField = datagram.first(std::min<qsizetype>(datagram.size(), TypeWidth));
    const qsizetype blank = typeField.indexOf(' ');
    h.type = blank < 0 ? typeField : typeField.first(blank);
    if (datagram.size() > TypeWidth)
        h.name = datagram.sliced(TypeWidth, std::min<qsizetype>(datagram.size() - TypeWidth, NameWidth));
    return h;
}

int readLength(const QByteArray& field)
{
    return readLengthT(field);
}
int readLength(const QString& field)
{
    return readLengthT(field);
}

} // namespace DatagramFrame
