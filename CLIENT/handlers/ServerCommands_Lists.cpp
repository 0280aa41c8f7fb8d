// The datagrams with handlers of their own besides "SERVER": a tab's user list, a
// broadcast, the user's rights and the newest client build.

#include "handlers/ServerCommands.h"
#include "connection/ListRecords.h"
#include "platform/Step.h"
#include "platform/Blanks.h"
#include "connection/ServerLink.h"
#include "platform/Prompts.h"
#include "settings/Globals.h"
#include "settings/SmallHelpers.h"
#include "window/ChatTabs.h"
#include "window/frmClient.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStringList>

namespace {

constexpr int kLockButton = 24;

} // namespace

void ServerCommands::Refresh_User_List(int16_t length, const QString& data, int tab)
{
    if (tab < 1 || tab > Globals::kTabs) return;
    QListWidget* users = client_.lstUsers[tab];
    QListWidget* targets = client_.lstWhisper[tab];

    step([&] { users->clear(); });
    step([&] {
        for (const QString& cell : ListRecords::userCells(length, data))
            users->addItem(ChatTabs::newUserEntry(cell));
    });

    // The targets no longer listed go first, so that the notices of the ticks below name
    // only those still here.
    QStringList kept;
    for (int i = 0; i < targets->count(); ++i)
        kept << targets->item(i)->text();
    QStringList stay;
    for (const QString& t : kept) {
        if (!users->findItems(t, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty()) {
            stay << t;
            continue;
        }
        step([&] {
            const QList<QListWidgetItem*> held =
                targets->findItems(t, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (!held.isEmpty()) delete targets->takeItem(targets->row(held.first()));
        });
    }

    // The others are ticked again without being announced. Each tick runs the list's tick
    // handling, which may change the lists: nothing but texts is held across it.
    client_.RefreshingUsers = true;
    for (const QString& t : stay) {
        step([&] {
            // findItems keeps the list's order: the first equal entry is ticked.
            const QList<QListWidgetItem*> found =
                users->findItems(t, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (!found.isEmpty()) found.first()->setCheckState(Qt::Checked);
        });
    }
    client_.RefreshingUsers = false;

    step([&] {
        if (targets->count() > 0 || !G.AutoCheck) return;
        // The one Whisper box shows the selected tab: another tab only keeps the state for
        // its next switch, so its refresh does not untick the selected tab's box.
        if (tab == client_.selectedTab())
            client_.chkWhisper->setChecked(false);
        else
            G.TabWhisper[tab] = 0;
    });
}

void ServerCommands::Show_Broadcast(const QString& data)
{
    const QString sender = trimBlanks(client_.serverLink().DatagramName);
    step([&] {
        if (!G.PlayBroadcastSound) return;
        if (G.PlaySound == 0 || (G.PlaySound == 2 && client_.isMinimized()))
            Play_Sound_File(G.BroadcastSound, 1);
    });
    step([&] { client_.Restore_Main_Window(); });
    // Other datagrams are handled while the box is open.
    step([&] { MsgBox(data, Mb::OKOnly | Mb::Exclamation, QStringLiteral("Broadcast from ") + sender); });
}

void ServerCommands::Set_User_Rights(const QString& data)
{
    G.UserRights = data;
    const ListRecords::Rights rights = ListRecords::rightsOf(data);
    step([&] {
        const bool on = rights.broadcast;
        client_.chkBroadcast->setEnabled(on);
        client_.mnuBroadcastChannel->setEnabled(on);
        G.CanBroadcast = on;
    });
    step([&] {
        const bool on = rights.page;
        client_.mnuPage->setEnabled(on);
        client_.mnuPageUser->setEnabled(on);
    });
    step([&] {
        if (rights.doNotDisturb) {
            client_.mnuDnd->setEnabled(true);
            return;
        }
        client_.mnuDnd->setEnabled(false);
        client_.mnuDnd->setChecked(false);
        G.IsDoNotDisturb = false;
        // The indicator follows the state it shows.
        client_.lblDND->setVisible(false);
    });
    step([&] { G.CanStickyOnTop = rights.stickyOnTop; });
    step([&] {
        QAction* lock = client_.Toolbar1Button(kLockButton);
        if (!rights.lockTaken)
            lock->setEnabled(true);
        else if (!G.IsOperator && !G.IsAdministrator)
            lock->setEnabled(false);
    });
}

void ServerCommands::Check_Build_Version(const QString& name, const QString& data)
{
    client_.UpgradeURL = data;
    if (ListRecords::buildNumber(name) <= App_Revision) return;
    step([&] { client_.cmdUpgrade->setVisible(true); });
    if (client_.UpgradeNoticeShown) return;
    client_.UpgradeNoticeShown = true;
    step([&] {
        MsgBox(
            QStringLiteral("A new version of the Trevik Chat Client is available for download.  Click the "
                           "UPGRADE NOW! button on your chat window to upgrade.  You can always update at a "
                           "later time if you so desire."),
            Mb::OKOnly | Mb::Exclamation, QStringLiteral("New Version Available"));
    });
}
