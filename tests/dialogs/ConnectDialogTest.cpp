// The connect dialog driven through its boxes: every change writes its setting at once.

#include "dialogs/frmConnect.h"
#include "platform/Ansi.h"
#include "platform/LocalAddresses.h"
#include "settings/Globals.h"
#include "settings/SettingsFile.h"
#include "support/FreePorts.h"
#include "support/UdpPeer.h"
#include "window/MainWindowTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Drives the connect dialog with key strokes, clicks and direct box changes, then compares what
// the widgets show with what lands in the global settings `G`. A test puts its starting values
// into `G` and the address override first, because the dialog fills its boxes from them as it
// opens. `open()` then scripts the modal window and runs the test's action inside it, and checks
// made after `open()` see what outlives the dialog. The later tests also load the main window
// against a UDP peer, to follow a nickname through Client.INI into the next start's "CONNECT".
class ConnectDialogTest : public MainWindowTest
{
protected:
    // Pins the host name and a single address, so the address box and the message boxes do not
    // depend on the machine the tests run on. A test that needs another machine calls `setForTest`
    // again before `open()`.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        LocalAddresses::Info machine;
        machine.hostName = QStringLiteral("pc1");
        machine.addresses = {QStringLiteral("192.168.1.20")};
        LocalAddresses::setForTest(machine);
    }
    // The pinned machine is global state, so it is replaced with nullopt here, after the base
    // class has finished with its windows; left in place, it would carry over into whatever runs
    // next in the same process.
    void TearDown() override
    {
        MainWindowTest::TearDown();
        LocalAddresses::setForTest(std::nullopt);
    }

    // Opens the dialog modally as the Connect command does; `action` runs while it is shown.
    void open(const std::function<void(frmConnect&)>& action)
    {
        // Cleared first, so that a true value found afterwards can come only from this opening.
        G.ConnectConfirmed = false;
        // The expectation has to stand before `showModal()`, since the action runs while that call
        // is under way. The action need not close the dialog: tests pass an empty one and still
        // get control back from `open()`.
        script().expectModal(QStringLiteral("frmConnect"), [action](QWidget* w) {
            auto* dlg = qobject_cast<frmConnect*>(w);
            // An ASSERT in here leaves the lambda alone, not the test; the lines after `open()`
            // still run.
            ASSERT_NE(dlg, nullptr);
            // Focus belongs to the active window in Qt, so without this the `setFocus()` calls in
            // the actions would not move the keyboard focus.
            QApplication::setActiveWindow(dlg);
            action(*dlg);
        });
        Forms::get<frmConnect>().showModal();
        // Lets queued events run before the caller checks the settings or whether the form is
        // still loaded.
        Pump::events();
    }

    // The box passes through the empty state and then through each prefix of `text`, and the
    // dialog reacts to every one of these changes, not just to the final text. With an empty
    // `text` it simply empties the box.
    static void retype(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }
};

