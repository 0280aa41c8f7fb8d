// The alert windows against a scripted server peer: the notices and the label, Show Alerts
// and Create Alert, the editor's checks, the list's lines, rights and buttons, and the viewer.

#include "dialogs/AlertRecords.h"
#include "dialogs/frmAlertList.h"
#include "dialogs/frmAlertShow.h"
#include "dialogs/frmConnect.h"
#include "dialogs/frmCreateAlert.h"
#include "platform/Clock.h"
#include "platform/Screen.h"
#include "platform/WinColor.h"
#include "support/PeerUser.h"
#include "window/PeerConnectedWindow.h"
#include "window/TrayIcon.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Fills or cuts to exactly width characters, so that the joined records below keep their fixed
// positions.
QString pad(const QString& s, int width)
{
    return s.leftJustified(width, QLatin1Char(' '), true);
}

// Builds one 89-character list record with a fixed expiry, as the tests vary only the other
// fields. The number may be given short: "5" becomes "5  ".
QString listRecord(const QString& title, const QString& flag, const QString& name, const QString& number)
{
    return pad(title, 50) + "2024-03-07" + "09:30" + flag + pad(name, 20) + pad(number, 3);
}

// Puts 120 characters of fixed fields in front of a text of any length. The default title and text
// have blanks at both ends so that a test can tell a window that trims them from one that shows
// them as they came.
QString detailRecord(const QString& nick, const QString& name, const QString& flag, const QString& number,
                     const QString& title = "  Spaced title  ", const QString& text = "  the text  ")
{
    return pad(title, 50) + pad(nick, 16) + pad(name, 20) + "2024-03-07" + "09:30" + "2024-03-01" + "12:05" +
           flag + pad(number, 3) + text;
}

QColor labelColour(const QLabel* l)
{
    return l->palette().color(QPalette::Window);
}

class AlertWindowsTest : public PeerConnectedWindowTest
{
protected:
    // A real name that is not blank lets Create Alert go straight to the editor; the test of the
    // name prompt blanks it first. The fixed font height keeps the list's column layout from
    // depending on the machine's screen.
    void SetUp() override
    {
        PeerConnectedWindowTest::SetUp();
        G.RealName = QStringLiteral("Ann Smith");
        Screen::setSystemFontHeightForTest(13);
    }
    // The font height, clock and tray settings live outside the fixture object, so they are put
    // back here; otherwise the next test would start with this one's values.
    void TearDown() override
    {
        Screen::setSystemFontHeightForTest(-1);
        Clock::setForTest(QDateTime());
        TrayIcon::setTrayAvailableForTest(std::nullopt);
        PeerConnectedWindowTest::TearDown();
    }

    // A "SERVER" datagram from the peer, handled once cond holds.
    void serverSends(const QByteArray& name, const QString& data, const std::function<bool()>& cond)
    {
        // cond must not hold yet when this is called, or the wait ends at once and proves nothing
        // about the datagram. Latin-1 gives one byte a character, so field positions are the same
        // in the text and in the frame.
        ASSERT_TRUE(peer.sendFrame("SERVER", name, data.toLatin1()));
        ASSERT_TRUE(Pump::waitFor(cond)) << name.constData();
    }
    frmAlertList& openList(const QString& data)
    {
        // An open list would satisfy the wait below before the answer was handled, and an answer
        // for an open list does not refill it. It is therefore unloaded first and the events run,
        // so the window found afterwards is a new one built from data.
        Forms::unload<frmAlertList>();
        Pump::events();
        serverSends("ALERTLIST", data, [] { return Forms::find<frmAlertList>() != nullptr; });
        frmAlertList& list = *Forms::find<frmAlertList>();
        EXPECT_TRUE(list.isVisible());
        return list;
    }
    void clickLine(frmAlertList& list, int row)
    {
        QListWidgetItem* item = list.lstAlerts->item(row);
        ASSERT_NE(item, nullptr);
        // The item's rectangle is in the viewport's coordinates, so the click has to go to the
        // viewport and not to the list widget around it.
        QTest::mouseClick(list.lstAlerts->viewport(), Qt::LeftButton, {},
                          list.lstAlerts->visualItemRect(item).center());
    }
    // Goes through the main window's menu handler, so it needs a real name that is not blank;
    // otherwise the name prompt comes first. The check is an EXPECT because an ASSERT cannot be
    // used in a function that returns a value.
    frmCreateAlert& openEditor()
    {
        w().mnuCreateAlert_Click();
        frmCreateAlert* editor = Forms::find<frmCreateAlert>();
        EXPECT_NE(editor, nullptr);
        return *editor;
    }
    // Typing by keys instead of setText lets the box's input limits and its edit signals take
    // part, as they do for a user. An empty text just leaves the box cleared.
    static void retype(QLineEdit* box, const QString& text)
    {
        box->selectAll();
        box->del();
        QTest::keyClicks(box, text);
    }
    static void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
};

