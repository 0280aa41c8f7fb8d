// The splash screen as About box, its box saving at once, and the traffic-log window.

#include "dialogs/frmLog.h"
#include "dialogs/frmSplash.h"
#include "settings/Globals.h"
#include "window/MainWindowTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Each test gets a loaded main window whose ini file has been deleted again, so an ini file found
// later was written by the action under test and not by the setup.
class SplashAndLogTest : public MainWindowTest
{
protected:
    // The order matters: load() has to read Autosave=False before the file goes, and the file has
    // to go before a test can ask iniExists().
    void SetUp() override
    {
        MainWindowTest::SetUp();
        writeIni({QStringLiteral("Autosave=False")});
        load();
        QFile::remove(iniPath());
    }
    frmClient& w() { return *main; }
};

} // namespace

TEST_F(SplashAndLogTest, AboutShowsReturnAndWritesNothingUntilTheBoxIsTicked)
{
    ASSERT_FALSE(G.SplashScreen);
    w().mnuAbout->trigger();
    frmSplash* splash = Forms::find<frmSplash>();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->cmdBegin->text(), QStringLiteral("&Return"));
    EXPECT_FALSE(splash->chkShowSplash->isChecked());
    EXPECT_FALSE(G.SplashAsAbout);
    EXPECT_TRUE(splash->lblVersion->text().startsWith(QStringLiteral("Version 5.01.")));
    EXPECT_EQ(splash->lblVersion->text(), QStringLiteral("Version 5.01.324"));
    // Opening the box with the splash off must leave the disk alone; SetUp removed the file, so
    // its mere existence would be a failure.
    EXPECT_FALSE(iniExists());

    // click() runs the handler as a user's click does. Autosave is off, yet the new value must be
    // in the ini file right away.
    splash->chkShowSplash->click();
    EXPECT_TRUE(G.SplashScreen);
    EXPECT_EQ(iniValue(QStringLiteral("SplashScreen")), QStringLiteral("True"));

    splash->chkShowSplash->click();
    EXPECT_FALSE(G.SplashScreen);
    EXPECT_EQ(iniValue(QStringLiteral("SplashScreen")), QStringLiteral("False"));

    splash->cmdBegin->click();
    EXPECT_FALSE(Forms::isLoaded<frmSplash>());
}

TEST_F(SplashAndLogTest, AboutWithTheSplashOnTicksTheBoxAndSavesAtOpening)
{
    G.SplashScreen = true;
    // Nothing clicks the box here and G.SplashScreen was changed only in memory, so the True found
    // in the ini file can only come from the opening.
    w().mnuAbout_Click();
    frmSplash* splash = Forms::find<frmSplash>();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->chkShowSplash->isChecked());
    EXPECT_EQ(iniValue(QStringLiteral("SplashScreen")), QStringLiteral("True"));
}

TEST_F(SplashAndLogTest, LogShowsRefreshesAndClearsTheTrafficLog)
{
    G.UseLog = true;
    // The log holds CRLF line ends, which the text box gives back as a single \n. The <b> would
    // vanish if the text were taken as HTML.
    G.DebugLog = QStringLiteral("SEND    >CONNECT     Zed             0004<b>x\r\n");
    w().mLogShow->trigger();
    frmLog* log = Forms::find<frmLog>();
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->isVisible());
    EXPECT_EQ(log->windowTitle(), QStringLiteral("Zolvane Trevik Chat Client Log"));
    // Shown exactly as logged, markup included, from the top.
    EXPECT_EQ(log->txtLog->toPlainText(), QStringLiteral("SEND    >CONNECT     Zed             0004<b>x\n"));
    EXPECT_EQ(log->txtLog->textCursor().position(), 0);
    EXPECT_TRUE(log->txtLog->isReadOnly());

    // A snapshot: new traffic shows on Refresh, with the caret at the end.
    G.DebugLog += QStringLiteral("RECEIVE >SERVER      CONNECT         0\r\n");
    // Still one line end, because the window does not follow G.DebugLog; the second line appears
    // only after the refresh.
    EXPECT_EQ(log->txtLog->toPlainText().count(QLatin1Char('\n')), 1);
    log->cmdRefresh->click();
    EXPECT_EQ(log->txtLog->toPlainText().count(QLatin1Char('\n')), 2);
    EXPECT_EQ(log->txtLog->textCursor().position(), log->txtLog->toPlainText().size());

    // Clear empties the log itself; later traffic starts a fresh one.
    log->cmdClear->click();
    EXPECT_TRUE(G.DebugLog.isEmpty());
    EXPECT_TRUE(log->txtLog->toPlainText().isEmpty());
    // The log is empty by now, so the refresh must show this line alone, with nothing left of the
    // two earlier ones.
    G.DebugLog = QStringLiteral("SEND    >PING\r\n");
    log->cmdRefresh->click();
    EXPECT_EQ(log->txtLog->toPlainText(), QStringLiteral("SEND    >PING\n"));

    log->cmdCancel->click();
    EXPECT_FALSE(Forms::isLoaded<frmLog>());
}
