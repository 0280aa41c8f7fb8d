#pragma once
// The buddy list and its menu: adding and removing buddies, one Buddy List entry per
// buddy kept in step with its slot, and what the entries and the user menu's buddy
// command do. The server's buddy notices switch the entries through this object.

#include "connection/ServerUserData.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

class frmClient;

class BuddyList : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxBuddies = 20;

    explicit BuddyList(frmClient& client);
    ~BuddyList() override;

    // BuddyCount held to 0..20, for loops over the slots.
    static int buddyCount();

    // Entry whichBuddy (1 to 20) with the name as its caption, disabled; an entry that
    // exists already keeps its place and gets the new caption.
    void Load_Buddy(int16_t whichBuddy, const QString& buddyName);
    // Adds (add) or removes the buddy and prints the outcome; ends at its first failure.
    void Add_Buddy(const QString& addBuddyName, bool add);
    void mnuAddBuddy_Click();
    // Entry 0 asks for the logged-on buddies; entry i starts a message to its buddy.
    void mnuBuddy_Click(int index);

    // For the server's notices: a missing entry is passed over.
    void setEntryEnabled(int index, bool enabled);
    // Entries 1 to BuddyCount that exist, with their captions as given.
    std::vector<ServerUserData::BuddyEntry> entries() const;
    // The caption of entry index as given (an "&" is shown, not a mnemonic); empty when missing.
    QString entryCaption(int index) const;

private:
    void addBuddy(const QString& name);
    void removeBuddy(const QString& name);
    void notice(const QString& text);

    frmClient& client_;
};