// ---- The notices and the label ----

TEST_F(AlertWindowsTest, AlertNoticeByWindowStateAndSoundMode)
{
    TrayIcon::setTrayAvailableForTest(false);
    G.PlayAlertSound = true;
    G.AlertSound = QStringLiteral("alert.wav");
    w().show();
    Pump::events();
    struct Case
    {
        bool minimised;
        int16_t playSound;
        bool sound;
    };
    // Mode 0 plays in either window state, mode 1 in neither, and mode 2 only while the window is
    // minimised.
    const Case cases[] = {{false, 0, true}, {false, 1, false}, {false, 2, false},
                          {true, 0, true},  {true, 1, false},  {true, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "minimised " << c.minimised << " PlaySound " << c.playSound);
        w().setWindowState(c.minimised ? Qt::WindowMinimized : Qt::WindowNoState);
        Pump::events();
        ASSERT_EQ(w().isMinimized(), c.minimised);
        G.PlaySound = c.playSound;
        sounds.clear();
        // alertExists is false at this point in each round because the "ALERTOFF" further down
        // cleared it, so the wait really ends with the new alert.
        serverSends("ALERT", "", [&] { return w().alertExists; });
        EXPECT_TRUE(w().lblAlert->isVisibleTo(&w()));
        // These are Windows colour numbers, with red in the lowest byte: 0x000000FF is red, and
        // 0x0000FFFF, red plus green, is yellow.
        EXPECT_EQ(labelColour(w().lblAlert), WinColor::toQColor(0x000000FF));
        EXPECT_EQ(w().tmrIconFlash.Enabled(), c.minimised);
        ASSERT_EQ(sounds.played.size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sounds.played[0].file, "alert.wav");
            EXPECT_EQ(sounds.played[0].flags, 1);
        }
        serverSends("ALERTOFF", "", [&] { return !w().alertExists; });
        EXPECT_FALSE(w().lblAlert->isVisibleTo(&w()));
        // Stopped by hand so that the next minimised case cannot pass on a timer left running from
        // this one.
        w().tmrIconFlash.setEnabled(false);
    }
    // Without the sound switch nothing plays.
    w().setWindowState(Qt::WindowNoState);
    Pump::events();
    // PlaySound 0 is the mode that played in both window states above, so silence here can come
    // only from the switch.
    G.PlayAlertSound = false;
    G.PlaySound = 0;
    sounds.clear();
    serverSends("ALERT", "", [&] { return w().alertExists; });
    EXPECT_TRUE(sounds.played.empty());
}

TEST_F(AlertWindowsTest, ShowAlertsTurnsTheLabelYellowAndTheNextAlertRedAgain)
{
    w().show();
    Pump::events();
    // Hidden: the request still goes and the label stays hidden.
    w().mnuShowAlerts_Click();
    EXPECT_TRUE(sent("LISTALERTS", ""));
    EXPECT_FALSE(w().lblAlert->isVisibleTo(&w()));
    // The colour changes even while the label is hidden, so the alert that shows the label later
    // has to set it to red itself.
    EXPECT_EQ(labelColour(w().lblAlert), WinColor::toQColor(0x0000FFFF));

    serverSends("ALERT", "", [&] { return w().alertExists; });
    EXPECT_EQ(labelColour(w().lblAlert), WinColor::toQColor(0x000000FF));
    // A click on the label is Show Alerts.
    QTest::mouseClick(w().lblAlert, Qt::LeftButton);
    EXPECT_TRUE(sent("LISTALERTS", ""));
    EXPECT_EQ(labelColour(w().lblAlert), WinColor::toQColor(0x0000FFFF));
    // The wait is on the colour because the label was just seen to be yellow: the condition cannot
    // hold before the second alert is handled.
    serverSends("ALERT", "", [&] { return labelColour(w().lblAlert) == WinColor::toQColor(0x000000FF); });
}

// ---- Create Alert and the editor ----

