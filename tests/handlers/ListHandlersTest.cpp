// The user-list, broadcast, rights and build datagrams, sent by a server peer and
// dispatched by the window's own receiving.

#include "connection/DatagramFrame.h"
#include "connection/ListRecords.h"
#include "connection/ServerLink.h"
#include "platform/Prompts.h"
#include "window/PeerConnectedWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

namespace {

// Drives real datagrams through the window's receiving code and compares the widgets and the
// shared settings in G with the expected result. Tests on the fixture send through receive, or
// through receiveWithBox when a message box has to come on the way, and read the lists back as
// text by tab number. Window and G keep their state between the frames of a test, so those frames
// must stay in order. The last two tests need no window: they call the ListRecords parsers
// directly with lengths and texts at the edges.
QByteArray cells(const QList<QByteArray>& names)
{
    QByteArray out;
    for (const QByteArray& n : names)
        out += DatagramFrame::nameCell(n);
    return out;
}

class ListHandlersTest : public PeerConnectedWindowTest
{
protected:
    QStringList users(int tab) const
    {
        QStringList out;
        for (int i = 0; i < main->lstUsers[tab]->count(); ++i)
            out << main->lstUsers[tab]->item(i)->text();
        return out;
    }
    QStringList ticked(int tab) const
    {
        QStringList out;
        for (int i = 0; i < main->lstUsers[tab]->count(); ++i)
            if (main->lstUsers[tab]->item(i)->checkState() == Qt::Checked)
                out << main->lstUsers[tab]->item(i)->text();
        return out;
    }
    QStringList targets(int tab) const
    {
        QStringList out;
        for (int i = 0; i < main->lstWhisper[tab]->count(); ++i)
            out << main->lstWhisper[tab]->item(i)->text();
        return out;
    }
    // Sends a frame and runs events until the window has taken it apart.
    void receive(const QByteArray& type, const QByteArray& name, const QByteArray& data)
    {
        ASSERT_TRUE(peer.sendFrame(type, name, data));
        // Type and data are both compared, because frames sent one after another often share a
        // type and differ in their data alone.
        ASSERT_TRUE(Pump::waitFor([&] {
            return w().serverLink().DatagramType == QString::fromLatin1(type) &&
                   w().serverLink().DatagramData == QString::fromLatin1(data);
        }));
        // Wiping the type keeps a later call with the same type and data from passing at once on
        // what this frame left behind.
        w().serverLink().DatagramType.clear();
    }
    // Sends a frame and runs events until the scripted box has come.
    void receiveWithBox(const QByteArray& type, const QByteArray& name, const QByteArray& data)
    {
        ASSERT_TRUE(peer.sendFrame(type, name, data));
        ASSERT_TRUE(Pump::waitFor([&] { return !script().pendingExpectations(); }));
        // The expectation is used up when the box appears, so one more round of events lets the
        // code after the box run before the caller checks its effects.
        Pump::events();
    }
    // List entries keep the padding of their cell, so expected names must be padded the same way;
    // a bare "alice" would not match.
    QString cell(const char* name) const { return DatagramFrame::nameCell(QString::fromLatin1(name)); }
};

} // namespace

TEST_F(ListHandlersTest, RefreshFillsItsTabsListWithTheNameCells)
{
    // Without a digit the list lands on tab 1 here, while REFRESH3 fills tab 3. Checking both
    // afterwards shows that one tab's list leaves the other's alone.
    receive("REFRESH", "", cells({"me"}));
    receive("REFRESH3", "", cells({"alice", "bob", "carol"}));
    EXPECT_EQ(users(3), (QStringList{cell("alice"), cell("bob"), cell("carol")}));
    EXPECT_EQ(users(1), QStringList{cell("me")});
    EXPECT_EQ(ticked(3), QStringList());

    // A short last piece stands as it is; data shorter than its length gives empty entries.
    receive("REFRESH3", "", cells({"dave"}) + "eve");
    EXPECT_EQ(users(3), (QStringList{cell("dave"), QStringLiteral("eve")}));
    // The frame is put together by hand: the first 28 bytes of a header, then a length field
    // claiming 40 bytes although one 16-byte cell follows. Cells start at 0, 16 and 32, all below
    // 40, so "fred" is followed by two empty entries.
    ASSERT_TRUE(peer.send(DatagramFrame::build("REFRESH2", "", "").left(28) + "0040" + cells({"fred"})));
    ASSERT_TRUE(Pump::waitFor([&] { return main->lstUsers[2]->count() > 0; }));
    EXPECT_EQ(users(2), (QStringList{cell("fred"), QString(), QString()}));

    // Empty data is a list of nobody, and it clears what the tab showed before.
    receive("REFRESH3", "", "");
    EXPECT_EQ(users(3), QStringList());
}

