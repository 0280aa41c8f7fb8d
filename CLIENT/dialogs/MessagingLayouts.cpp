/*
 * Converts between the messaging windows' lists and the fixed-width texts they exchange, working
 * only from its arguments and touching no widgets. Outgoing records are built from 16-character
 * name cells, with free text last because it has no length of its own. Incoming data is cut up by
 * position or by the "^" mark, and incomplete parts of the user report are dropped. The report's
 * lines and heading follow one column table, which keeps them aligned.
 */
#include "dialogs/MessagingLayouts.h"

#include "connection/DatagramFrame.h"
#include "platform/Blanks.h"
#include "platform/Clock.h"
#include "platform/WinColor.h"

namespace MessagingLayouts {
namespace {

constexpr int kCell = DatagramFrame::NameWidth;
constexpr int kBlockLengthWidth = 4;
constexpr int kBoardTimeWidth = 10;
constexpr int kReportHead = 2;
constexpr int kReportFields = 5;

// Report columns in the order shown, each with the field number it shows (1-based).
struct Column
{
    const char* heading;
    int width;
    int field;
};
// The widths add up to 77. The field numbers are the order of arrival, so the second column shows
// the fifth field.
constexpr Column kColumns[] = {
    {"Nickname", 17, 1}, {"Real Name", 22, 5}, {"Channel", 17, 4}, {"IP Address", 16, 2}, {"Version", 5, 3},
};

} // namespace

QStringList nameCells(const QString& listData)
{
    QStringList rows;
    // 40 characters give rows of 16, 16 and 8. Cells keep their blanks, and empty data gives no
    // rows.
    for (qsizetype at = 0; at < listData.size(); at += kCell)
        rows << listData.mid(at, kCell);
    return rows;
}

QString cellRun(const QStringList& targets)
{
    QString run;
    for (const QString& t : targets)
        run += DatagramFrame::nameCell(t);
    return run;
}

QString joinedNames(const QStringList& targets)
{
    QStringList names;
    for (const QString& t : targets)
        names << trimBlanks(DatagramFrame::nameCell(t));
    return names.join(QStringLiteral(", "));
}

QString targetsHeader(const QStringList& targets, const QString& open, const QString& close)
{
    QString joined = joinedNames(targets);
    // A single blank target also joins to nothing and reads as "Nobody".
    if (joined.isEmpty()) joined = QStringLiteral("Nobody");
    return open + joined + close;
}

QString broadChannelRecord(const QStringList& channels, const QString& text)
{
    const qint64 blockLength = qint64(channels.size()) * kCell;
    // Three channels give 48, written "0048". The remainder keeps the number four digits wide, so
    // 625 channels, 10000 characters, give "0000".
    return QStringLiteral("%1").arg(blockLength % 10000, kBlockLengthWidth, 10, QLatin1Char('0')) +
           cellRun(channels) + text;
}

// Collects characters up to each "^" and writes a line after every fifth field. After the two
// skipped characters, "Ann^a^b^c^d^" gives the columns Ann, d, c, a, b. Text after the last "^",
// or a user with fewer than five fields, is neither listed nor counted.
UserReport serverUserReport(const QString& data)
{
    UserReport report;
    QString fields[kReportFields];
    QString buffer;
    int field = 0;
    for (qsizetype i = kReportHead; i < data.size(); ++i) {
        if (data[i] != QLatin1Char('^')) {
            buffer += data[i];
            continue;
        }
        fields[field++] = buffer;
        buffer.clear();
        if (field < kReportFields) continue;
        field = 0;
        ++report.users;
        for (const Column& c : kColumns)
            report.lines += DatagramFrame::fitted(fields[c.field - 1], c.width);
        report.lines += QStringLiteral("\r\n");
    }
    return report;
}

QString userReportHeading()
{
    QString heading;
    // "Version" has 7 letters over a column of 5, so it is left unfitted; being last, it shifts no
    // other heading.
    for (const Column& c : kColumns)
        heading += c.field == 3 ? QString::fromLatin1(c.heading)
                                : DatagramFrame::fitted(QString::fromLatin1(c.heading), c.width);
    return heading;
}

QString userReportCaption(int users)
{
    if (users == 1) return QStringLiteral("There is only one user logged on to the server");
    return QStringLiteral("There are %1 users logged on to the server").arg(users);
}

QString stickyRespondData(const QString& sender, const QString& colour, const QString& response,
                          const QString& message)
{
    // The colour goes in as given; nothing here pads it to a width.
    return DatagramFrame::nameCell(sender) + colour + response +
           QStringLiteral("\r\n ==> Response to message: ") + message;
}

QString stickyIgnoreData(const QString& sender, const QString& colour, const QString& message)
{
    return DatagramFrame::nameCell(sender) + colour +
           QStringLiteral("YOUR MESSAGE HAS BEEN IGNORED.  Message was: ") + message;
}

QString boardData(const QDateTime& at, const QString& text)
{
    return DatagramFrame::fitted(Format_Time_12_Short(at), kBoardTimeWidth) + text;
}

// The first eight characters are taken off the text whether or not they read as a colour: "255
// Hi" gives the text "Hi".
PartnerLine partnerLine(const QString& messageData)
{
    const QString colourText = messageData.left(8);
    const QString t = colourText.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) ++i;
    // isDigit() accepts digits of other scripts, so the code limit keeps this to "0" to "9".
    const bool number = i < t.size() && t[i].isDigit() && t[i].unicode() < 0x80;
    return {number ? WinColor::fromText(colourText) : QColor(), messageData.mid(8)};
}

QString withCrLf(const QString& typed)
{
    QString wire = typed;
    // Existing CR LF pairs are reduced first; otherwise the second replacement would turn them
    // into CR CR LF.
    wire.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    wire.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return wire;
}

} // namespace MessagingLayouts