TEST_F(AlertWindowsTest, CreateAlertWithoutRealNameAsksThroughTheConnectDialog)
{
    // A name of blanks counts as no name.
    G.RealName = QStringLiteral("   ");
    script()
        .expectMsgBox("In order to create an alert, you must enter your Real Name in the Connect window.  "
                      "Please enter your name in the space provided and click UPDATE.  ")
        .title("No Real Name");
    // The message box and the dialog both run inside the menu call below, so their answers have to
    // be queued before it. Cancel leaves the name blank, and then neither an editor opens nor a
    // frame goes out.
    script().expectModal("frmConnect",
                         [](QWidget* dlg) { static_cast<frmConnect*>(dlg)->cmdCancel_Click(); });
    w().mnuCreateAlert_Click();
    script().verifyAllUsed();
    const PromptRecord* box = &script().records().front();
    EXPECT_EQ(box->icon, Mb::Exclamation);
    EXPECT_FALSE(Forms::isLoaded<frmCreateAlert>());
    EXPECT_TRUE(nothingSentBeforeMarker(peer, w()));

    // A name typed in the connect dialog and updated: the details go and the editor opens.
    script().expectMsgBox("In order to create an alert").title("No Real Name");
    script().expectModal("frmConnect", [](QWidget* dlg) {
        auto* connect = static_cast<frmConnect*>(dlg);
        connect->txtRealName->setText(QStringLiteral("Ann Smith"));
        connect->cmdConnect_Click();
    });
    // A record left over from an earlier answer must not reach a new editor. The call has to empty
    // this text, and editing() must then be false.
    G.AlertData = QStringLiteral("stale");
    w().mnuCreateAlert_Click();
    script().verifyAllUsed();
    const auto info = peer.receiveFrame();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->type, QByteArray("INFO"));
    EXPECT_TRUE(info->data.startsWith("Ann Smith"));
    ASSERT_TRUE(Forms::isLoaded<frmCreateAlert>());
    EXPECT_TRUE(G.AlertData.isEmpty());
    EXPECT_FALSE(Forms::find<frmCreateAlert>()->editing());
}

TEST_F(AlertWindowsTest, EditorOpensWithTheClockAndSubmitSendsTheRecord)
{
    // At 23:20 the hour ahead crosses midnight. The editor shows 2420 and leaves the date at 7
    // March, so the two boxes still name one moment.
    Clock::setForTest(QDateTime(QDate(2024, 3, 7), QTime(23, 20)));
    frmCreateAlert& e = openEditor();
    EXPECT_EQ(e.windowTitle(), "Create/Edit Alert");
    EXPECT_EQ(e.txtDate->text(), "2024-03-07");
    EXPECT_EQ(e.txtTime->text(), "2420");
    EXPECT_FALSE(e.cmdSubmit->isEnabled());
    EXPECT_FALSE(e.chkPublic->isChecked());
    QTest::keyClicks(e.txtAlertTitle, "   ");
    EXPECT_FALSE(e.cmdSubmit->isEnabled()); // blanks only
    retype(e.txtAlertTitle, "Fire drill");
    EXPECT_TRUE(e.cmdSubmit->isEnabled());
    click(e.cmdSubmit);
    // Submitted unchanged: hour 24 passes, and with no text the record is 76 characters.
    const QString record = "2024-03-0724:20N" + pad("Fire drill", 60);
    EXPECT_TRUE(sent("CREATEALERT", record));
    EXPECT_EQ(record.size(), 76);
    // The events run before the check, so that a removal left to the event loop has taken place.
    Pump::events();
    EXPECT_FALSE(Forms::isLoaded<frmCreateAlert>());
}

TEST_F(AlertWindowsTest, EditorChecksRefuseOrSendAsATable)
{
    Clock::setForTest(QDateTime(QDate(2024, 3, 7), QTime(14, 37)));
    // With German as the default locale "07.03.24" reads as 7 March 2024 and is sent as
    // 2024-03-07, while the yyyy-mm-dd form must still pass.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case
    {
        const char* date;
        const char* time;
        const char* refusal; // box title, or nullptr when it is sent
        const char* sentDateTime;
    };
    const Case cases[] = {
        {"2024-03-07", "1537", nullptr, "2024-03-0715:37"},
        {"2024-03-07", "2459", nullptr, "2024-03-0724:59"},
        {"2024-03-07", "2460", "Invalid time", nullptr},
        {"2024-03-07", "2500", "Invalid time", nullptr},
        {"2024-03-07", "930", "Invalid time", nullptr},
        {"2024-03-07", "9:30", "Invalid time", nullptr},
        {"2024-03-07", " 930", nullptr, "2024-03-0709:30"},
        {"2024-03-07", "9 30", nullptr, "2024-03-0709:30"},
        {"2024-03-07", "-1-5", "Invalid time", nullptr},
        {"07.03.24", "1200", nullptr, "2024-03-0712:00"},
        {"2024-02-30", "1200", "Invalid date", nullptr},
        {"soon", "1200", "Invalid date", nullptr},
        {"", "1200", "Invalid date", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.date << "\" \"" << c.time << '"');
        // Each case gets a fresh editor, with the date and time defaults typed over. Both branches
        // must end with it closed: a submit that is sent closes it, a refused one leaves it open
        // for Cancel.
        frmCreateAlert& e = openEditor();
        retype(e.txtAlertTitle, "T");
        retype(e.txtDate, QString::fromLatin1(c.date));
        retype(e.txtTime, QString::fromLatin1(c.time));
        if (c.refusal) {
            const bool date = QByteArray(c.refusal) == "Invalid date";
            script()
                .expectMsgBox(
                    date ? "You have entered an invalid date in the EXPIRES ON field.  Please enter a "
                           "valid date in the format yyyy-mm-dd.   "
                         : "You have entered an invalid time in the EXPIRES AT field.  Please enter a "
                           "valid time in 24 hour military time format hhmm.  ")
                .title(QString::fromLatin1(c.refusal));
            click(e.cmdSubmit);
            script().verifyAllUsed();
            EXPECT_EQ(script().last()->icon, Mb::Exclamation);
            EXPECT_TRUE(Forms::isLoaded<frmCreateAlert>());
            QLineEdit* offending = date ? e.txtDate : e.txtTime;
            EXPECT_EQ(e.focusWidget(), offending);
            // The refusal selects the first 10 characters of a date or the first 4 of a time,
            // ready to be typed over. left() returns the whole text when it is shorter, so "soon"
            // is expected as all four characters and an empty date as no selection.
            EXPECT_EQ(offending->selectedText(), offending->text().left(date ? 10 : 4));
            EXPECT_TRUE(nothingSentBeforeMarker(peer, w()));
            e.cmdCancel_Click();
        } else {
            click(e.cmdSubmit);
            EXPECT_TRUE(sent("CREATEALERT", QString::fromLatin1(c.sentDateTime) + "N" + pad("T", 60)));
        }
        Pump::events();
        ASSERT_FALSE(Forms::isLoaded<frmCreateAlert>());
    }
    // The default locale belongs to the whole process, so it is set back for the tests that
    // follow.
    QLocale::setDefault(QLocale::c());
}

