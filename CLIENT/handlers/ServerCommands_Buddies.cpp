// The server's user notices: a page from another user, a reply line in a fixed-pitch
// font, and the buddies' log-ons and log-offs with the list of those logged on.

#include "handlers/ServerCommands.h"
#include "connection/ServerUserData.h"
#include "platform/Blanks.h"
#include "platform/Prompts.h"
#include "platform/RichTextBox.h"
#include "platform/Step.h"
#include "settings/Globals.h"
#include "settings/SmallHelpers.h"
#include "window/BuddyList.h"
#include "window/frmClient.h"

#include <QFontDatabase>
#include <QTextCharFormat>

void ServerCommands::playBySoundMode(const QString& file)
{
    if (G.PlaySound == 0 || (G.PlaySound == 2 && client_.isMinimized())) Play_Sound_File(file, 1);
}

void ServerCommands::printNotice(const QString& notice)
{
    client_.Handle_Server_Message(QStringLiteral("MESSAGE"), static_cast<int16_t>(notice.size()), notice);
}

void ServerCommands::On_PAGE(int16_t, const QString& messageData)
{
    const ServerUserData::PageCells page = ServerUserData::pageCells(messageData);
    step([&] {
        if (G.PlayPageSound) playBySoundMode(G.PageSound);
    });
    step([&] { client_.Restore_Main_Window(); });
    // Other datagrams are handled while the box is open. It blocks the main window alone: a private
    // chat the user accepts meanwhile takes the keyboard.
    step([&] {
        MsgBoxOver(&client_, page.text, Mb::OKOnly | Mb::Information, QStringLiteral("Page from ") + page.sender);
    });
}

void ServerCommands::On_RESPONSE(int16_t, const QString& messageData)
{
    const int tab = client_.selectedTab();
    step([&] {
        RichTextBox* pane = client_.txtMessages[tab];
        const QString ownFont = pane->font().family();
        QTextCharFormat format;
        format.setFontFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
        format.setFontFixedPitch(true);
        format.setFontWeight(QFont::Normal);
        format.setFontItalic(false);
        format.setFontUnderline(false);
        format.setForeground(QColor(Qt::black));
        appendLine(pane, messageData, format);
        // The caret is left at the end: it would otherwise carry the fixed-pitch font on.
        pane->setSelFontName(ownFont);
    });
    step([&] {
        if (client_.RecordHistory) client_.Add_To_History(messageData);
    });
}

void ServerCommands::On_SIGNON(int16_t, const QString& messageData)
{
    const ServerUserData::SignOnCells who = ServerUserData::signOnCells(messageData);
    const QString name = who.name.toUpper();
    for (int i = 1; i <= BuddyList::buddyCount(); ++i) {
        if (trimBlanks(G.Buddy[i]).toUpper() != name) continue;
        step([&] { client_.buddyList().setEntryEnabled(i, true); });
        // Come into the user's own channel: the user list shows it.
        if (who.channel.toUpper() == trimBlanks(G.CurrentChannel).toUpper()) continue;
        const QString notice = QStringLiteral("Buddy list member ") + G.Buddy[i] +
                               QStringLiteral(" has logged on in channel ") + who.channel;
        step([&] {
            if (!G.PlayBuddySignonSound) return;
            G.ServerSoundArmed = false;
            playBySoundMode(G.BuddySignonSound);
        });
        step([&] { printNotice(notice); });
    }
}

void ServerCommands::On_SIGNOFF(int16_t, const QString& messageData)
{
    const QString name = ServerUserData::signOffName(messageData).toUpper();
    for (int i = 1; i <= BuddyList::buddyCount(); ++i) {
        if (trimBlanks(G.Buddy[i]).toUpper() != name) continue;
        step([&] { client_.buddyList().setEntryEnabled(i, false); });
        step([&] {
            if (!G.PlayBuddySignoffSound) return;
            G.ServerSoundArmed = false;
            playBySoundMode(G.BuddySignoffSound);
        });
        step([&] {
            printNotice(QStringLiteral("Buddy list member ") + G.Buddy[i] +
                        QStringLiteral(" has logged off"));
        });
    }
}

void ServerCommands::On_BUDDYLIST(int16_t, const QString& messageData)
{
    const ServerUserData::BuddyListMatch match =
        ServerUserData::matchBuddyList(messageData, client_.buddyList().entries());
    for (const int entry : match.enabled)
        step([&] { client_.buddyList().setEntryEnabled(entry, true); });
    if (match.quiet || match.found.isEmpty()) return;
    step([&] { printNotice(ServerUserData::buddyListNotice(match.found)); });
}
