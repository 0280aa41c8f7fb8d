/*
 * Keeps the names in G.Buddy, the count in G.BuddyCount and the actions in client_.mnuBuddy in
 * agreement, so that entry i names slot i. Slots count from 1; entry 0 is the refresh command.
 * Adding fills the next slot, while removing drops the entries, closes the gap in the names and
 * makes the entries anew. Logged-on buddies come from the server, asked with GETBUDDIES, and an
 * entry starts a message by way of GETUSERS.
 */
#include "window/BuddyList.h"

#include "connection/DatagramFrame.h"
#include "platform/Blanks.h"
#include "platform/Step.h"
#include "settings/Globals.h"
#include "window/frmClient.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <algorithm>

namespace {

constexpr int kMaxBuddies = BuddyList::MaxBuddies;

// A menu caption shows an "&" as it is, never as a mnemonic.
QString literalCaption(const QString& name)
{
    // Qt draws "A && B" as "A & B"; a single "&" would vanish and underline the next character.
    return QString(name).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString givenCaption(const QString& menuText)
{
    // Undoes literalCaption pair by pair: the name "A&&B" is stored as "A&&&&B" and comes back as
    // "A&&B".
    return QString(menuText).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

// The form in which names are compared, so "bob" finds "BOB"; the slots keep the spelling given.
QString comparable(const QString& name)
{
    return trimBlanks(name).toUpper();
}

} // namespace

BuddyList::BuddyList(frmClient& client) : client_(client) {}

int BuddyList::buddyCount()
{
    // A count of 25 gives 20 and -1 gives 0, so loops up to it stay within the slots.
    return std::clamp<int>(G.BuddyCount, 0, kMaxBuddies);
}

BuddyList::~BuddyList() = default;

void BuddyList::Load_Buddy(int16_t whichBuddy, const QString& buddyName)
{
    if (whichBuddy < 1 || whichBuddy > kMaxBuddies) return;
    // A reference, so the action made below lands in the window's own array.
    QAction*& entry = client_.mnuBuddy[whichBuddy];
    if (!entry) {
        // Entries stand in the order of their numbers, whatever the order they are made in.
        QAction* before = nullptr;
        // With entries 2 and 5 present, making 3 stops at 5 and goes in before it. With no higher
        // entry, before stays null and insertAction appends.
        for (int j = whichBuddy + 1; j <= kMaxBuddies && !before; ++j)
            before = client_.mnuBuddy[j];
        entry = new QAction(client_.mnuBuddyList);
        entry->setObjectName(QStringLiteral("mnuBuddy%1").arg(whichBuddy));
        client_.mnuBuddyList->insertAction(before, entry);
        const int index = whichBuddy;
        frmClient* client = &client_;
        connect(entry, &QAction::triggered, client, [client, index] { client->mnuBuddy_Click(index); });
    }
    entry->setText(literalCaption(buddyName));
    // Applies to an entry that existed already too, so a caller that wants it usable must enable
    // it afterwards.
    entry->setEnabled(false);
}

void BuddyList::Add_Buddy(const QString& addBuddyName, bool add)
{
    // Not step by step: the first failure ends the whole call and the caller goes on.
    step([&] {
        if (add)
            addBuddy(addBuddyName);
        else
            removeBuddy(addBuddyName);
    });
}

void BuddyList::addBuddy(const QString& given)
{
    const QString name = trimBlanks(given);
    const QString wanted = name.toUpper();
    const int count = buddyCount();
    for (int i = 1; i <= count; ++i) {
        if (comparable(G.Buddy[i]) != wanted) continue;
        notice(name + QStringLiteral(" is already defined as a buddy"));
        return;
    }
    if (count + 1 > kMaxBuddies) {
        // Also brings a stored count above the maximum back to 20.
        G.BuddyCount = kMaxBuddies;
        notice(QStringLiteral("You have reached the maximum number of buddies."));
        return;
    }
    const int slot = count + 1;
    G.BuddyCount = static_cast<int16_t>(slot);
    G.Buddy[slot] = name;
    Load_Buddy(static_cast<int16_t>(slot), name);
    // Enabled before the server has said anything about the new buddy.
    setEntryEnabled(slot, true);
    // Entry 0 may still read "(no buddies defined)" and be disabled from the removal of the last
    // buddy.
    client_.mnuBuddy[0]->setText(QStringLiteral("Refresh Buddy List"));
    client_.mnuBuddy[0]->setEnabled(true);
    notice(name + QStringLiteral(" has been added to your buddy list"));
}

void BuddyList::removeBuddy(const QString& given)
{
    const QString name = trimBlanks(given);
    const QString wanted = name.toUpper();
    // Every entry goes, also one made past the count: entry i must name slot i afterwards.
    for (int i = 1; i <= kMaxBuddies; ++i) {
        QAction*& entry = client_.mnuBuddy[i];
        if (!entry) continue;
        client_.mnuBuddyList->removeAction(entry);
        // Deleted only once control is back in the event loop, so an action still delivering its
        // signal is not destroyed under it. The null makes Load_Buddy create a new one.
        entry->deleteLater();
        entry = nullptr;
    }
    QStringList kept;
    // Still counts by the old BuddyCount, which must not change before this loop ends. Removing
    // "bob" from Ann, Bob, Cy keeps Ann and Cy, and slot 3 is emptied below.
    for (int i = 1; i <= buddyCount(); ++i)
        if (comparable(G.Buddy[i]) != wanted) kept << G.Buddy[i];
    for (int i = 1; i <= kMaxBuddies; ++i)
        G.Buddy[i] = i <= kept.size() ? kept[i - 1] : QString();
    // From here buddyCount() gives the new count, which the loop below relies on.
    G.BuddyCount = static_cast<int16_t>(kept.size());
    // Disabled until the answer to the request below names the buddies who are logged on.
    for (int i = 1; i <= buddyCount(); ++i)
        Load_Buddy(static_cast<int16_t>(i), G.Buddy[i]);
    if (G.BuddyCount == 0) {
        client_.mnuBuddy[0]->setText(QStringLiteral("(no buddies defined)"));
        client_.mnuBuddy[0]->setEnabled(false);
    }
    client_.Send_UDP_Message(QStringLiteral("GETBUDDIES"), G.NickName, QStringLiteral(" "));
    notice(name + QStringLiteral(" has been removed from your buddy list"));
}

// Hands the text to the window's handler for server messages, as a MESSAGE of that length.
void BuddyList::notice(const QString& text)
{
    client_.Handle_Server_Message(QStringLiteral("MESSAGE"), static_cast<int16_t>(text.size()), text);
}

void BuddyList::mnuAddBuddy_Click()
{
    QString cell;
    step([&] {
        const QListWidgetItem* current = client_.lstUsers[client_.selectedTab()]->currentItem();
        if (current) cell = current->text();
    });
    bool add = false;
    // ChatTabs::lstUsers_MouseDown sets this data to "ADD" or "REMOVE" for the current user.
    step([&] { add = client_.mnuAddBuddy->data().toString() == QLatin1String("ADD"); });
    Add_Buddy(cell, add);
}

void BuddyList::mnuBuddy_Click(int index)
{
    if (index == 0) {
        step(
            [&] { client_.Send_UDP_Message(QStringLiteral("GETBUDDIES"), G.NickName, QStringLiteral(" ")); });
        return;
    }
    // Both are set before the request goes out, since its answer uses them.
    G.BroadcastPreselect = true;
    G.BroadcastPreselectName = DatagramFrame::nameCell(entryCaption(index));
    // The answer opens the message-to-users window with this buddy ticked.
    step([&] { client_.Send_UDP_Message(QStringLiteral("GETUSERS"), G.NickName, QStringLiteral(" ")); });
}

void BuddyList::setEntryEnabled(int index, bool enabled)
{
    if (index < 1 || index > kMaxBuddies || !client_.mnuBuddy[index]) return;
    client_.mnuBuddy[index]->setEnabled(enabled);
}

// Each caption travels with its entry number, because a skipped entry would make positions in the
// result differ from the numbers setEntryEnabled takes.
std::vector<ServerUserData::BuddyEntry> BuddyList::entries() const
{
    std::vector<ServerUserData::BuddyEntry> out;
    for (int i = 1; i <= buddyCount(); ++i)
        if (client_.mnuBuddy[i]) out.push_back({i, entryCaption(i)});
    return out;
}

QString BuddyList::entryCaption(int index) const
{
    if (index < 1 || index > kMaxBuddies || !client_.mnuBuddy[index]) return {};
    return givenCaption(client_.mnuBuddy[index]->text());
}
