/*
 * Splits and builds the text data of a file offer, keeping no state between calls. An incoming
 * offer is cut into size and name, and the name can then be reduced to one fit to propose for
 * saving. Outgoing records are joined by position, without any check of their parts. An address
 * coming back is returned only if it passes every check.
 */
#include "connection/FileOffer.h"

#include "connection/DatagramFrame.h"
#include "platform/Blanks.h"

#include <QHostAddress>
#include <limits>

namespace FileOffer {

namespace {

// The leading decimal number of a text: an optional sign, then digits; stops at anything else.
// Saturates instead of wrapping; a negative number counts as 0.
qint64 leadingSize(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    qint64 value = 0;
    constexpr qint64 top = std::numeric_limits<qint64>::max();
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        const int digit = text[i].unicode() - '0';
        // The test comes before the multiplication, so the signed value never overflows; once at
        // top it stays there for each further digit.
        value = value > (top - digit) / 10 ? top : value * 10 + digit;
    }
    return negative ? 0 : value;
}

} // namespace

Split splitFileSend(const QString& data)
{
    Split s;
    const qsizetype blank = data.indexOf(QLatin1Char(' '));
    if (blank < 0) return s;
    s.sizeText = trimBlanks(data.left(blank));
    // mid starts at the blank itself, so "1200 my file.txt" gives "1200" and, once trimmed, "my
    // file.txt".
    s.fileName = trimBlanks(data.mid(blank));
    s.size = leadingSize(s.sizeText);
    return s;
}

QString offerRecord(const QString& targetCell, qint64 size, const QString& bareName)
{
    return DatagramFrame::nameCell(targetCell) + QString::number(size < 0 ? 0 : size) + QLatin1Char(' ') +
           bareName;
}

QString replyRecord(const QString& offererField, const QString& nickName)
{
    return offererField + nickName;
}

std::optional<QString> acceptedAddress(const QString& data)
{
    const QString text = data.trimmed();
    QHostAddress address;
    // QHostAddress also takes scope ids and a few short forms; the text must be plain digits.
    if (text.isEmpty() || !address.setAddress(text)) return std::nullopt;
    for (const QChar c : text)
        if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(':') ||
              (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))))
            return std::nullopt;
    // Digits and dots pass the loop, so a short form such as "10.1" gets this far and is stopped
    // by its dot count.
    if (address.protocol() == QAbstractSocket::IPv4Protocol && text.count(QLatin1Char('.')) != 3)
        return std::nullopt;
    return address.toString();
}

QString bareFileName(const QString& offeredName)
{
    // Without a separator both searches give -1, so the cut at slash + 1 keeps the whole name.
    const qsizetype slash = std::max(offeredName.lastIndexOf(QLatin1Char('/')),
                                     offeredName.lastIndexOf(QLatin1Char('\\')));
    QString name;
    for (const QChar c : offeredName.mid(slash + 1))
        if (c.category() != QChar::Other_Control) name += c;
    // Tested after the control characters are dropped, since dropping one can leave just "..".
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("received file");
    return name;
}

} // namespace FileOffer