TEST_F(AlertWindowsTest, ABlankTitleIsRefusedAfterTheDateAndTime)
{
    frmCreateAlert& e = openEditor();
    retype(e.txtAlertTitle, "T");
    ASSERT_TRUE(e.cmdSubmit->isEnabled());
    // Erased by the keys, the title takes Submit away again: a click sends nothing.
    QTest::keyClick(e.txtAlertTitle, Qt::Key_Backspace);
    QTest::keyClicks(e.txtAlertTitle, "  ");
    EXPECT_FALSE(e.cmdSubmit->isEnabled());
    click(e.cmdSubmit);
    EXPECT_TRUE(script().records().empty());
    EXPECT_TRUE(nothingSentBeforeMarker(peer, w()));

    // Behind the button the submit refuses a blank title too, once the date and time passed.
    struct Case
    {
        const char* title;
        const char* date;
        const char* time;
        const char* box;
        const char* text;
        QLineEdit* focus;
    };
    // The checks run in the order date, time, title: with an empty title and the date "soon" only
    // the date's box appears. The last column points at boxes of the open editor, so the table can
    // be built only after openEditor.
    const Case cases[] = {
        {"", "2024-03-07", "1200", "Title Required", "You must enter a title for this alert.  ",
         e.txtAlertTitle},
        {"   ", "2024-03-07", "1200", "Title Required", "You must enter a title", e.txtAlertTitle},
        {"", "soon", "1200", "Invalid date", "You have entered an invalid date", e.txtDate},
        {"", "2024-03-07", "2460", "Invalid time", "You have entered an invalid time", e.txtTime},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.title << "\" " << c.date << ' ' << c.time);
        retype(e.txtAlertTitle, QString::fromLatin1(c.title));
        retype(e.txtDate, QString::fromLatin1(c.date));
        retype(e.txtTime, QString::fromLatin1(c.time));
        // Focus is first moved to a box that no case expects, so finding it on the offending box
        // shows that the refusal put it there.
        e.txtAlertText->setFocus();
        // Records of the earlier cases are dropped here, so the count of one below proves that a
        // single box came up for this case.
        script().reset();
        script().expectMsgBox(QString::fromLatin1(c.text)).title(QString::fromLatin1(c.box));
        // The handler is called directly because a blank title keeps the button disabled and a
        // click would not reach it.
        e.cmdSubmit_Click();
        script().verifyAllUsed();
        ASSERT_EQ(script().records().size(), 1u);
        EXPECT_EQ(script().last()->icon, Mb::Exclamation);
        EXPECT_EQ(e.focusWidget(), c.focus);
        EXPECT_TRUE(nothingSentBeforeMarker(peer, w()));
        ASSERT_TRUE(Forms::isLoaded<frmCreateAlert>());
    }
}

TEST_F(AlertWindowsTest, AnAlertTooLongToSendStaysInTheEditor)
{
    frmCreateAlert& e = openEditor();
    retype(e.txtAlertTitle, "Long");
    // The fixed part takes 76 characters, so 9924 characters of text make a record of 10000, one
    // more than fits. The refusal appears in the main window's message label and the editor keeps
    // the text.
    e.txtAlertText->setPlainText(QString(9999 - 76 + 1, QLatin1Char('x')));
    click(e.cmdSubmit);
    EXPECT_EQ(w().lblMessage->text(), "Line too long to send");
    EXPECT_TRUE(nothingSentBeforeMarker(peer, w()));
    ASSERT_TRUE(Forms::isLoaded<frmCreateAlert>());

    // One character less fits exactly; line breaks go as CR LF.
    e.txtAlertText->setPlainText("a\nb" + QString(9999 - 76 - 4, QLatin1Char('x')));
    click(e.cmdSubmit);
    const auto f = peer.receiveFrame();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->type, QByteArray("CREATEALERT"));
    EXPECT_EQ(f->data.size(), 9999);
    EXPECT_EQ(f->data.mid(76, 4), QByteArray("a\r\nb"));
}

