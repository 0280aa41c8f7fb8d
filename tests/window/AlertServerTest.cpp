// Alerts end to end at ztchat-server: posting through the editor, the notice to every user,
// the list, editing and deleting, and the server's rights, log-in notice and expiry.

#include "dialogs/frmAlertList.h"
#include "dialogs/frmAlertShow.h"
#include "dialogs/frmCreateAlert.h"
#include "platform/Screen.h"
#include "platform/WinColor.h"
#include "window/ServerConnectedWindow.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A fixed-width cell: blanks fill it on the right, and the final true cuts longer text, so
// whatever follows keeps its offset. pad("Fire drill", 60) adds 50 blanks to 10 letters.
QString pad(const QString& s, int width)
{
    return s.leftJustified(width, QLatin1Char(' '), true);
}

// Thirty days ahead, so that the alerts do not expire while the tests run. The format gives
// exactly ten characters, which the record offsets below count on.
const QString kFuture = QDate::currentDate().addDays(30).toString(QStringLiteral("yyyy-MM-dd"));

class AlertServerTest : public ServerConnectedWindowTest
{
protected:
    void SetUp() override
    {
        Screen::setSystemFontHeightForTest(13);
        ServerConnectedWindowTest::SetUp();
    }
    void TearDown() override
    {
        Screen::setSystemFontHeightForTest(-1);
        ServerConnectedWindowTest::TearDown();
    }

    // Selects and deletes what the box holds, then types with key events, so the box's own input
    // handling sees each character as it would from a user.
    static void retype(QLineEdit* box, const QString& text)
    {
        box->selectAll();
        box->del();
        QTest::keyClicks(box, text);
    }
    static void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    // Posts an alert as the window's user through the editor.
    void postThroughEditor(const QString& title, const QString& text)
    {
        w().mnuCreateAlert_Click();
        frmCreateAlert* e = Forms::find<frmCreateAlert>();
        // A fatal assertion leaves only this helper, not the test that called it; the test runs on
        // and fails at its own checks.
        ASSERT_NE(e, nullptr);
        retype(e->txtAlertTitle, title);
        retype(e->txtDate, kFuture);
        // Typed as four digits without a colon; the record that is sent carries 09:30.
        retype(e->txtTime, "0930");
        QTest::keyClicks(e->txtAlertText, text);
        click(e->cmdSubmit);
    }
    // Unloads a list that is still open, so that the wait below can only find a new one. The
    // reference belongs to that window: the next call unloads it, so take a fresh reference each
    // time.
    frmAlertList& showList()
    {
        Forms::unload<frmAlertList>();
        Pump::events();
        w().mnuShowAlerts_Click();
        EXPECT_TRUE(Pump::waitFor([] { return Forms::find<frmAlertList>() != nullptr; }, 5000));
        return *Forms::find<frmAlertList>();
    }
    // An item view takes its mouse events on the viewport, and visualItemRect gives coordinates
    // there, so the click goes to the viewport and not to the list widget itself.
    static void clickLine(frmAlertList& list, int row)
    {
        QTest::mouseClick(list.lstAlerts->viewport(), Qt::LeftButton, {},
                          list.lstAlerts->visualItemRect(list.lstAlerts->item(row)).center());
    }
    // A peer's request and the server's answer to it.
    static std::optional<PeerUser::Frame> ask(PeerUser& peer, const QByteArray& type, const QByteArray& data,
                                              const QByteArray& answer)
    {
        // The answer comes back as an optional, so a caller that reads its data must assert it
        // first. A refusal is asked for in the same way, with MESSAGE as the awaited type.
        peer.send(type, data);
        return peer.waitFor("SERVER", answer);
    }
};