TEST_F(ConnectDialogTest, TypedNicknameGetsUnderscoresAndCapitalFirstLetter)
{
    open([](frmConnect& d) {
        // The two rules act in different places: the typed blank becomes "_" in the box itself,
        // while the capital appears only in the setting. So the box reads "my_nick" and
        // `G.NickName` reads "My_nick".
        QTest::keyClicks(d.txtNickName, QStringLiteral("my nick"));
        EXPECT_EQ(d.txtNickName->text(), QStringLiteral("my_nick"));
        EXPECT_EQ(G.NickName, QStringLiteral("My_nick"));
        EXPECT_EQ(G.NickNameBase, QStringLiteral("My_nick"));

        retype(d.txtNickName, QStringLiteral("anna@home"));
        EXPECT_EQ(G.NickName, QStringLiteral("Anna@home"));
        // The base is the part before the "@": "Anna@home" gives "Anna".
        EXPECT_EQ(G.NickNameBase, QStringLiteral("Anna"));

        // A name that starts with "@" keeps the earlier base.
        retype(d.txtNickName, QStringLiteral("@x"));
        EXPECT_EQ(G.NickName, QStringLiteral("@x"));
        EXPECT_EQ(G.NickNameBase, QStringLiteral("Anna"));

        // Fifteen characters at most.
        retype(d.txtNickName, QStringLiteral("abcdefghijklmnopq"));
        // Of the seventeen letters typed, the last two, "p" and "q", are dropped.
        EXPECT_EQ(d.txtNickName->text(), QStringLiteral("abcdefghijklmno"));

        // The capital is the code page's: a first letter whose capital the wire cannot carry stays.
        struct Case
        {
            char16_t typed;
            char16_t first;
        };
        // The first two letters have capitals in the code page, and U+0178 shows that the rule
        // reaches beyond Latin-1. The capitals of the other two, U+039C for the micro sign and
        // U+0191 for U+0192, are not in it, so these letters stay as typed and the name remains
        // sendable.
        for (const Case c : {Case{u'\u00e9', u'\u00c9'}, Case{u'\u00ff', u'\u0178'}, Case{u'\u00b5', u'\u00b5'},
                             Case{u'\u0192', u'\u0192'}}) {
            SCOPED_TRACE(int(c.typed));
            retype(d.txtNickName, QString());
            // The event carries the character as its text, because `keyClicks` cannot type U+0192,
            // which lies outside Latin-1.
            QTest::sendKeyEvent(QTest::Click, d.txtNickName, Qt::Key_unknown, QString(QChar(c.typed)), {});
            QTest::keyClicks(d.txtNickName, QStringLiteral("va"));
            EXPECT_EQ(G.NickName, QString(QChar(c.first)) + QStringLiteral("va"));
            EXPECT_TRUE(Ansi::representable(G.NickName));
            EXPECT_TRUE(d.cmdConnect->isEnabled());
        }
    });
}