TEST_F(AlertWindowsTest, ANewAlertStaysNewWhenAShowAlertArrivesMeanwhile)
{
    frmCreateAlert& e = openEditor();
    retype(e.txtAlertTitle, "Mine");
    serverSends("SHOWALERT", detailRecord("bob", "Bob", "N", "12"),
                [] { return Forms::find<frmAlertShow>() != nullptr; });
    // The viewer's record lands in the same text through which an alert is handed to the editor.
    // An editor that looked there at submit would take itself for an edit of alert 12, so its mode
    // must be settled when it opens.
    EXPECT_FALSE(G.AlertData.isEmpty());
    // An "EDITALERT" for the open editor shows it again, unchanged: once its record is taken in,
    // the editor still holds what the user typed.
    const QString edited = detailRecord("bob", "Bob", "N", "13", "Edited title");
    // The editor is already open, so its presence cannot serve as the condition. The stored record
    // can: it changes from alert 12 to alert 13 only when this datagram is handled.
    serverSends("EDITALERT", edited, [&] { return G.AlertData == edited; });
    Pump::events();
    EXPECT_EQ(Forms::find<frmCreateAlert>(), &e);
    EXPECT_EQ(e.txtAlertTitle->text(), "Mine");
    click(e.cmdSubmit);
    const auto f = peer.receiveFrame();
    ASSERT_TRUE(f);
    // A create, not an "UPDALERT", and the data ends with the padded title: neither alert number
    // has slipped in behind it.
    EXPECT_EQ(f->type, QByteArray("CREATEALERT"));
    EXPECT_EQ(f->data.mid(16), pad("Mine", 60).toLatin1());
}

// ---- The list ----

TEST_F(AlertWindowsTest, ListLinesStandAtTheirPositionsOnEachScreen)
{
    struct Case
    {
        int fontHeight;
        int poster, flag, number;
    };
    // The layout changes between these two heights: 16 gives the narrower columns and 17 the wider
    // ones, with the positions that padsFor gives for "VGA" and "8514".
    for (const Case& c : {Case{16, 69, 86, 96}, Case{17, 76, 94, 104}}) {
        SCOPED_TRACE(c.fontHeight);
        Screen::setSystemFontHeightForTest(c.fontHeight);
        frmAlertList& list = openList(listRecord("Storm", "Y", "Bob Builder", "  7") +
                                      listRecord("Party", "N", "Ann Smith", "123"));
        EXPECT_EQ(list.windowTitle(), "Alert List");
        ASSERT_EQ(list.lstAlerts->count(), 2);
        const QString line = list.lstAlerts->item(1)->text();
        EXPECT_EQ(line.mid(c.poster - 1, 16), pad("Ann Smith", 16));
        EXPECT_EQ(line.mid(c.flag - 1, 1), "N");
        EXPECT_EQ(line.mid(c.number - 1), "123");
        EXPECT_FALSE(list.cmdShow->isEnabled());
        EXPECT_FALSE(list.cmdEdit->isEnabled());
        EXPECT_FALSE(list.cmdDelete->isEnabled());
        EXPECT_EQ(list.lstAlerts->font().family(), list.lblHeaders[0]->font().family());
        EXPECT_TRUE(list.lblHeaders[0]->font().bold());
        EXPECT_EQ(list.lblHeaders[2]->text(), "Posted By");
    }
    // The list's icon is the tray flash's alert picture.
    const QImage icon = Forms::find<frmAlertList>()->windowIcon().pixmap(16, 16).toImage();
    EXPECT_EQ(icon, TrayIcon::alertIcon().pixmap(16, 16).toImage());

    // Empty data: an empty list.
    frmAlertList& empty = openList("");
    EXPECT_EQ(empty.lstAlerts->count(), 0);
}