TEST_F(AlertServerTest, PostListEditAndDeleteThroughTheWindows)
{
    PeerUser bob("Bob", "Bob Builder");
    ASSERT_TRUE(login(bob));

    postThroughEditor("Fire drill", "");
    const QString record = kFuture + "09:30N" + pad("Fire drill", 60);
    // 10 for the date, 5 for the time, 1 for the flag and 60 for the title make 76, the 0076 of
    // the length field in the server's output below.
    ASSERT_EQ(record.size(), 76);
    EXPECT_TRUE(server->waitForOutput("CREATEALERT |me              |0076|" + record))
        << server->output().toStdString();
    // Every user hears of it, the poster too.
    EXPECT_TRUE(bob.waitFor("SERVER", "ALERT"));
    // The notice reaches the window through the event loop, so its flag is awaited before the
    // label is looked at.
    ASSERT_TRUE(Pump::waitFor([&] { return w().alertExists; }, 5000));
    EXPECT_TRUE(w().lblAlert->isVisibleTo(&w()));
    // The low byte is red and the next one green: 0x000000FF is red here, and 0x0000FFFF further
    // down is yellow.
    EXPECT_EQ(w().lblAlert->palette().color(QPalette::Window), WinColor::toQColor(0x000000FF));

    // Show Alerts: yellow, and the line at its "VGA" positions.
    frmAlertList& list = showList();
    EXPECT_EQ(w().lblAlert->palette().color(QPalette::Window), WinColor::toQColor(0x0000FFFF));
    ASSERT_EQ(list.lstAlerts->count(), 1);
    const QString line = list.lstAlerts->item(0)->text();
    // The line is built of cells with one blank between them: title at 0 to 49, expiry at 51 to
    // 66, poster at 68 to 83, the flag at 85. The alert's number is looked for from 95 on.
    EXPECT_EQ(line.left(50), pad("Fire drill", 50));
    EXPECT_EQ(line.mid(51, 16), kFuture + " 09:30");
    EXPECT_EQ(line.mid(68, 16), pad("Me Myself", 16));
    EXPECT_EQ(line.mid(85, 1), "N");
    EXPECT_EQ(line.mid(95).trimmed(), "1");

    // Edit: the editor in edit mode; Submit updates alert 1.
    clickLine(list, 0);
    ASSERT_TRUE(list.cmdEdit->isEnabled());
    click(list.cmdEdit);
    ASSERT_TRUE(Pump::waitFor([] { return Forms::find<frmCreateAlert>() != nullptr; }, 5000));
    frmCreateAlert& e = *Forms::find<frmCreateAlert>();
    EXPECT_TRUE(e.editing());
    EXPECT_EQ(e.txtAlertTitle->text(), "Fire drill");
    EXPECT_EQ(e.txtDate->text(), kFuture);
    EXPECT_EQ(e.txtTime->text(), "0930");
    QTest::keyClicks(e.txtAlertText, "Leave by the stairs");
    click(e.cmdSubmit);
    // The update is the 76-character record, the 19 characters of the text and the alert's number
    // in a cell of 3: 76 + 19 + 3 = 98.
    EXPECT_TRUE(
        server->waitForOutput("UPDALERT    |me              |0098|" + record + "Leave by the stairs1  "));

    // The viewer shows the change; its Delete asks, closes both windows and asks for the list again.
    frmAlertList& again = showList();
    clickLine(again, 0);
    click(again.cmdShow);
    ASSERT_TRUE(Pump::waitFor([] { return Forms::find<frmAlertShow>() != nullptr; }, 5000));
    frmAlertShow& v = *Forms::find<frmAlertShow>();
    // Only the start is compared, since the moment of posting that follows differs from run to
    // run.
    EXPECT_TRUE(v.windowTitle().startsWith("Alert posted by me (Me Myself) at "));
    EXPECT_EQ(v.txtAlert->toPlainText(), "Leave by the stairs");
    ASSERT_TRUE(v.cmdDelete->isVisibleTo(&v));
    // The answer has to be scripted before the click, because the prompt comes up while the click
    // is being handled.
    script().expectMsgBox("Delete alert, are you sure?   ", Mb::Yes).title("Delete Alert");
    click(v.cmdDelete);
    EXPECT_TRUE(server->waitForOutput("DELALERT    |me              |0001|1"));
    EXPECT_TRUE(bob.waitFor("SERVER", "ALERTOFF"));
    // The only alert is gone, so ALERTOFF clears the flag and hides the label. The viewer must be
    // closed by then, as the next checks do not wait for it.
    ASSERT_TRUE(Pump::waitFor([&] { return !w().alertExists; }, 5000));
    EXPECT_FALSE(w().lblAlert->isVisibleTo(&w()));
    EXPECT_FALSE(Forms::isLoaded<frmAlertShow>());
    // The fresh list, now empty.
    ASSERT_TRUE(Pump::waitFor([] { return Forms::find<frmAlertList>() != nullptr; }, 5000));
    EXPECT_EQ(Forms::find<frmAlertList>()->lstAlerts->count(), 0);
}