TEST_F(ConnectDialogTest, OpeningRebuildsSettingsFromTheFilledBoxesAndCancelKeepsThem)
{
    G.NickName = QStringLiteral("bob");
    G.StartChannel = QStringLiteral("Lobby");
    G.StartChannelPswd = QStringLiteral(" pw ");
    G.RealName = QStringLiteral("A real name that is far too long");
    open([](frmConnect& d) {
        EXPECT_EQ(d.cmdConnect->text(), QStringLiteral("&Connect"));
        // The box holds twenty characters, and the twentieth here is the blank after "is".
        EXPECT_EQ(d.txtRealName->text(), QStringLiteral("A real name that is "));
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(G.ConnectConfirmed);
    EXPECT_EQ(G.NickName, QStringLiteral("Bob"));
    EXPECT_EQ(G.RealName, QStringLiteral("A real name that is ")); // written back cut
    EXPECT_EQ(G.StartChannel, QStringLiteral("Lobby           "));
    // The login string is the blank-padded channel name followed by the password without its outer
    // blanks; `StartChannelPswd` itself keeps them.
    EXPECT_EQ(G.StartChannelLogin, QStringLiteral("Lobby           pw"));
    EXPECT_EQ(G.StartChannelPswd, QStringLiteral(" pw "));
    EXPECT_FALSE(Forms::isLoaded<frmConnect>());
}

TEST_F(ConnectDialogTest, PortBoxesTakeDigitsOnlyAndStopAt32000)
{
    // With a nickname and a server in place, the state of Connect in this test depends on the two
    // port boxes alone.
    G.NickName = QStringLiteral("Bob");
    G.LastServer = QStringLiteral("127.0.0.1");
    open([](frmConnect& d) {
        EXPECT_TRUE(d.cmdConnect->isEnabled());
        QTest::keyClicks(d.txtLocalPort, QStringLiteral("x-")); // refused keys
        EXPECT_EQ(d.txtLocalPort->text(), QStringLiteral("3201"));

        retype(d.txtLocalPort, QStringLiteral("40000"));
        // The cap replaces the text as soon as the number passes the limit: 4000 still stands, and
        // the fifth digit turns 40000 into 32000.
        EXPECT_EQ(d.txtLocalPort->text(), QStringLiteral("32000"));
        EXPECT_EQ(G.LocalPort, 32000);

        d.txtLocalPort->setFocus();
        d.txtLocalPort->selectAll();
        QTest::keyClick(d.txtLocalPort, Qt::Key_Backspace);
        // An emptied local port is written as 0, unlike the server port below, which leaves its
        // setting alone. Connect goes off in both cases.
        EXPECT_EQ(G.LocalPort, 0);
        EXPECT_FALSE(d.cmdConnect->isEnabled());
        QTest::keyClicks(d.txtLocalPort, QStringLiteral("3300"));
        EXPECT_EQ(G.LocalPort, 3300);
        EXPECT_TRUE(d.cmdConnect->isEnabled());

        // An empty server port keeps the setting it had.
        d.txtServerPort->setFocus();
        d.txtServerPort->selectAll();
        QTest::keyClick(d.txtServerPort, Qt::Key_Backspace);
        EXPECT_EQ(G.ServerPort, 3200);
        EXPECT_FALSE(d.cmdConnect->isEnabled());
        QTest::keyClicks(d.txtServerPort, QStringLiteral("99999"));
        EXPECT_EQ(d.txtServerPort->text(), QStringLiteral("32000"));
        EXPECT_EQ(G.ServerPort, 32000);
    });
}

TEST_F(ConnectDialogTest, ServerListIsSortedWithTheEmptySlotFirst)
{
    G.NickName = QStringLiteral("Bob");
    // The addresses are stored out of order on purpose, and `ServerIPCount` tells how many slots
    // are filled. The last server must be found again by its text, since sorting changes the rows.
    G.ServerIP[0] = QStringLiteral("10.0.0.3");
    G.ServerIP[1] = QStringLiteral("10.0.0.1");
    G.ServerIP[2] = QStringLiteral("10.0.0.2");
    G.ServerIPCount = 3;
    G.LastServer = QStringLiteral("10.0.0.2");
    open([](frmConnect& d) {
        QStringList rows;
        for (int i = 0; i < d.cboServerIp->count(); ++i)
            rows << d.cboServerIp->itemText(i);
        EXPECT_EQ(rows, QStringList({"", "10.0.0.1", "10.0.0.2", "10.0.0.3"}));
        EXPECT_EQ(d.cboServerIp->currentText(), QStringLiteral("10.0.0.2"));
        EXPECT_TRUE(d.cmdConnect->isEnabled());

        d.cboServerIp->setCurrentIndex(0); // picking the empty row
        EXPECT_EQ(G.LastServer, QString());
        EXPECT_FALSE(d.cmdConnect->isEnabled());

        // Text typed into the edit part need not match a row of the list: it becomes `LastServer`
        // as it stands.
        d.cboServerIp->lineEdit()->setFocus();
        QTest::keyClicks(d.cboServerIp->lineEdit(), QStringLiteral("chat.example"));
        EXPECT_EQ(G.LastServer, QStringLiteral("chat.example"));
        EXPECT_TRUE(d.cmdConnect->isEnabled());
    });
}

TEST_F(ConnectDialogTest, LocalAddressesHostNameAndMultiHoming)
{
    LocalAddresses::Info two;
    two.hostName = QStringLiteral("pc1");
    two.addresses = {QStringLiteral("10.1.1.5"), QStringLiteral("192.168.1.20")};
    LocalAddresses::setForTest(two);
    open([](frmConnect& d) {
        ASSERT_EQ(d.cboIps->count(), 2);
        EXPECT_EQ(d.cboIps->itemText(0), QStringLiteral("10.1.1.5"));
        EXPECT_EQ(d.cboIps->currentText(), QStringLiteral("10.1.1.5"));
        d.cboIps->setCurrentIndex(1);
        EXPECT_EQ(G.LocalIP, QStringLiteral("192.168.1.20"));
    });
    // Host name, address and multi-homing are plain settings, so they can be checked after the
    // dialog has gone.
    EXPECT_EQ(G.LocalHost, QStringLiteral("pc1"));
    EXPECT_TRUE(G.MultiHomed);

    // Every opening starts again from the first address; one address leaves MultiHomed set.
    LocalAddresses::Info one;
    one.hostName = QStringLiteral("pc2");
    one.addresses = {QStringLiteral("10.9.9.9")};
    LocalAddresses::setForTest(one);
    open([](frmConnect& d) { EXPECT_EQ(d.cboIps->count(), 1); });
    EXPECT_EQ(G.LocalIP, QStringLiteral("10.9.9.9"));
    EXPECT_EQ(G.LocalHost, QStringLiteral("pc2"));
    EXPECT_TRUE(G.MultiHomed);
}

TEST_F(ConnectDialogTest, NameServiceFailuresAreReportedAndTheDialogOpens)
{
    G.LocalHost = QStringLiteral("before");
    LocalAddresses::Info broken;
    // The two failures are independent and each brings its own box: the failed host name the
    // first, the lookup error the second, with its number in the text. The dialog still opens,
    // with an empty address list, and the earlier `LocalHost` survives.
    broken.hostNameOk = false;
    broken.lookupError = 11001;
    LocalAddresses::setForTest(broken);
    script()
        .expectMsgBox(QStringLiteral("GetHostName failed.  It may be ok to continue   "))
        .title("Windows Socket Error");
    script().expectMsgBox(QStringLiteral("11001")).title("Zolvane Trevik Chat Client");
    open([](frmConnect& d) { EXPECT_EQ(d.cboIps->count(), 0); });
    EXPECT_EQ(G.LocalHost, QStringLiteral("before"));
    EXPECT_EQ(G.LocalIP, QString());
    const auto boxes = script().records(PromptKind::MsgBox);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].icon, 0);
}