TEST_F(ListHandlersTest, RefreshTicksKeptTargetsSilentlyAndDropsThoseWhoLeft)
{
    G.AutoCheck = true;
    receive("REFRESH", "", cells({"bob", "carol"}));
    // A tick set on the list itself asks the server with QUERYWSP and, with AutoCheck on, ends
    // with the Whisper box ticked. Both requests are accounted for here, so the silence checked
    // after the next refresh concerns that refresh alone.
    main->lstUsers[1]->item(0)->setCheckState(Qt::Checked);
    main->lstUsers[1]->item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(sent("QUERYWSP", cell("bob")));
    EXPECT_TRUE(sent("QUERYWSP", cell("carol")));
    EXPECT_TRUE(main->chkWhisper->isChecked());

    // Alice takes row 0, where bob was ticked, and must come out unticked: ticks follow the name
    // and not the row. Carol is still a target, so her tick returns without a new QUERYWSP.
    receive("REFRESH", "", cells({"alice", "carol"}));
    EXPECT_EQ(ticked(1), QStringList{cell("carol")});
    EXPECT_EQ(targets(1), QStringList{cell("carol")});
    EXPECT_EQ(main->lblMessage->text(), QStringLiteral("Send private messages to carol"));
    EXPECT_TRUE(main->chkWhisper->isChecked());
    EXPECT_TRUE(peer.expectNothingYet());

    // The last target leaving unticks the Whisper box of the selected tab.
    receive("REFRESH", "", cells({"alice"}));
    EXPECT_EQ(targets(1), QStringList());
    EXPECT_FALSE(main->chkWhisper->isChecked());
    EXPECT_EQ(G.TabWhisper[1], 0);
}

TEST_F(ListHandlersTest, AnotherTabsRefreshLeavesTheSelectedTabsWhisperBox)
{
    G.AutoCheck = true;
    main->chkWhisper->setChecked(true);
    // The target is put straight into tab 4's list with its flag, while tab 1 stays selected. The
    // refresh must clear both for tab 4 and leave the Whisper box, which shows the selected tab,
    // as it is.
    main->lstWhisper[4]->addItem(cell("gone"));
    G.TabWhisper[4] = 1;
    receive("REFRESH4", "", cells({"alice"}));
    EXPECT_EQ(targets(4), QStringList());
    EXPECT_EQ(G.TabWhisper[4], 0);
    EXPECT_TRUE(main->chkWhisper->isChecked());
    EXPECT_EQ(G.TabWhisper[1], 1);
}

TEST_F(ListHandlersTest, StatusAppliesTheFiveRights)
{
    struct Case
    {
        const char* rights;
        bool operatorMode;
        // The first four follow the letters in order. The last is whether toolbar button 24 stays
        // enabled, and it runs against the fifth letter: "Y" disables it, unless the user is an
        // operator.
        bool broadcast, page, dnd, sticky, lockButton;
    };
    const Case cases[] = {
        {"YYYYY", false, true, true, true, true, false},
        {"YYYYN", false, true, true, true, true, true},
        {"YYYYY", true, true, true, true, true, true}, // an operator keeps the button
        {"NNNNN", false, false, false, false, false, true},
        {"yY", false, false, true, false, false, true}, // only "Y" grants; missing positions do not
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rights);
        G.IsOperator = c.operatorMode;
        // Do-not-disturb, its label and the button start switched on for each row, so a refusal
        // has to switch them off. Otherwise a row could pass on what the row before it left.
        G.IsDoNotDisturb = true;
        main->lblDND->setVisible(true);
        main->Toolbar1Button(24)->setEnabled(true);
        receive("STATUS", "", c.rights);
        EXPECT_EQ(G.UserRights, QString::fromLatin1(c.rights));
        EXPECT_EQ(main->chkBroadcast->isEnabled(), c.broadcast);
        EXPECT_EQ(main->mnuBroadcastChannel->isEnabled(), c.broadcast);
        EXPECT_EQ(G.CanBroadcast, c.broadcast);
        EXPECT_EQ(main->mnuPage->isEnabled(), c.page);
        EXPECT_EQ(main->mnuPageUser->isEnabled(), c.page);
        EXPECT_EQ(main->mnuDnd->isEnabled(), c.dnd);
        EXPECT_EQ(G.IsDoNotDisturb, c.dnd);
        EXPECT_EQ(main->lblDND->isVisibleTo(main), c.dnd);
        EXPECT_EQ(G.CanStickyOnTop, c.sticky);
        EXPECT_EQ(main->Toolbar1Button(24)->isEnabled(), c.lockButton);
    }
}

