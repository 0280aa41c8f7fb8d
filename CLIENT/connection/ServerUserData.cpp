/*
 * Splits the text of user notices at a fixed cell width and turns a buddy list into entries to
 * enable and a sentence to show. Nothing is kept between calls, and data shorter than a cell
 * simply gives short or empty strings. The captions that matchBuddyList gathers are the list
 * buddyListNotice words.
 */
#include "connection/ServerUserData.h"

#include "connection/DatagramFrame.h"
#include "platform/Blanks.h"

namespace ServerUserData {

namespace {

constexpr int kCell = DatagramFrame::NameWidth;

} // namespace

PageCells pageCells(const QString& data)
{
    return {data.left(kCell), data.mid(kCell)};
}

SignOnCells signOnCells(const QString& data)
{
    return {trimBlanks(data.left(kCell)), trimBlanks(data.mid(kCell))};
}

QString signOffName(const QString& data)
{
    return trimBlanks(data.left(kCell));
}

BuddyListMatch matchBuddyList(const QString& data, const std::vector<BuddyEntry>& entries)
{
    BuddyListMatch match;
    const QString listed = data.toUpper();
    match.quiet = listed.startsWith(QLatin1Char('>'));
    for (const BuddyEntry& entry : entries) {
        // The bars on both sides make the whole caption match: "Ann" is not found in "|Annette|".
        const QString pattern = QLatin1Char('|') + entry.caption.toUpper() + QLatin1Char('|');
        bool found = false;
        // Every position counts, overlapping ones too: "|A|A|" lists A twice.
        for (qsizetype at = listed.indexOf(pattern); at >= 0; at = listed.indexOf(pattern, at + 1)) {
            found = true;
            // The cap holds back names only; an entry found past it is still enabled.
            if (match.found.size() < MaxFoundNames) match.found << entry.caption;
        }
        if (found) match.enabled.push_back(entry.index);
    }
    return match;
}

QString buddyListNotice(const QStringList& found)
{
    switch (found.size()) {
    case 0:
        return {};
    case 1:
        return QStringLiteral("Buddy ") + found[0] + QStringLiteral(" is logged on");
    case 2:
        return QStringLiteral("Buddies ") + found[0] + QStringLiteral(" and ") + found[1] +
               QStringLiteral(" are logged on");
    default:
        break;
    }
    QString notice = QStringLiteral("Buddies ");
    // Stops one short, leaving the last name for the "and".
    for (qsizetype i = 0; i + 1 < found.size(); ++i)
        notice += found[i] + QStringLiteral(", ");
    return notice + QStringLiteral("and ") + found.last() + QStringLiteral(" are logged on");
}

} // namespace ServerUserData