// Where the list's first line has ink, in the list window's coordinates: the left edge of
// each word. A blank leaves nearly a whole advance without ink; the gaps inside a word (on
// either side of the colon of a time, say) are half of one or less.
std::vector<int> wordStarts(const frmAlertList& list)
{
    QWidget* view = list.lstAlerts->viewport();
    const QImage image = view->grab().toImage();
    // The grabbed image is in device pixels while x and y below are in widget coordinates. On a
    // scaled display both must be multiplied by this ratio to hit the right pixel.
    const qreal scale = image.devicePixelRatio();
    const QRect row = list.lstAlerts->visualItemRect(list.lstAlerts->item(0));
    const QColor back = view->palette().color(QPalette::Base);
    auto inked = [&](int x) {
        for (int y = row.top(); y <= row.bottom(); ++y) {
            const QColor c = image.pixelColor(int(x * scale), int(y * scale));
            // Lightness runs from 0 to 255. A difference of more than 96 counts as ink, so the
            // faint edge of a smoothed letter does not widen a word.
            if (std::abs(c.lightness() - back.lightness()) > 96) return true;
        }
        return false;
    };
    const qreal wordGap = 0.8 * QFontMetricsF(list.lstAlerts->font()).horizontalAdvance(QLatin1Char(' '));
    std::vector<int> starts;
    // Far enough to the left that the first ink found always starts a word, even at x = 0, where
    // the gap comes out as 99.
    int lastInk = -100;
    for (int x = 0; x < view->width(); ++x) {
        if (!inked(x)) continue;
        // x - lastInk - 1 is the number of empty columns in between. If a blank is 8 wide the
        // limit is 6.4: ink at 10 and then at 20 leaves 9 empty columns and starts a word, ink at
        // 10 and 15 leaves 4 and does not.
        if (x - lastInk - 1 > wordGap) starts.push_back(view->mapTo(&list, QPoint(x, 0)).x());
        lastInk = x;
    }
    return starts;
}

TEST_F(AlertWindowsTest, EachHeaderStandsOverTheFirstCharacterOfItsColumnOnEachScreen)
{
    for (const int fontHeight : {16, 17}) {
        SCOPED_TRACE(fontHeight);
        Screen::setSystemFontHeightForTest(fontHeight);
        // One word a field: the runs of ink are title, date, time, poster, flag and number.
        frmAlertList& list = openList(listRecord("Storm", "Y", "Bob", "7"));
        const std::vector<int> words = wordStarts(list);
        ASSERT_EQ(words.size(), 6u);
        // Date and time are two words under one header, so the time at index 2 is passed over. The
        // number at index 5 has no header in this comparison.
        const int columns[] = {words[0], words[1], words[3], words[4]};
        for (size_t i = 0; i < list.lblHeaders.size(); ++i) {
            SCOPED_TRACE(list.lblHeaders[i]->text().toStdString());
            // Two pixels are allowed because a letter's ink need not begin exactly at the left
            // edge of its cell.
            EXPECT_LE(std::abs(list.lblHeaders[i]->x() - columns[i]), 2)
                << "header at " << list.lblHeaders[i]->x() << ", column at " << columns[i];
        }
    }
}

