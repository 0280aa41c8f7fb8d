/*
 * Converts alerts between fixed-width text records, list lines and the values a user types. List
 * data goes through listPieces, listRecord and listLine; the line functions later read cells back
 * out of such a line by position alone, so they need the same Pads it was built with. The check
 * functions return nullopt for input they refuse, while submitRecord joins what it is given
 * without checking it.
 */
#include "dialogs/AlertRecords.h"

#include "dialogs/DialogKit.h"
#include "platform/Blanks.h"

#include <QDate>

namespace AlertRecords {

namespace {

using DialogKit::padCut;

QString blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

// Characters from..from+width-1 (from 1), as far as the text goes.
QString field(const QString& text, int from, int width)
{
    return text.mid(from - 1, width);
}

// A half of "hhmm": digits, blanks allowed at either end.
std::optional<int> timeHalf(const QString& half)
{
    const QString t = trimBlanks(half);
    if (t.isEmpty()) return std::nullopt;
    int value = 0;
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

const QString kIsoDate = QStringLiteral("yyyy-MM-dd");

} // namespace

QStringList listPieces(const QString& data)
{
    QStringList pieces;
    // The last piece may be shorter than a record; its missing fields then come out short or
    // empty.
    for (qsizetype at = 0; at < data.size(); at += ListRecordWidth)
        pieces << data.mid(at, ListRecordWidth);
    return pieces;
}

ListRecord listRecord(const QString& piece)
{
    return {field(piece, 1, 50), field(piece, 51, 10), field(piece, 61, 5),
            field(piece, 66, 1), field(piece, 67, 20), field(piece, 87, 3)};
}

// Only the exact text "VGA" gets the narrow gaps; anything else, empty text included, gets the
// wide ones.
Pads padsFor(const QString& screenRes)
{
    if (screenRes == QLatin1String("VGA")) return {1, 1, 1};
    return {6, 3, 2};
}

QString listLine(const ListRecord& r, const Pads& pads)
{
    // Short fields are filled so that the columns of every line stay where the headers are.
    return padCut(r.title, TitleWidth) + blanks(pads.title) + padCut(r.expiryDate, 10) + QLatin1Char(' ') +
           padCut(r.expiryTime, 5) + blanks(pads.expiry) + padCut(r.realName.left(PosterShown), PosterShown) +
           blanks(pads.poster) + padCut(r.publicFlag, 1) + blanks(9) + padCut(r.number, 3);
}

int posterPosition(const Pads& pads)
{
    // These positions count from 1 and mirror the layout in listLine, so a change there must be
    // made here too. With pads 6, 3 and 2 the poster starts at 76, the flag at 94 and the number
    // at 104.
    return 67 + pads.title + pads.expiry;
}

int publicFlagPosition(const Pads& pads)
{
    return 83 + pads.title + pads.expiry + pads.poster;
}

int numberPosition(const Pads& pads)
{
    return 93 + pads.title + pads.expiry + pads.poster;
}

QString linePoster(const QString& line, const Pads& pads)
{
    return field(line, posterPosition(pads), PosterShown);
}

QString linePublicFlag(const QString& line, const Pads& pads)
{
    return field(line, publicFlagPosition(pads), 1);
}

QString lineNumber(const QString& line, const Pads& pads)
{
    return trimBlanks(field(line, numberPosition(pads), 3));
}

Detail detailRecord(const QString& data)
{
    return {field(data, 1, 50),  field(data, 51, 16),   field(data, 67, 20), field(data, 87, 10),
            field(data, 97, 5),  field(data, 102, 10),  field(data, 112, 5), field(data, 117, 1),
            field(data, 118, 3), data.mid(DetailTextAt)};
}

// Reads an optional sign and the digits after it, stopping at the first other character: "12x"
// gives 12, and text without leading digits gives 0.
int16_t leadingNumber(const QString& text)
{
    const QString t = trimBlanks(text);
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    int value = 0;
    // The field is 3 characters wide: the value stays far inside 16 bits.
    for (; i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9') && value < 10000; ++i)
        value = value * 10 + (t[i].unicode() - '0');
    return static_cast<int16_t>(negative ? -value : value);
}

bool listAllowsChange(const QString& posterCell, const QString& publicFlag, const QString& realName,
                      bool isOperator)
{
    if (isOperator || publicFlag == QLatin1String("Y")) return true;
    // Only the cell is trimmed, because listLine fills it with blanks; case is ignored.
    return trimBlanks(posterCell).toUpper() == realName.toUpper();
}

bool viewerAllowsDelete(const QString& poster, bool isPublic, const QString& realName, bool isOperator)
{
    return poster == realName || isPublic || isOperator;
}

QString submitRecord(const QString& date, const QString& time, bool isPublic, const QString& title,
                     const QString& text, std::optional<int16_t> number)
{
    QString record = date + time + (isPublic ? QLatin1Char('Y') : QLatin1Char('N')) +
                     padCut(title, SubmitTitleWidth) + text;
    // The number goes after the free text, so a record that has one carries it at its very end.
    if (number) record += padCut(QString::number(*number), 3);
    return record;
}

std::optional<QString> checkedDate(const QString& typed, const QLocale& locale)
{
    const QString t = trimBlanks(typed);
    if (t.isEmpty()) return std::nullopt;
    // The ISO form is tried before the locale's own, so "2030-01-02" reads the same under every
    // locale.
    QDate d = QDate::fromString(t, kIsoDate);
    for (const QLocale::FormatType format :
         {QLocale::ShortFormat, QLocale::LongFormat, QLocale::NarrowFormat}) {
        if (d.isValid()) break;
        d = locale.toDate(t, format);
        // A two-digit year reads as 19xx; an expiry is this century's.
        if (d.isValid() && !locale.dateFormat(format).contains(QLatin1String("yyyy")) && d.year() < 2000)
            d = d.addYears(100);
    }
    if (!d.isValid()) return std::nullopt;
    return d.toString(kIsoDate);
}

std::optional<QString> checkedTime(const QString& typed)
{
    // The length is checked before any trimming, so a blank must hold the place of a missing
    // digit: " 930" gives "09:30", while "930" is refused.
    if (typed.size() != 4) return std::nullopt;
    const std::optional<int> hours = timeHalf(typed.left(2));
    const std::optional<int> minutes = timeHalf(typed.mid(2, 2));
    if (!hours || !minutes || *hours > 24 || *minutes > 59) return std::nullopt;
    return QStringLiteral("%1:%2")
        .arg(*hours, 2, 10, QLatin1Char('0'))
        .arg(*minutes, 2, 10, QLatin1Char('0'));
}

QString defaultTime(const QTime& now)
{
    // One hour ahead, without a colon, in the four-character form checkedTime expects. The hour
    // does not wrap: 23:15 gives "2415", which checkedTime accepts because it allows hour 24.
    return QStringLiteral("%1%2")
        .arg(now.hour() + 1, 2, 10, QLatin1Char('0'))
        .arg(now.minute(), 2, 10, QLatin1Char('0'));
}

} // namespace AlertRecords