TEST_F(ConnectDialogTest, EveryFourthOpeningInConnectModeAsksAboutTheLocalAddress)
{
    const QString hint =
        QStringLiteral("Having trouble connecting?  Check the dropdown box labeled 'LOCAL IP'.  If more than "
                       "one IP is listed, "
                       "try selecting each one until you are able to sucessfully connect to the server.\r\n");
    // Eight openings cover two full rounds: the hint comes at the fourth and the eighth, and the
    // counter is back at 0 after each. Checking the script in every turn ties a missing hint to
    // the opening that should have shown it.
    for (int opening = 1; opening <= 8; ++opening) {
        if (opening % 4 == 0) script().expectMsgBox(hint).title("Zolvane Trevik Chat Client");
        open([](frmConnect&) {});
        script().verifyAllUsed();
    }
    EXPECT_EQ(G.ConnectDialogCount, 0);
    ASSERT_EQ(script().records(PromptKind::MsgBox).size(), 2u);
    EXPECT_EQ(script().records(PromptKind::MsgBox)[0].text, hint);

    // Update mode does not count.
    G.ReconnectNeeded = false;
    // Four openings would be enough to bring up the hint in connect mode; none is scripted here.
    for (int opening = 1; opening <= 4; ++opening)
        open([](frmConnect&) {});
    EXPECT_EQ(G.ConnectDialogCount, 0);
}

TEST_F(ConnectDialogTest, UpdateModeEditsOnlyThePersonalDetails)
{
    // This flag picks the mode: false gives "&Update" and locks the fields that matter for logging
    // in.
    G.ReconnectNeeded = false;
    G.NickName = QStringLiteral("Bob");
    G.StartChannelPswd = QStringLiteral("secret");
    G.LastServer = QStringLiteral("127.0.0.1");
    open([](frmConnect& d) {
        EXPECT_EQ(d.cmdConnect->text(), QStringLiteral("&Update"));
        // The list type is spelled out because the pointers are of different widget classes, from
        // which no common type would be deduced.
        for (QWidget* w :
             std::initializer_list<QWidget*>{d.txtLocalPort, d.cboServerIp, d.txtStartChannel,
                                             d.txtServerPort, d.cboIps, d.txtNickName, d.txtPassword})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        for (QWidget* w :
             std::initializer_list<QWidget*>{d.txtRealName, d.txtPhone1, d.txtPhone2, d.txtAddlInfo})
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_EQ(d.txtNickName->text(), QStringLiteral("Bob"));
        EXPECT_EQ(d.txtPassword->text(), QStringLiteral("secret"));
        EXPECT_EQ(d.txtPassword->echoMode(), QLineEdit::Password);
        EXPECT_EQ(d.txtPassword->displayText(), QStringLiteral("******"));

        d.txtRealName->setFocus();
        QTest::keyClicks(d.txtRealName, QStringLiteral("Robert"));
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    });
    // Cancel does not undo anything: the name was written to the setting while it was typed.
    // Cancel only leaves `ConnectConfirmed` false.
    EXPECT_EQ(G.RealName, QStringLiteral("Robert"));
    EXPECT_FALSE(G.ConnectConfirmed);
}