TEST_F(AlertWindowsTest, ListRightsEnableEditAndDelete)
{
    struct Case
    {
        const char* what;
        QString realName;
        bool op;
        QString flag, poster;
        bool allowed;
    };
    // The list compares the 16 characters its line has room for and ignores case. That is why "ANN
    // SMITH" may edit the alert of "Ann Smith", while the 17-character name is refused on its own
    // alert.
    const Case cases[] = {
        {"own, other case", "ANN SMITH", false, "N", "Ann Smith", true},
        {"someone else's", "Ann Smith", false, "N", "Bob", false},
        {"public", "Ann Smith", false, "Y", "Bob", true},
        {"operator", "Ann Smith", true, "N", "Bob", true},
        {"a name over 16 characters", "Annabel Longnames", false, "N", "Annabel Longnames", false},
        {"blank both", "", false, "N", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        G.RealName = c.realName;
        G.IsOperator = c.op;
        frmAlertList& list = openList(listRecord("One", c.flag, c.poster, "5"));
        clickLine(list, 0);
        // Show depends only on a line being chosen; the rights decide Edit and Delete alone.
        EXPECT_TRUE(list.cmdShow->isEnabled());
        EXPECT_EQ(list.cmdEdit->isEnabled(), c.allowed);
        EXPECT_EQ(list.cmdDelete->isEnabled(), c.allowed);
    }
}

TEST_F(AlertWindowsTest, ShowAndDoubleClickAskForTheAlertAndEditClosesTheList)
{
    frmAlertList& list =
        openList(listRecord("One", "N", "Bob", " 10") + listRecord("Two", "N", "Ann Smith", "7  "));
    clickLine(list, 0);
    // Show must empty the old record before it asks, so that the text holds nothing until the
    // server answers. The request carries the number without its blanks: " 10" goes as "10".
    G.AlertData = QStringLiteral("old");
    click(list.cmdShow);
    EXPECT_TRUE(sent("SHOWALERT", "10"));
    EXPECT_TRUE(G.AlertData.isEmpty());
    // A double click: the first click, then the second as the double click.
    QListWidgetItem* second = list.lstAlerts->item(1);
    QTest::mouseClick(list.lstAlerts->viewport(), Qt::LeftButton, {},
                      list.lstAlerts->visualItemRect(second).center());
    QTest::mouseDClick(list.lstAlerts->viewport(), Qt::LeftButton, {},
                       list.lstAlerts->visualItemRect(second).center());
    EXPECT_TRUE(sent("SHOWALERT", "7"));
    EXPECT_TRUE(Forms::isLoaded<frmAlertList>());

    // Edit is enabled because the second line is Ann Smith's own. The click sends the request,
    // keeps the number 7 for the later update and closes the list.
    click(list.cmdEdit);
    EXPECT_TRUE(sent("EDITALERT", "7"));
    EXPECT_EQ(G.EditAlertNumber, 7);
    Pump::events();
    EXPECT_FALSE(Forms::isLoaded<frmAlertList>());

    // The answer opens the editor in edit mode, trimmed; Submit updates alert 7.
    serverSends("EDITALERT",
                detailRecord("me", "Ann Smith", "Y", "7", "  Party  ", "  bring food\r\nand drink  "),
                [] { return Forms::find<frmCreateAlert>() != nullptr; });
    frmCreateAlert& e = *Forms::find<frmCreateAlert>();
    EXPECT_TRUE(e.editing());
    EXPECT_EQ(e.txtAlertTitle->text(), "Party");
    EXPECT_EQ(e.txtDate->text(), "2024-03-07");
    // The record's "09:30" loses its colon to fit the four-character form that the editor's check
    // accepts; the submit below puts it back. The CR LF in the text likewise becomes a single line
    // break here and CR LF again when sent.
    EXPECT_EQ(e.txtTime->text(), "0930");
    EXPECT_TRUE(e.chkPublic->isChecked());
    EXPECT_EQ(e.txtAlertText->toPlainText(), "bring food\nand drink");
    EXPECT_TRUE(e.cmdSubmit->isEnabled());
    // The list's Show empties the hand-over text: the editor still updates.
    G.AlertData.clear();
    click(e.cmdSubmit);
    EXPECT_TRUE(sent("UPDALERT", "2024-03-0709:30Y" + pad("Party", 60) + "bring food\r\nand drink" + "7  "));
}

TEST_F(AlertWindowsTest, DeleteFromTheListAsksAndRemovesTheFirstEqualLine)
{
    // The first two lines are equal in every column. With the second of them clicked, one "Dup"
    // must be left in front of "Other": a single line goes, not both.
    const QString same = listRecord("Dup", "Y", "Bob", " 42");
    frmAlertList& list = openList(same + same + listRecord("Other", "Y", "Bob", "43"));
    clickLine(list, 1);
    // The second argument is the scripted answer. After No nothing is sent and the three lines
    // stay, with the choice still in place for the second try.
    script().expectMsgBox("Delete alert, are you sure?   ", Mb::No).title("Delete Alert");
    click(list.cmdDelete);
    EXPECT_TRUE(nothingSentBeforeMarker(peer, w()));
    EXPECT_EQ(list.lstAlerts->count(), 3);

    script().expectMsgBox("Delete alert, are you sure?   ", Mb::Yes).title("Delete Alert");
    click(list.cmdDelete);
    EXPECT_EQ(script().last()->icon, Mb::Question);
    EXPECT_EQ(script().last()->buttons, Mb::YesNo);
    EXPECT_TRUE(sent("DELALERT", "42"));
    ASSERT_EQ(list.lstAlerts->count(), 2);
    EXPECT_TRUE(list.lstAlerts->item(0)->text().startsWith("Dup"));
    EXPECT_TRUE(list.lstAlerts->item(1)->text().startsWith("Other"));
    // No line stays highlighted while the buttons say that none is chosen.
    EXPECT_TRUE(list.lstAlerts->selectedItems().isEmpty());
    EXPECT_FALSE(list.lstAlerts->selectionModel()->hasSelection());
    EXPECT_FALSE(list.cmdShow->isEnabled());
    EXPECT_FALSE(list.cmdEdit->isEnabled());
    EXPECT_FALSE(list.cmdDelete->isEnabled());
    // The list is not asked for again.
    EXPECT_TRUE(nothingSentBeforeMarker(peer, w()));
}

TEST_F(AlertWindowsTest, RefreshAsksAgainAndTheAnswerOpensANewList)
{
    frmAlertList& list = openList(listRecord("Old", "N", "Bob", "1"));
    // Refresh sends the request and closes this list instead of refilling it, so list must not be
    // used once the events have run.
    click(list.cmdRefresh);
    EXPECT_TRUE(sent("LISTALERTS", ""));
    Pump::events();
    EXPECT_FALSE(Forms::isLoaded<frmAlertList>());
    frmAlertList& fresh = openList(listRecord("New", "N", "Bob", "2") + listRecord("Newer", "N", "Bob", "3"));
    EXPECT_EQ(fresh.lstAlerts->count(), 2);

    // An answer while the list is open shows it again unchanged, once the answer is taken in.
    const QString ignored = listRecord("Ignored", "N", "Bob", "9");
    // The open window cannot show that the answer was handled, so the wait is on the stored data.
    // The stored data changes, yet the window is still the same object with its two lines.
    serverSends("ALERTLIST", ignored, [&] { return G.AlertListData == ignored; });
    Pump::events();
    EXPECT_EQ(Forms::find<frmAlertList>(), &fresh);
    EXPECT_EQ(fresh.lstAlerts->count(), 2);
    click(fresh.cmdCancel);
    Pump::events();
    EXPECT_FALSE(Forms::isLoaded<frmAlertList>());
}

// ---- The viewer ----

TEST_F(AlertWindowsTest, ViewerShowsTheRecordAndItsRights)
{
    struct Case
    {
        const char* what;
        QString realName;
        bool op;
        QString poster, flag;
        bool deletable;
    };
    const Case cases[] = {
        {"own, exact", "Ann Smith", false, "Ann Smith", "N", true},
        {"own, other case", "ANN SMITH", false, "Ann Smith", "N", false},
        {"all 20 characters", "Annabel Longnames", false, "Annabel Longnames", "N", true},
        {"public", "Ann Smith", false, "Bob", "Y", true},
        {"operator", "Ann Smith", true, "Bob", "N", true},
        {"someone else's", "Ann Smith", false, "Bob", "N", false},
        {"blank both", "", false, "", "N", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A viewer left from the case before would end the wait below at once and show the old
        // rights, so it is closed first.
        Forms::unload<frmAlertShow>();
        Pump::events();
        G.RealName = c.realName;
        G.IsOperator = c.op;
        serverSends("SHOWALERT", detailRecord("bob", c.poster, c.flag, "12"),
                    [] { return Forms::find<frmAlertShow>() != nullptr; });
        frmAlertShow& v = *Forms::find<frmAlertShow>();
        // The viewer hides Delete where the list only disables it. isVisibleTo asks about the
        // button relative to its window, so the result does not depend on the window itself being
        // on the screen.
        EXPECT_EQ(v.cmdDelete->isVisibleTo(&v), c.deletable);
        EXPECT_EQ(v.AlertNumber, 12);
    }
    // This is the viewer of the last case, which is still open. Its blank real name is the reason
    // for the empty brackets in the title.
    frmAlertShow& v = *Forms::find<frmAlertShow>();
    EXPECT_EQ(v.windowTitle(), "Alert posted by bob () at 12:05 on 2024-03-01");
    // Title and text are shown just as they were cut from the record, blanks and padding included,
    // whereas the editor trims both.
    EXPECT_EQ(v.txtAlertTitle->text(), pad("  Spaced title  ", 50));
    EXPECT_EQ(v.txtDate->text(), "2024-03-07");
    EXPECT_EQ(v.txtTime->text(), "09:30");
    EXPECT_EQ(v.txtAlert->toPlainText(), "  the text  ");
    EXPECT_TRUE(v.txtAlert->isReadOnly());
    click(v.cmdReturn);
    Pump::events();
    EXPECT_FALSE(Forms::isLoaded<frmAlertShow>());
}

TEST_F(AlertWindowsTest, DeleteFromTheViewerClosesBothWindowsAndAsksForTheList)
{
    // The list is opened only so that its closing can be checked at the end.
    frmAlertList& list = openList(listRecord("One", "Y", "Bob", "12"));
    (void)list;
    // The number is read as an integer and written out again, so "012" in the record goes as "12"
    // in the delete request.
    serverSends("SHOWALERT", detailRecord("bob", "Bob", "Y", "012"),
                [] { return Forms::find<frmAlertShow>() != nullptr; });
    frmAlertShow& v = *Forms::find<frmAlertShow>();
    script().expectMsgBox("Delete alert, are you sure?   ", Mb::No).title("Delete Alert");
    click(v.cmdDelete);
    EXPECT_TRUE(nothingSentBeforeMarker(peer, w()));
    ASSERT_TRUE(Forms::isLoaded<frmAlertShow>());

    script().expectMsgBox("Delete alert, are you sure?   ", Mb::Yes).title("Delete Alert");
    click(v.cmdDelete);
    // The deletion goes out ahead of the request for the list, so the server can answer that
    // request without the deleted alert.
    EXPECT_TRUE(sent("DELALERT", "12"));
    EXPECT_TRUE(sent("LISTALERTS", ""));
    Pump::events();
    EXPECT_FALSE(Forms::isLoaded<frmAlertShow>());
    EXPECT_FALSE(Forms::isLoaded<frmAlertList>());
    // Asking for the list from here has the same effect on the label as Show Alerts: it turns
    // yellow.
    EXPECT_EQ(labelColour(w().lblAlert), WinColor::toQColor(0x0000FFFF));
}

} // namespace
