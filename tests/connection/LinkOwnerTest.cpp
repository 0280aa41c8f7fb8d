// The server link with no window behind it: a recording owner and dispatch target stand in
// for the main window, so everything the link asks of its window is seen in order.

#include "connection/DatagramFrame.h"
#include "connection/DatagramHandlers.h"
#include "connection/LinkOwner.h"
#include "connection/ServerLink.h"
#include "platform/Timer.h"
#include "settings/Globals.h"
#include "support/ZtTest.h"

#include <QStringList>

namespace {

// Requests to the window go into one list in arrival order, so a test compares a whole sequence
// and catches an extra or misplaced call. unloading(), selectedTab() and the timer accessors add
// no entry, so they never show up in an expected list.
class RecordingOwner : public LinkOwner
{
public:
    bool unloading() const override { return unloadingNow; }
    void Wait(int16_t howLong) override { calls << QStringLiteral("wait %1").arg(howLong); }
    void Show_Status_Message(const QString& text, bool bold, int16_t interval) override
    {
        // The bool is written as 1 or 0, so a bold notice reads "status <text> 1 <interval>".
        calls << QStringLiteral("status %1 %2 %3").arg(text).arg(bold).arg(interval);
    }
    void setPanelText(int n, const QString& text) override { calls << QStringLiteral("panel %1 %2").arg(n).arg(text); }
    int selectedTab() const override { return tab; }
    void selectTab(int n) override
    {
        // The tab really changes, so a selectedTab() later in the same operation sees the new
        // selection.
        tab = n;
        calls << QStringLiteral("select %1").arg(n);
    }
    void Set_Mouse_Pointer(int16_t p) override { calls << QStringLiteral("pointer %1").arg(p); }
    bool bringOpenConnectDialogForward() override
    {
        // The answer is recorded together with the call: "forward 0" followed by "dialog" shows
        // that a new dialog was asked for only after none was found open.
        calls << QStringLiteral("forward %1").arg(dialogOpen);
        return dialogOpen;
    }
    void showConnectDialog() override
    {
        calls << QStringLiteral("dialog");
        // Stands in for the user's choice. The flag is written even when it is false, so a true
        // left over from before cannot pass for a confirmation.
        G.ConnectConfirmed = confirm;
    }
    void clearUserList(int n) override { calls << QStringLiteral("clear %1").arg(n); }
    void setTabCaption(int n, const QString& caption) override
    {
        calls << QStringLiteral("caption %1 %2").arg(n).arg(caption);
    }
    void Set_Disconnected_State() override { calls << QStringLiteral("disconnected"); }
    void hideSessionMarks() override { calls << QStringLiteral("marks"); }
    Timer& tmrUDP() override { return udp; }
    Timer& tmrPing() override { return ping; }
    Timer& tmrPongTimeout() override { return pong; }
    Timer& tmrPanel2() override { return panel2; }

    QStringList calls;
    int tab = 1;
    bool unloadingNow = false;
    bool dialogOpen = false;
    bool confirm = false;
    Timer udp{nullptr, 15000};
    Timer ping{nullptr, 60000};
    Timer pong{nullptr, 20000};
    Timer panel2{nullptr, 3000};
};

// Handlers whose arguments the tests compare record them; the others leave one word, enough to
// make a wrong dispatch visible as a differing list.
class RecordingTarget : public DatagramHandlers
{
public:
    void serverMessage(const QString& name, int16_t, const QString& data) override
    {
        // The name arrives padded to its cell, hence the trim. The two-string arg() fills both
        // places in one pass, so a "%1" inside the data stays as it came.
        calls << QStringLiteral("server %1 %2").arg(name.trimmed(), data);
    }
    void userList(int16_t, const QString& data, int tab) override
    {
        calls << QStringLiteral("users %1 %2").arg(tab).arg(data);
    }
    void chatLine(const QString& data, const QString& kind, int tab) override
    {
        // The entry puts the kind and the tab before the text, unlike the parameter order: "chat
        // WHISPER 4 psst".
        calls << QStringLiteral("chat %1 %2 %3").arg(kind).arg(tab).arg(data);
    }
    void stickyMessage(const QString&, const QString&, bool) override { calls << QStringLiteral("sticky"); }
    void broadcast(const QString&) override { calls << QStringLiteral("broad"); }
    void userRights(const QString&) override { calls << QStringLiteral("rights"); }
    void buildVersion(const QString&, const QString&) override { calls << QStringLiteral("build"); }
    void fileOffer(const QString&, const QString&) override { calls << QStringLiteral("file"); }

    QStringList calls;
};

class LinkOwnerTest : public ZtTest
{
protected:
    void SetUp() override
    {
        ZtTest::SetUp();
        // Set after the base SetUp, so nothing done there can override it. Three tabs make the
        // clearing sequences below run from 1 to 3.
        G.TabCount = 3;
        G.NickName = QStringLiteral("me");
    }

