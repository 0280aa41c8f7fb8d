#pragma once
// The data of the server's user notices taken apart: the page's sender and text, the
// user and channel of a log-on, the user of a log-off, and which buddies a buddy list
// names, with the notice that tells them. Pure functions on text; any text is accepted.

#include <QString>
#include <QStringList>
#include <vector>

namespace ServerUserData {

// "PAGE": the sender's name cell as sent (the first 16 characters, blanks kept), then the text.
struct PageCells
{
    QString sender;
    QString text;
};
PageCells pageCells(const QString& data);

// "SIGNON": the name cell and the channel after it, both trimmed of blanks.
struct SignOnCells
{
    QString name;
    QString channel;
};
SignOnCells signOnCells(const QString& data);

// "SIGNOFF": the name cell, trimmed; anything after it is not read.
QString signOffName(const QString& data);

// A buddy entry of the menu, by its number, with its caption as given.
struct BuddyEntry
{
    int index = 0;
    QString caption;
};

// At most this many names are kept for the notice, however often a buddy is listed.
inline constexpr int MaxFoundNames = 20;

struct BuddyListMatch
{
    bool quiet = false;       // ">" first: no notice
    std::vector<int> enabled; // the entries found, each once, in entry order
    QStringList found;        // their captions, once per listing, in finding order, at most 20
};

// "BUDDYLIST": each entry is found wherever "|", its caption, "|" begins in the data, without
// regard to case; an entry listed twice is found twice.
BuddyListMatch matchBuddyList(const QString& data, const std::vector<BuddyEntry>& entries);

// "Buddy A is logged on", "Buddies A and B are logged on", "Buddies A, B, and C are logged on";
// empty when no name was found.
QString buddyListNotice(const QStringList& found);

} // namespace ServerUserData