TEST_F(ConnectDialogTest, EnterPressesConnectOnlyWhileItIsEnabled)
{
    G.LastServer = QStringLiteral("127.0.0.1");
    open([](frmConnect& d) {
        d.txtNickName->setFocus();
        QTest::keyClick(d.txtNickName, Qt::Key_Return); // no nickname yet: nothing
        EXPECT_TRUE(d.isVisible());
        QTest::keyClicks(d.txtNickName, QStringLiteral("zed"));
        d.cboServerIp->lineEdit()->setFocus();
        // Enter in the edit part of the server box counts as Enter in the dialog and presses
        // Connect, now that a nickname is there.
        QTest::keyClick(d.cboServerIp->lineEdit(), Qt::Key_Return);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_TRUE(G.ConnectConfirmed);
    EXPECT_EQ(G.NickName, QStringLiteral("Zed"));
}

// Enter on a focused button that is not the default presses that button: on Cancel it cancels,
// and Connect, the default, does nothing.
TEST_F(ConnectDialogTest, EnterOnTheFocusedCancelCancelsAndDoesNotConnect)
{
    G.NickName = QStringLiteral("Bob");
    G.LastServer = QStringLiteral("127.0.0.1");
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Return, Qt::KeyboardModifiers()},
          std::pair{Qt::Key_Enter, Qt::KeyboardModifiers(Qt::KeypadModifier)}}) {
        SCOPED_TRACE(int(key));
        bool closed = false;
        // `key` and `modifiers` are structured bindings, which a lambda cannot capture by default
        // before C++20, hence the named copies.
        open([&, key = key, modifiers = modifiers](frmConnect& d) {
            // Connect has to be enabled for the test to mean anything, as a disabled button would
            // ignore Enter anyway.
            ASSERT_TRUE(d.cmdConnect->isEnabled());
            d.cmdCancel->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), d.cmdCancel);
            QTest::keyClick(d.cmdCancel, key, modifiers);
            // Noted inside the action, because the form is unloaded by the time `open()` returns.
            closed = !d.isVisible();
        });
        EXPECT_TRUE(closed);
        EXPECT_FALSE(G.ConnectConfirmed);
        EXPECT_FALSE(Forms::isLoaded<frmConnect>());
    }
}

// A nickname with a character the wire's code page has no byte for would log in with "?" in
// its place: it counts as no nickname, and the box's tooltip says why while it holds one.
TEST_F(ConnectDialogTest, ANicknameTheWireCannotCarryKeepsConnectDisabled)
{
    G.LastServer = QStringLiteral("127.0.0.1");
    open([](frmConnect& d) {
        struct Case
        {
            QString nick;
            bool sendable;
        };
        const Case cases[] = {
            {QStringLiteral("Ann"), true},
            {QString::fromUtf8("Zo\u00eb_\u20ac\u0160"), true}, // ë, € and Š have bytes of their own
            {QString::fromUtf8("\u0417\u043e\u044f"), false},   // Cyrillic
            {QString::fromUtf8("Ann\U0001F600"), false},           // an emoji
            {QString::fromUtf8("Ann\u2603"), false},
            {QString(), false},
        };
        // Raised before each use, so that every `setText` below is a real change; setting the same
        // text again would emit no change signal.
        int port = 3201;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.nick.toStdString());
            d.txtNickName->setText(c.nick);
            EXPECT_EQ(d.cmdConnect->isEnabled(), c.sendable);
            // Another field's change does not enable it either.
            d.txtServerPort->setText(QString::number(++port));
            EXPECT_EQ(d.cmdConnect->isEnabled(), c.sendable);
            // An empty box disables Connect too, but without a tooltip: the hint is for characters
            // that cannot be sent.
            EXPECT_EQ(d.txtNickName->toolTip().isEmpty(), c.sendable || c.nick.isEmpty());
        }
        // Typed, and mended by deleting the character.
        retype(d.txtNickName, QStringLiteral("Bo"));
        QTest::sendKeyEvent(QTest::Click, d.txtNickName, Qt::Key_unknown, QString(QChar(0x0431)), {});
        ASSERT_EQ(d.txtNickName->text(), QString::fromUtf8("Bo\u0431"));
        EXPECT_FALSE(d.cmdConnect->isEnabled());
        EXPECT_EQ(d.txtNickName->toolTip(),
                  "This nickname has characters that the server cannot receive.  Use letters, digits and "
                  "the characters of Western European languages.");
        QTest::keyClick(d.txtNickName, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        QTest::keyClick(d.txtNickName, Qt::Key_Backspace);
        EXPECT_TRUE(d.cmdConnect->isEnabled());
        EXPECT_TRUE(d.txtNickName->toolTip().isEmpty());
    });
}