    RecordingOwner owner;
    RecordingTarget target;
    // Declared last on purpose: members are built in order and destroyed in reverse, so the owner
    // and target exist before the link is given them and outlive it.
    ServerLink link{owner, target};
};

} // namespace

TEST_F(LinkOwnerTest, DispatchGoesToTheGivenTargetAndAWhisperToTheOwnersTab)
{
    // A whisper frame names no tab, so the owner's selected tab decides, here 4. The refresh below
    // carries its own digit and goes to tab 3 whatever is selected.
    owner.tab = 4;
    link.Process_UDP_Message(DatagramFrame::buildText(QStringLiteral("WHISPER"), QStringLiteral("bob"),
                                                      QStringLiteral("psst")));
    link.Process_UDP_Message(DatagramFrame::buildText(QStringLiteral("REFRESH3"), QStringLiteral("srv"),
                                                      QStringLiteral("list")));
    EXPECT_EQ(target.calls, QStringList({QStringLiteral("chat WHISPER 4 psst"), QStringLiteral("users 3 list")}));

    const QString unknown = DatagramFrame::buildText(QStringLiteral("BOGUS"), QStringLiteral("x"), QStringLiteral("y"));
    link.Process_UDP_Message(unknown);
    // Comparing the owner's whole list also proves that the two known messages asked nothing of
    // the window. The notice holds the complete frame, padding included.
    EXPECT_EQ(owner.calls, QStringList({QStringLiteral("status UNKNOWN SERVER MESSAGE:%1 0 7500").arg(unknown)}));
    EXPECT_EQ(&link.mainWindowHandlers(), &target);
}

TEST_F(LinkOwnerTest, AnOpenConnectDialogIsOnlyBroughtForwardAndACancelledOneSendsNothing)
{
    owner.dialogOpen = true;
    // Starts as true so that both halves have something to show: the open dialog leaves it alone,
    // and the cancelled one must replace it with false.
    G.ConnectConfirmed = true;
    link.Show_Connect_Dialog();
    EXPECT_EQ(owner.calls, QStringList({QStringLiteral("forward 1")}));
    EXPECT_TRUE(G.ConnectConfirmed); // the open dialog's own confirm goes on

    owner.calls.clear();
    owner.dialogOpen = false;
    link.Show_Connect_Dialog();
    // Cancelled: no wait and no "INFO", which a closed socket would report on the status line.
    EXPECT_EQ(owner.calls, QStringList({QStringLiteral("forward 0"), QStringLiteral("dialog")}));
}

TEST_F(LinkOwnerTest, TimeOutAndDisconnectLeaveTheOwnerDisconnected)
{
    owner.udp.setEnabled(true);
    // Scripted before the handler runs, because the box opens inside that call.
    script().expectMsgBox(QStringLiteral("Connection to server timed out")).title(QStringLiteral("Connection Failed"));
    link.tmrUDP_Timer();
    EXPECT_FALSE(owner.udp.Enabled());
    // The lists are emptied before the disconnected state is set, and the pointer is put back
    // last.
    EXPECT_EQ(owner.calls, QStringList({QStringLiteral("status Connection to server timed out 1 5000"),
                                        QStringLiteral("clear 1"), QStringLiteral("clear 2"),
                                        QStringLiteral("clear 3"), QStringLiteral("disconnected"),
                                        QStringLiteral("pointer 0")}));

    owner.calls.clear();
    // Tab 3, the pong wait, operator rights and a locked tab are set up so that each reset below
    // is a real change.
    owner.tab = 3;
    owner.pong.setEnabled(true);
    G.IsOperator = true;
    G.TabLocked[2] = true;
    link.Disconnect_From_Server();
    EXPECT_FALSE(owner.pong.Enabled());
    EXPECT_FALSE(G.IsOperator);
    EXPECT_FALSE(G.TabLocked[2]);
    // The "LOGOFF" on the closed socket is reported first.
    ASSERT_FALSE(owner.calls.isEmpty());
    // This entry carries an error code and the frame, so only its start is checked. Taking it off
    // lets the rest be compared exactly; takeFirst() needs a non-empty list, hence the ASSERT
    // before it.
    EXPECT_TRUE(owner.calls.takeFirst().startsWith(QStringLiteral("status Error: ")));
    // Unlike the time-out, a disconnect also resets each caption right after clearing that tab's
    // list, hides the marks and returns to tab 1. The pointer is not touched.
    EXPECT_EQ(owner.calls,
              QStringList({QStringLiteral("clear 1"), QStringLiteral("caption 1 (none)"), QStringLiteral("clear 2"),
                           QStringLiteral("caption 2 (none)"), QStringLiteral("clear 3"),
                           QStringLiteral("caption 3 (none)"), QStringLiteral("disconnected"),
                           QStringLiteral("marks"), QStringLiteral("select 1")}));
}