TEST_F(ListHandlersTest, BroadcastPlaysItsSoundAndShowsTheSender)
{
    G.PlayBroadcastSound = true;
    G.BroadcastSound = QStringLiteral("broad.wav");
    // With 0 sounds play; the 1 set further down mutes them, which the unchanged count of one
    // played sound confirms.
    G.PlaySound = 0;
    script()
        .expectMsgBox(QStringLiteral("Server restarts at noon"))
        .title(QStringLiteral("Broadcast from alice"));
    receiveWithBox("BROAD", "alice", "Server restarts at noon");
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0].file, QStringLiteral("broad.wav"));
    EXPECT_EQ(sounds.played[0].flags, 1);
    EXPECT_EQ(script().last()->title, QStringLiteral("Broadcast from alice"));
    EXPECT_EQ(script().last()->style, Mb::OKOnly | Mb::Exclamation);

    G.PlaySound = 1;
    script().expectMsgBox(QStringLiteral("again"));
    receiveWithBox("BROAD", "alice", "again");
    EXPECT_EQ(sounds.played.size(), 1u);
}

TEST_F(ListHandlersTest, NewerBuildShowsTheUpgradeButtonAndTheNoticeOnce)
{
    // The build number travels in the name field and the address in the data. Build 324 is not
    // newer, so the button stays hidden, yet its address is stored.
    receive("BUILD", "324", "http://example.invalid/old");
    EXPECT_EQ(main->UpgradeURL, QStringLiteral("http://example.invalid/old"));
    EXPECT_FALSE(main->cmdUpgrade->isVisibleTo(main));

    script()
        .expectMsgBox(QStringLiteral("A new version of the Trevik Chat Client is available for download."))
        .title(QStringLiteral("New Version Available"));
    receiveWithBox("BUILD", "325", "http://example.invalid/new");
    EXPECT_TRUE(main->cmdUpgrade->isVisibleTo(main));
    EXPECT_EQ(main->UpgradeURL, QStringLiteral("http://example.invalid/new"));

    // Hiding the button makes its return observable. Twenty digits exceed 64 bits and must still
    // count as newer, and this time no box is scripted because the notice has already been shown.
    main->cmdUpgrade->setVisible(false);
    receive("BUILD", "99999999999999999999", "http://example.invalid/newer");
    EXPECT_TRUE(main->cmdUpgrade->isVisibleTo(main));
    receive("BUILD", "x", "http://example.invalid/none");
    EXPECT_EQ(main->UpgradeURL, QStringLiteral("http://example.invalid/none"));
}

TEST(ListRecordsTest, UserCellsFollowTheLengthFieldInsideTheData)
{
    // The text is 19 characters long: one full cell of 16 and a short one of 3.
    const QString two = QStringLiteral("alice           bob");
    struct Case
    {
        int16_t length;
        QStringList cells;
    } cases[] = {
        {0, {}},
        {-16, {}},
        {19, {QStringLiteral("alice           "), QStringLiteral("bob")}},
        // Past the data: empty cells, nothing read beyond it.
        {48, {QStringLiteral("alice           "), QStringLiteral("bob"), QString()}},
        {1, {QStringLiteral("alice           ")}},
        // A started cell takes its 16 characters even past the length.
        {17, {QStringLiteral("alice           "), QStringLiteral("bob")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListRecords::userCells(c.length, two), c.cells) << c.length;
    // Cells start at every multiple of 16 below 32767, the last at 2047 * 16 = 32752, which makes
    // 2048. The next step would be 32768, one more than 16 bits can hold, so the largest length
    // also checks that the loop ends.
    EXPECT_EQ(ListRecords::userCells(INT16_MAX, QString()).size(), 2048);
}

TEST(ListRecordsTest, RightsAndBuildNumbersReadOnlyWhatIsThere)
{
    // One letter grants the first right, and the four missing positions read as refused instead of
    // being read past the end.
    const ListRecords::Rights none = ListRecords::rightsOf(QStringLiteral("Y"));
    EXPECT_TRUE(none.broadcast);
    EXPECT_FALSE(none.page || none.doNotDisturb || none.stickyOnTop || none.lockTaken);
    EXPECT_TRUE(ListRecords::rightsOf(QStringLiteral("NNNNY")).lockTaken);
    EXPECT_FALSE(ListRecords::rightsOf(QStringLiteral("yyyyy")).broadcast);

    // Leading blanks and a sign are accepted and digits count up to the first other character, so
    // "3 25" gives 3. No digits give 0, and a number too large for 64 bits gives 2 to the power of
    // 40, still newer than an ordinary build.
    const std::pair<const char*, qint64> builds[] = {
        {"325", 325},       {"  325 ", 325},     {"-12", -12},          {"+7x", 7}, {"x", 0}, {"", 0},
        {"3 25", 3},        {"99999999999999999999", qint64(1) << 40}, {"-", 0},
    };
    for (const auto& [text, value] : builds)
        EXPECT_EQ(ListRecords::buildNumber(QString::fromLatin1(text)), value) << text;
}