// Speaks to the server with bare frames, so the record layouts and the rights are checked without
// the windows. Bob's private alert becomes number 1 and his public one number 2, and the later
// requests use these numbers.
TEST_F(AlertServerTest, ServerKeepsRecordsAndRights)
{
    PeerUser bob("Bob", "Bob Builder");
    ASSERT_TRUE(login(bob));
    PeerUser cat("Cat", "Cat Person");
    ASSERT_TRUE(login(cat));

    const QByteArray privateAlert = (kFuture + "24:00N" + pad("Bob's own", 60) + "private text").toLatin1();
    bob.send("CREATEALERT", privateAlert);
    ASSERT_TRUE(cat.waitFor("SERVER", "ALERT"));
    const QByteArray publicAlert = (kFuture + "12:00Y" + pad("Anyone's", 60) + "").toLatin1();
    bob.send("CREATEALERT", publicAlert);
    ASSERT_TRUE(cat.waitFor("SERVER", "ALERT"));

    const auto list = ask(cat, "LISTALERTS", "", "ALERTLIST");
    ASSERT_TRUE(list);
    // One list record is 89 bytes: title 50, date 10, time 5, flag 1, the poster's real name 20
    // and the number 3. Two alerts make 178.
    ASSERT_EQ(list->data.size(), 2 * 89);
    EXPECT_EQ(list->data.left(89), pad("Bob's own", 50).toLatin1() + kFuture.toLatin1() + "24:00N" +
                                       pad("Bob Builder", 20).toLatin1() + "  1");

    const auto shown = ask(cat, "SHOWALERT", "1", "SHOWALERT");
    ASSERT_TRUE(shown);
    // The shown alert starts with title 50, nickname 16 and real name 20, together 86, so the
    // expiry begins at offset 86.
    EXPECT_EQ(shown->data.left(86), pad("Bob's own", 50).toLatin1() + pad("Bob", 16).toLatin1() +
                                        pad("Bob Builder", 20).toLatin1());
    EXPECT_EQ(shown->data.mid(86, 15), kFuture.toLatin1() + "24:00");
    // Offsets 101 to 115 are passed over unchecked; the flag stands at 116, the number at 117 to
    // 119, and the text runs from 120 to the end.
    EXPECT_EQ(shown->data.mid(116, 4), QByteArray("N  1"));
    EXPECT_EQ(shown->data.mid(120), QByteArray("private text"));

    // Cat may neither edit nor delete Bob's private alert, but may delete the public one.
    EXPECT_TRUE(ask(cat, "EDITALERT", "1", "MESSAGE"));
    EXPECT_TRUE(ask(cat, "DELALERT", "1", "MESSAGE"));
    // The trailing cell names alert 1 as the one to change. The title "Taken" must not get into
    // the list, which the last check on it confirms by finding "Bob's own" still there.
    cat.send("UPDALERT", (kFuture + "12:00Y" + pad("Taken", 60) + "1  ").toLatin1());
    EXPECT_TRUE(cat.waitFor("SERVER", "MESSAGE"));
    EXPECT_TRUE(cat.nothingBeforeMarker());
    cat.send("DELALERT", "2");
    // The deletion is granted without an answer: a refusal would bring MESSAGE, and no ALERTOFF is
    // due while alert 1 remains. The shorter list below is what shows that it worked.
    EXPECT_TRUE(cat.nothingBeforeMarker());
    const auto left = ask(cat, "LISTALERTS", "", "ALERTLIST");
    ASSERT_TRUE(left);
    EXPECT_EQ(left->data.size(), 89);
    EXPECT_TRUE(left->data.startsWith("Bob's own"));

    // One who logs in while an alert exists hears of it.
    PeerUser dan("Dan");
    ASSERT_TRUE(login(dan));
    EXPECT_TRUE(dan.waitFor("SERVER", "ALERT"));

    // An update to a past expiry drops the alert and tells everyone none is left.
    bob.send("UPDALERT", ("2000-01-0100:00N" + pad("Old", 60) + "1  ").toLatin1());
    EXPECT_TRUE(cat.waitFor("SERVER", "ALERTOFF"));
    const auto none = ask(cat, "LISTALERTS", "", "ALERTLIST");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->data.isEmpty());

    // A malformed record is refused.
    bob.clear();
    // This record stops after the flag, at 16 characters, and gets no answer at all. The next one
    // has the full 76 characters with an impossible date, and that one is answered with MESSAGE.
    bob.send("CREATEALERT", "2024-13-4025:00N");
    EXPECT_TRUE(bob.nothingBeforeMarker());
    bob.send("CREATEALERT", (QString("2099-99-9912:00N") + pad("Bad date", 60)).toLatin1());
    EXPECT_TRUE(bob.waitFor("SERVER", "MESSAGE"));
}

// Runs the server with the window's user "me" as an operator; the rest of the fixture stays the
// same.
class OperatorAlertServerTest : public AlertServerTest
{
protected:
    QStringList serverArguments() const override { return {"--operator", "me"}; }
};

TEST_F(OperatorAlertServerTest, AnOperatorDeletesAnyAlertFromTheList)
{
    PeerUser bob("Bob", "Bob Builder");
    ASSERT_TRUE(login(bob));
    // The server's grant at the log-in puts the window in operator mode.
    ASSERT_TRUE(Pump::waitFor([] { return G.IsOperator; }, 5000));
    // Private and posted by someone else, the very case in which Cat was refused above, so only
    // the operator's right can let this deletion through.
    bob.send("CREATEALERT", (kFuture + "08:00N" + pad("Bob's", 60)).toLatin1());
    ASSERT_TRUE(Pump::waitFor([&] { return w().alertExists; }, 5000));

    frmAlertList& list = showList();
    ASSERT_EQ(list.lstAlerts->count(), 1);
    clickLine(list, 0);
    ASSERT_TRUE(list.cmdDelete->isEnabled());
    script().expectMsgBox("Delete alert, are you sure?   ", Mb::Yes).title("Delete Alert");
    click(list.cmdDelete);
    EXPECT_TRUE(bob.waitFor("SERVER", "ALERTOFF"));
    // The same list window is read again, so this Delete has to empty the list in place, where the
    // viewer's Delete led to a new one.
    EXPECT_EQ(list.lstAlerts->count(), 0);
}

} // namespace
