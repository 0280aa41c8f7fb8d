/*
 * Holds the text and number rules the plug-ins share. leadingNumber takes what numeric start it
 * finds and gives 0 without one, while textToInt16 demands a wholly numeric text and throws Type
 * mismatch otherwise; toInt16 does the rounding and the range check. Case changes cover a fixed
 * set of one-to-one letter pairs, so a text keeps its length.
 */
#include "PluginText.h"

#include "PluginFailure.h"
#include "platform/Ansi.h"

#include <QRegularExpression>
#include <cmath>

namespace PluginText {

namespace {
bool isSkipped(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}
} // namespace

// Blanks, tabs and line feeds are dropped first, even between digits: "1 2abc" gives 12. "1.5d2"
// gives 150, since d marks an exponent as e does.
double leadingNumber(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        if (!isSkipped(c)) kept.append(c);
    }
    qsizetype i = 0;
    const qsizetype n = kept.size();
    auto digits = [&] {
        const qsizetype start = i;
        while (i < n && kept[i] >= u'0' && kept[i] <= u'9')
            ++i;
        return i > start;
    };
    if (i < n && (kept[i] == u'+' || kept[i] == u'-')) ++i;
    bool any = digits();
    if (i < n && kept[i] == u'.') {
        ++i;
        // digits() stands first so that it runs and moves i past the fraction even when any is
        // already true.
        any = digits() || any;
    }
    if (!any) return 0.0;
    qsizetype end = i;
    if (i < n && (kept[i] == u'e' || kept[i] == u'E' || kept[i] == u'd' || kept[i] == u'D')) {
        ++i;
        if (i < n && (kept[i] == u'+' || kept[i] == u'-')) ++i;
        // Without digits the exponent is left out: "2e" gives 2.
        if (digits()) end = i;
    }
    QString number = kept.left(end);
    for (QChar& c : number) {
        if (c == u'd' || c == u'D') c = u'e';
    }
    return number.toDouble();
}

std::int16_t toInt16(double value)
{
    // So 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(value); // the default rounding: halves to even
    // Written as a negated range so that NaN fails it too; 32767.5 rounds to 32768 and throws.
    if (!(rounded >= -32768.0 && rounded <= 32767.0)) throw PluginFailure{FailureText::Overflow};
    return std::int16_t(rounded);
}

std::int16_t textToInt16(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eEdD][+-]?\\d+)?$"));
    const QString t = trimBlanks(text);
    if (!number.match(t).hasMatch()) throw PluginFailure{FailureText::TypeMismatch};
    return toInt16(leadingNumber(t));
}

QChar upperChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z') return QChar(u - 32);
    // 0xF7 is the division sign, and 0xFF has its capital outside this block, at 0x0178.
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return QChar(u - 32);
    switch (u) {
    case 0x0161:
        return QChar(0x0160);
    case 0x0153:
        return QChar(0x0152);
    case 0x017E:
        return QChar(0x017D);
    case 0x00FF:
        return QChar(0x0178);
    default:
        return c;
    }
}

QChar lowerChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z') return QChar(u + 32);
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return QChar(u + 32);
    switch (u) {
    case 0x0160:
        return QChar(0x0161);
    case 0x0152:
        return QChar(0x0153);
    case 0x017D:
        return QChar(0x017E);
    case 0x0178:
        return QChar(0x00FF);
    default:
        return c;
    }
}

QString upper(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        c = upperChar(c);
    return out;
}

QString lower(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        c = lowerChar(c);
    return out;
}

QString trimBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == u' ')
        ++start;
    while (end > start && text[end - 1] == u' ')
        --end;
    return text.mid(start, end - start);
}

QString trimTrailingBlanks(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    return text.left(end);
}

QStringList splitWords(const QString& value)
{
    QStringList words;
    // The added blank closes the last word. Neighbouring blanks give empty words between them, and
    // an empty value gives one empty word.
    const QString s = value + u' ';
    qsizetype start = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u' ') {
            words.append(s.mid(start, i - start));
            start = i + 1;
        }
    }
    return words;
}

QByteArray encodeUrlPart(const QString& text)
{
    // A blank becomes %20 and a slash %2F, so the text stays within one part of the path.
    return Ansi::encode(text).toPercentEncoding();
}

} // namespace PluginText
