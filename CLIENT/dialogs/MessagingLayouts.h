#pragma once
// The data layouts of the messaging windows, as pure functions: the name cells of a user or
// channel list, the channel broadcast record, the all-users report, the sticky answers and the
// message-board entry.

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace MessagingLayouts {

// The rows of a run of 16-character name cells, in the order sent; a short last cell is a row.
QStringList nameCells(const QString& listData);

// Each target blank-filled or cut to 16 characters, joined.
QString cellRun(const QStringList& targets);

// The targets' names, each cut to 16 and trimmed, joined by ", "; empty when none.
QString joinedNames(const QStringList& targets);

// The targets' trimmed names between the two marks: "(To Ann, Bob) "; none gives "(To Nobody) ".
QString targetsHeader(const QStringList& targets, const QString& open, const QString& close);

// "BROADCHANNEL": the length of the channel block (its last four digits), the block, the text.
QString broadChannelRecord(const QStringList& channels, const QString& text);

// The all-users report: one line of 77 characters and CR LF per complete user.
struct UserReport
{
    QString lines;
    int users = 0;
};
UserReport serverUserReport(const QString& rUserListData);
QString userReportHeading();
QString userReportCaption(int users);

// The whispers that answer a sticky message; message is the received text without its colour.
QString stickyRespondData(const QString& sender, const QString& colour, const QString& response,
                          const QString& message);
QString stickyIgnoreData(const QString& sender, const QString& colour, const QString& message);

// The message-board entry: the time "hh:mm am/pm" blank-filled to 10, then the text whole.
QString boardData(const QDateTime& at, const QString& text);

// A private chat line: its first eight characters are the partner's colour, read only when they
// start as a number (otherwise the colour is invalid and the pane keeps its own), then the text.
struct PartnerLine
{
    QColor colour;
    QString text;
};
PartnerLine partnerLine(const QString& messageData);

// Typed line breaks as the wire carries them: every line feed becomes CR LF.
QString withCrLf(const QString& typed);

} // namespace MessagingLayouts