// What the box holds while Connect is disabled never reaches the setting: cancelled, saved at
// exit and read at the next start, it would log in with "?" for each character the code page
// lacks. The setting keeps the last nickname that can be sent, and so do Client.INI and the
// "CONNECT" of the next start.
TEST_F(ConnectDialogTest, ACancelledUnsendableNicknameIsNeitherSavedNorSent)
{
    UdpPeer server;
    ASSERT_TRUE(server.bound());
    const QStringList ini = {QStringLiteral("NickName=bob"), QStringLiteral("LastServer=127.0.0.1"),
                             QStringLiteral("ServerPort=%1").arg(server.port()),
                             QStringLiteral("LocalPort=%1").arg(freeUdpPort(10)),
                             QStringLiteral("AutoConnect=True")};
    writeIni(ini);
    load();
    // AutoConnect makes loading send a "CONNECT". It is taken and the peer cleared, so that the
    // request read at the end belongs to the second start.
    ASSERT_TRUE(server.receiveFrame());
    server.clear();

    const QString typed = QString::fromUtf8("Иван");
    open([&](frmConnect& d) {
        d.txtNickName->setFocus();
        d.txtNickName->selectAll();
        for (const QChar c : typed)
            QTest::sendKeyEvent(QTest::Click, d.txtNickName, Qt::Key_unknown, QString(c), {});
        ASSERT_EQ(d.txtNickName->text(), typed);
        EXPECT_FALSE(d.cmdConnect->isEnabled());
        EXPECT_EQ(G.NickName, QStringLiteral("Bob"));
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(G.ConnectConfirmed);
    EXPECT_EQ(G.NickName, QStringLiteral("Bob"));
    EXPECT_EQ(G.NickNameBase, QStringLiteral("Bob"));

    ASSERT_TRUE(Save_Settings());
    EXPECT_EQ(iniValue(QStringLiteral("NickName")), QStringLiteral("Bob"));
    Forms::destroyAllForTest();
    Pump::events();
    server.clear();
    // Wipes the settings in memory between the two starts, so the name found after `load()` must
    // have come from Client.INI.
    Reset_Globals();
    load();
    EXPECT_EQ(G.NickName, QStringLiteral("Bob"));
    const auto request = server.receiveFrame();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->type, QByteArray("CONNECT"));
    EXPECT_EQ(request->name, QByteArray("Bob             "));
}

// Emptied with Ctrl+A and Backspace, the box holds no nickname either, and neither does what is
// typed into it while Connect is off: cancelled, with the window closed and the settings saved
// at exit, the next start would log in with no name, which the server takes for a duplicate; so
// would blanks pasted past the blank rule. The setting keeps the last name that can go out; a
// sendable one typed after the empty box replaces it, in the setting, the saved Client.INI and
// the next start's "CONNECT".
TEST_F(ConnectDialogTest, AnEmptiedNicknameBoxKeepsTheLastNameThatCanGoOut)
{
    struct Case
    {
        const char* what;
        QString typed; // after the emptied box
        // Expected in the setting, in Client.INI and in the next "CONNECT" alike.
        QString kept;
        bool pasted = false; // with Ctrl+V, past the rule that turns a typed blank into "_"
    };
    const Case cases[] = {
        {"emptied", QString(), QStringLiteral("Bob")},
        {"emptied, then a name the wire cannot carry", QString::fromUtf8("Иван"), QStringLiteral("Bob")},
        {"emptied, then a sendable name", QStringLiteral("zed"), QStringLiteral("Zed")},
        // The name field is blank-padded: blanks alone go out as no name.
        {"emptied, then blanks pasted", QStringLiteral("   "), QStringLiteral("Bob"), true},
    };
    // Each case plays two program runs, with its own peer and INI file, and ends by destroying the
    // forms and resetting the globals so that nothing reaches the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UdpPeer server;
        ASSERT_TRUE(server.bound());
        writeIni({QStringLiteral("NickName=bob"), QStringLiteral("LastServer=127.0.0.1"),
                  QStringLiteral("ServerPort=%1").arg(server.port()),
                  QStringLiteral("LocalPort=%1").arg(freeUdpPort(10)), QStringLiteral("AutoConnect=True"),
                  QStringLiteral("Autosave=True")});
        frmClient& w = load();
        ASSERT_TRUE(showActive(w));
        ASSERT_TRUE(server.receiveFrame());
        server.clear();

        // Scripted by hand instead of through `open()`, because here the main window's Connect
        // command opens the dialog.
        script().expectModal(QStringLiteral("frmConnect"), [&](QWidget* shown) {
            auto* d = qobject_cast<frmConnect*>(shown);
            ASSERT_NE(d, nullptr);
            QApplication::setActiveWindow(d);
            d->txtNickName->setFocus();
            QTest::keyClick(d->txtNickName, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(d->txtNickName, Qt::Key_Backspace);
            ASSERT_EQ(d->txtNickName->text(), QString());
            EXPECT_FALSE(d->cmdConnect->isEnabled());
            EXPECT_EQ(G.NickName, QStringLiteral("Bob"));
            if (c.pasted) {
                QGuiApplication::clipboard()->setText(c.typed);
                QTest::keyClick(d->txtNickName, Qt::Key_V, Qt::ControlModifier);
            } else {
                // One key event a character: QTest's own typing knows only Latin-1.
                for (const QChar ch : c.typed)
                    QTest::sendKeyEvent(QTest::Click, d->txtNickName, Qt::Key_unknown, QString(ch), {});
            }
            ASSERT_EQ(d->txtNickName->text(), c.typed);
            // `kept` differs from "Bob" only in the case with a sendable name, so the comparison
            // doubles as the expected state of Connect.
            EXPECT_EQ(d->cmdConnect->isEnabled(), c.kept != QStringLiteral("Bob"));
            if (c.pasted) {
                EXPECT_EQ(d->txtNickName->toolTip(), QString()) << "blanks are no name, not a foreign one";
            }
            QTest::mouseClick(d->cmdCancel, Qt::LeftButton);
        });
        w.mnuConnect->trigger();
        Pump::events();
        script().verifyAllUsed();
        EXPECT_FALSE(G.ConnectConfirmed);
        EXPECT_EQ(G.NickName, c.kept);
        EXPECT_EQ(G.NickNameBase, c.kept);
        EXPECT_TRUE(server.expectNothingYet()) << "the cancelled dialog sent something";

        // The exit saves the settings.
        w.close();
        ASSERT_FALSE(Forms::isLoaded<frmClient>());
        EXPECT_EQ(iniValue(QStringLiteral("NickName")), c.kept);

        Forms::destroyAllForTest();
        Pump::events();
        Reset_Globals();
        load();
        EXPECT_EQ(G.NickName, c.kept);
        const auto request = server.receiveFrame();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->type, QByteArray("CONNECT"));
        // The name field is sixteen characters wide: "Bob" is followed by 16 - 3 = 13 blanks.
        EXPECT_EQ(request->name, (c.kept + QString(16 - c.kept.size(), QLatin1Char(' '))).toLatin1());
        Forms::destroyAllForTest();
        Pump::events();
        Reset_Globals();
    }
}

TEST_F(ConnectDialogTest, OpeningStopsTheReplyTimeOutAndSelectsWholeTextOnFocus)
{
    writeIni({});
    frmClient& w = load();
    w.tmrUDP.setEnabled(true);
    G.RealName = QStringLiteral("Robert");
    open([](frmConnect& d) {
        // Focus goes elsewhere first, so that the next line brings a real focus change; a box that
        // already had the focus would get no event and select nothing.
        d.txtPhone1->setFocus();
        d.txtRealName->setFocus();
        EXPECT_EQ(d.txtRealName->selectedText(), QStringLiteral("Robert"));
    });
    EXPECT_FALSE(w.tmrUDP.Enabled());
}

} // namespace
