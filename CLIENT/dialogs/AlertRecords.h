#pragma once
// The alert records the server and the client exchange: the list runs and their lines,
// one alert's detail record, the record the editor submits, and the editor's date and
// time checks. Plain functions, no widgets.

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTime>
#include <cstdint>
#include <optional>

namespace AlertRecords {

inline constexpr int ListRecordWidth = 89;
inline constexpr int DetailTextAt = 120; // from 0: the alert text follows the fixed fields
inline constexpr int TitleWidth = 50;
inline constexpr int SubmitTitleWidth = 60;
inline constexpr int PosterShown = 16;

// One entry of the "ALERTLIST" data; a field the piece does not reach is empty.
struct ListRecord
{
    QString title;      // 50
    QString expiryDate; // 10
    QString expiryTime; // 5
    QString publicFlag; // 1
    QString realName;   // 20
    QString number;     // 3
};

// The pieces of 89 characters, in order; a shorter piece at the end is a record too.
QStringList listPieces(const QString& data);
ListRecord listRecord(const QString& piece);

// The blanks between the list line's columns, chosen by the screen resolution.
struct Pads
{
    int title = 1;
    int expiry = 1;
    int poster = 1;
};
Pads padsFor(const QString& screenRes); // "VGA": 1, 1, 1; anything else 6, 3, 2

// The line of one record in the alert list.
QString listLine(const ListRecord& r, const Pads& pads);
// A list line's poster characters (16), public flag and alert number (trimmed), by the pads.
QString linePoster(const QString& line, const Pads& pads);
QString linePublicFlag(const QString& line, const Pads& pads);
QString lineNumber(const QString& line, const Pads& pads);
// Where they stand in the line, from 1.
int posterPosition(const Pads& pads);
int publicFlagPosition(const Pads& pads);
int numberPosition(const Pads& pads);

// The data of "SHOWALERT" and "EDITALERT": one alert, fields as sent.
struct Detail
{
    QString title;      // 1-50
    QString nick;       // 51-66
    QString realName;   // 67-86
    QString expiryDate; // 87-96
    QString expiryTime; // 97-101
    QString postedDate; // 102-111
    QString postedTime; // 112-116
    QString publicFlag; // 117
    QString number;     // 118-120
    QString text;       // from 121
};
Detail detailRecord(const QString& data);
// The leading decimal number of the record's number field; 0 when there is none.
int16_t leadingNumber(const QString& text);

// Edit and Delete in the list: operator mode, a public alert, or the 16 poster characters
// (trimmed) equal to the real name, both without regard to case.
bool listAllowsChange(const QString& posterCell, const QString& publicFlag, const QString& realName,
                      bool isOperator);
// Delete in the viewer: the whole poster name (trimmed) equal to the real name exactly.
bool viewerAllowsDelete(const QString& poster, bool isPublic, const QString& realName, bool isOperator);

// "CREATEALERT" data (no number) or "UPDALERT" data (the number after the text, 3 wide).
// date "yyyy-mm-dd" and time "hh:mm" as the checks below give them.
QString submitRecord(const QString& date, const QString& time, bool isPublic, const QString& title,
                     const QString& text, std::optional<int16_t> number = std::nullopt);

// The typed expiry date as "yyyy-mm-dd": that form first, then the locale's formats;
// nothing when neither reads it.
std::optional<QString> checkedDate(const QString& typed, const QLocale& locale);
// The typed "hhmm" as "hh:mm": exactly 4 characters, each half digits with blanks allowed
// at either end, hours 0 to 24 and minutes 0 to 59; nothing otherwise.
std::optional<QString> checkedTime(const QString& typed);
// A new alert's time box: the hour plus one (24 in the last hour) and the minute, "hhmm".
QString defaultTime(const QTime& now);

} // namespace AlertRecords
