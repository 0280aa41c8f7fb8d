// The tray icon's record, its clicks, its flashing, minimising to it, and the
// task-bar window.

#include "platform/WindowHelpers.h"
#include "settings/Globals.h"
#include "settings/SmallHelpers.h"
#include "window/MainWindowTestSupport.h"
#include "window/TrayIcon.h"
#include "window/frmOnTop.h"
#include "window/frmTaskbar.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QToolBar>

namespace {

const QString kTip = QStringLiteral("Zolvane Trevik Chat Client");

QImage imageOf(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

class TrayTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        TrayIcon::setTrayAvailableForTest(false);
    }
    void TearDown() override
    {
        if (main && main->mPopupSys) main->mPopupSys->hide();
        TrayIcon::setTrayAvailableForTest(std::nullopt);
        MainWindowTest::TearDown();
    }

    frmClient& loadShown(QStringList ini = {})
    {
        ini << QStringLiteral("Autosave=False");
        writeIni(ini);
        frmClient& w = load();
        w.show();
        Pump::events();
        return w;
    }

    // The window manager's minimise: only the state changes.
    static void minimise(QWidget& w)
    {
        w.setWindowState(w.windowState() | Qt::WindowMinimized);
        Pump::events();
    }
    // Minimised and hidden, as the tray leaves it.
    void minimiseToTray(frmClient& w)
    {
        TrayIcon::setTrayAvailableForTest(true);
        minimise(w);
        TrayIcon::setTrayAvailableForTest(false);
    }
};

} // namespace

TEST_F(TrayTest, TheRecordNamesTheOwnerIconAndTipAndTheLoadAddsIt)
{
    for (const bool toolbar : {true, false}) {
        SCOPED_TRACE(toolbar);
        Forms::destroyAllForTest();
        Reset_Globals();
        writeIni({toolbar ? QStringLiteral("UseToolbar=True") : QStringLiteral("UseToolbar=False")});
        frmClient& w = load();
        const NotifyIconData& d = G.TrayIconData;
        EXPECT_TRUE(w.trayIcon().isAdded());
        EXPECT_EQ(d.cbSize, 88);
        EXPECT_EQ(d.uID, 1);
        EXPECT_EQ(d.uFlags, 7);
        EXPECT_EQ(d.uCallbackMessage, 512);
        EXPECT_EQ(d.hWnd, toolbar ? static_cast<QWidget*>(w.Toolbar1) : static_cast<QWidget*>(&w));
        EXPECT_EQ(imageOf(d.hIcon), imageOf(w.windowIcon()));
        EXPECT_EQ(d.szTip, kTip + QChar(0) + QString(64 - kTip.size() - 1, QLatin1Char(' ')));
        EXPECT_EQ(TrayIcon::shownTip(d.szTip), kTip);
    }
}

TEST_F(TrayTest, TipsAreCutToTheirField)
{
    const QString longText(100, QLatin1Char('x'));
    EXPECT_EQ(TrayIcon::tipField(longText).size(), 64);
    EXPECT_EQ(TrayIcon::shownTip(TrayIcon::tipField(longText)), QString(63, QLatin1Char('x')));
    EXPECT_EQ(TrayIcon::shownTip(TrayIcon::tipField(QStringLiteral("Bo>hi"))), QStringLiteral("Bo>hi"));
}

TEST_F(TrayTest, OnlyTheTraysOwnActivationsHaveCodes)
{
    EXPECT_EQ(TrayIcon::codeOf(QSystemTrayIcon::Trigger), 514);
    EXPECT_EQ(TrayIcon::codeOf(QSystemTrayIcon::DoubleClick), 515);
    EXPECT_EQ(TrayIcon::codeOf(QSystemTrayIcon::Context), 517);
    EXPECT_EQ(TrayIcon::codeOf(QSystemTrayIcon::MiddleClick), 520);
    EXPECT_EQ(TrayIcon::codeOf(QSystemTrayIcon::Unknown), 0);
}

TEST_F(TrayTest, LeftReleaseOnAShownWindowRaisesItWithoutKeepingItOnTopAndPutsThePreviewOnTop)
{
    frmClient& w = loadShown({QStringLiteral("ShowPreviewWindow=True")});
    frmOnTop* preview = Forms::find<frmOnTop>();
    ASSERT_NE(preview, nullptr);
    Set_Always_On_Top(preview, false);
    w.Handle_Tray_Mouse(514);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMinimized());
    EXPECT_FALSE(WindowHelpers::isOnTop(&w));
    EXPECT_TRUE(WindowHelpers::isOnTop(preview));
}

TEST_F(TrayTest, LeftReleaseWithoutThePreviewOptionLeavesThePreviewAlone)
{
    frmClient& w = loadShown();
    w.Handle_Tray_Mouse(514);
    EXPECT_FALSE(Forms::isLoaded<frmOnTop>());
}

TEST_F(TrayTest, LeftReleaseAndDoubleClickBringBackAWindowInTheTray)
{
    for (const int code : {514, 515}) {
        SCOPED_TRACE(code);
        frmClient& w = main ? *main : loadShown();
        minimiseToTray(w);
        ASSERT_FALSE(w.isVisible());
        ASSERT_TRUE(w.isMinimized());
        w.Handle_Tray_Mouse(code);
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(w.isMinimized());
    }
}

TEST_F(TrayTest, DoubleClickOnAShownWindowKeepsItNormal)
{
    frmClient& w = loadShown();
    w.Handle_Tray_Mouse(515);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized), Qt::WindowNoState);
}

TEST_F(TrayTest, RightReleasePopsUpTheTrayMenuAndReturnsAtOnce)
{
    frmClient& w = loadShown();
    minimiseToTray(w);
    w.Handle_Tray_Mouse(517); // a blocking menu would hang here
    ASSERT_TRUE(w.mPopupSys->isVisible());
    const QList<QAction*> items = w.mPopupSys->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("&Restore"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("&Exit"));
    EXPECT_FALSE(w.isVisible()); // the menu brings nothing back by itself

    items[0]->trigger();
    w.mPopupSys->hide();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMinimized());
}

TEST_F(TrayTest, EveryOtherCodeDoesNothing)
{
    frmClient& w = loadShown();
    minimiseToTray(w);
    for (const int code : {0, 512, 513, 516, 518, 519, 520, 1024, -514}) {
        w.Handle_Tray_Mouse(code);
        EXPECT_FALSE(w.isVisible()) << code;
        EXPECT_TRUE(w.isMinimized()) << code;
        EXPECT_FALSE(w.mPopupSys->isVisible()) << code;
    }
}

TEST_F(TrayTest, TheFlashAlternatesIconsOnEachTickAlertFirstThenPluginThenMessage)
{
    frmClient& w = loadShown();
    EXPECT_EQ(w.tmrIconFlash.Interval(), 1000);
    EXPECT_FALSE(w.tmrIconFlash.Enabled());
    const QImage mainIcon = imageOf(w.windowIcon());
    const QImage message = imageOf(TrayIcon::messageIcon());
    const QImage alert = imageOf(TrayIcon::alertIcon());
    const QImage automation = imageOf(TrayIcon::automationIcon());
    ASSERT_NE(message, mainIcon);
    ASSERT_NE(alert, automation);
    EXPECT_EQ(imageOf(QIcon(w.pctIcon->pixmap())), message);

    const struct
    {
        bool alertExists, pluginLaunched;
        const QImage& second;
    } cases[] = {
        {false, false, message}, {true, true, alert}, {false, true, automation}, {true, false, alert}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alertExists << c.pluginLaunched);
        w.alertExists = c.alertExists;
        w.pluginLaunched = c.pluginLaunched;
        w.trayIcon().IconFlashState = 0;
        G.TrayIconData.szTip = TrayIcon::tipField(QStringLiteral("Bo>hello"));
        w.tmrIconFlash.setEnabled(true);
        for (int tick = 0; tick < 4; ++tick) {
            w.tmrIconFlash.tick();
            EXPECT_EQ(imageOf(G.TrayIconData.hIcon), tick % 2 == 0 ? c.second : mainIcon) << tick;
            EXPECT_EQ(w.trayIcon().IconFlashState, tick % 2 == 0 ? 1 : 0);
        }
        // The flash changes only the icon.
        EXPECT_EQ(TrayIcon::shownTip(G.TrayIconData.szTip), QStringLiteral("Bo>hello"));
    }
}

TEST_F(TrayTest, AnyResizeEndsTheFlashAndPutsIconTipAndFlagsBack)
{
    frmClient& w = loadShown();
    for (const bool minimise : {false, true}) {
        SCOPED_TRACE(minimise);
        w.showNormal();
        w.tmrIconFlash.setEnabled(true);
        w.tmrIconFlash.tick();
        w.alertExists = true;
        w.pluginLaunched = true;
        G.TrayIconData.szTip = TrayIcon::tipField(QStringLiteral("Bo>hello"));
        if (minimise)
            TrayTest::minimise(w);
        else
            w.resize(w.width() + 40, w.height() + 30);
        Pump::events();
        EXPECT_FALSE(w.tmrIconFlash.Enabled());
        EXPECT_EQ(imageOf(G.TrayIconData.hIcon), imageOf(w.windowIcon()));
        EXPECT_EQ(G.TrayIconData.szTip, TrayIcon::tipField(kTip));
        EXPECT_FALSE(w.alertExists);
        EXPECT_FALSE(w.pluginLaunched);
    }
}

TEST_F(TrayTest, MinimisingHidesTheWindowOnlyWhereATrayCanBringItBack)
{
    frmClient& w = loadShown();
    minimiseToTray(w);
    EXPECT_FALSE(w.isVisible());

    w.Restore_Main_Window();
    ASSERT_TRUE(w.isVisible());
    // No tray (GNOME, Wayland, a bare X server): it stays minimised on the task bar.
    minimise(w);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.isMinimized());
}

TEST_F(TrayTest, TheTaskBarWindowFollowsShowInTaskbar)
{
    frmClient& w = loadShown();
    const struct
    {
        int16_t mode;
        bool whileNormal, whileMinimised;
    } cases[] = {{0, true, true}, {1, false, false}, {2, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        G.ShowInTaskbar = c.mode;
        w.showNormal();
        w.resize(w.width() + 10, w.height());
        Pump::events();
        frmTaskbar* bar = Forms::find<frmTaskbar>();
        ASSERT_NE(bar, nullptr); // hiding creates it too
        EXPECT_EQ(bar->isVisible(), c.whileNormal);
        minimiseToTray(w);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(bar->isVisible(), c.whileMinimised);
        if (bar->isVisible()) {
            EXPECT_TRUE(bar->isMinimized()); // only its button shows
        }
    }
    // A value out of range changes nothing.
    frmTaskbar* bar = Forms::find<frmTaskbar>();
    for (const bool shown : {true, false}) {
        bar->setVisible(shown);
        frmTaskbar::applyShowInTaskbar(7, true);
        frmTaskbar::applyShowInTaskbar(-1, false);
        EXPECT_EQ(bar->isVisible(), shown);
    }
}

TEST_F(TrayTest, RestoringTheTaskBarWindowBringsBackTheMainWindowAndGoesBackToItsButton)
{
    frmClient& w = loadShown({QStringLiteral("ShowInTaskbar=2")});
    minimiseToTray(w);
    frmTaskbar* bar = Forms::find<frmTaskbar>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    ASSERT_TRUE(bar->isMinimized());

    // The platform has had its time to answer the request to minimise it.
    EXPECT_EQ(bar->tmrMinimising.Interval(), frmTaskbar::kMinimisingMs);
    ASSERT_TRUE(bar->tmrMinimising.Enabled());
    bar->tmrMinimising.tick();
    EXPECT_FALSE(bar->tmrMinimising.Enabled());
    // Its task-bar button clicked: the window manager restores it.
    bar->setWindowState(bar->windowState() & ~Qt::WindowMinimized);
    Pump::events();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMinimized());
    EXPECT_TRUE(bar->isMinimized());
    // With 2 the main window's return takes the button away again.
    EXPECT_FALSE(bar->isVisible());
}

// The task-bar window is only a button: the window manager never gives it the keyboard (fluxbox
// focused it late, after the main window came up, and the keys typed meanwhile went to no window as it
// went back to its button), also once it is shown again for the next minimise.
TEST_F(TrayTest, TheTaskBarWindowNeverTakesTheKeyboard)
{
    frmClient& w = loadShown({QStringLiteral("ShowInTaskbar=2")});
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        minimiseToTray(w);
        frmTaskbar* bar = Forms::find<frmTaskbar>();
        ASSERT_TRUE(bar && bar->isVisible() && bar->windowHandle());
        EXPECT_TRUE(bar->windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
        w.Restore_Main_Window();
        Pump::events();
        ASSERT_TRUE(w.isVisible() && !bar->isVisible());
    }
}

// A platform that never confirms a minimised state (a Wayland compositor may not minimise, and never
// says it did): each request to minimise the window is answered, at a later turn, with the normal
// state. After kMostAnswers it answers no more, so that a window that asks at every answer cannot
// keep the test's event loop busy for ever.
class NeverMinimised : public QObject
{
public:
    static constexpr int kMostAnswers = 50;
    explicit NeverMinimised(QWidget& window) : QObject(&window), window_(window)
    {
        window.installEventFilter(this);
    }
    int answers = 0; // given or on their way

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // A window shown minimised asks too.
        const bool asked = e->type() == QEvent::WindowStateChange || e->type() == QEvent::Show;
        if (!asked || !window_.isMinimized() || answers >= kMostAnswers) return false;
        ++answers;
        QMetaObject::invokeMethod(
            this, [this] { window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized); },
            Qt::QueuedConnection);
        return false;
    }

private:
    QWidget& window_;
};

// The answer is no restore from the button: the main window stays in the tray, and the task-bar
// window does not ask again (asking at each answer kept a core busy for ever).
TEST_F(TrayTest, ATaskBarWindowThatIsNeverMinimisedDoesNotAskForEver)
{
    for (const int16_t mode : {int16_t(0), int16_t(2)}) {
        SCOPED_TRACE(mode);
        Forms::destroyAllForTest();
        Reset_Globals();
        frmClient& w = loadShown({QStringLiteral("ShowInTaskbar=") + QString::number(mode)});
        frmTaskbar& bar = Forms::get<frmTaskbar>();
        bar.hide();
        auto* platform = new NeverMinimised(bar);
        minimiseToTray(w);
        ASSERT_TRUE(bar.isVisible());
        Pump::events(100);
        EXPECT_GE(platform->answers, 1);
        // The show's one request, seen in its state and in its mapping.
        EXPECT_LE(platform->answers, 2) << "it went on asking to be minimised";
        EXPECT_FALSE(bar.isMinimized());
        EXPECT_FALSE(w.isVisible()) << "the platform's answer was taken for a restore";
        if (HasFailure()) return;
        // Once its time to answer is over nothing comes of it either.
        const int answers = platform->answers;
        bar.tmrMinimising.tick();
        Pump::events(10);
        EXPECT_EQ(platform->answers, answers);
        EXPECT_FALSE(w.isVisible());
    }
}

TEST_F(TrayTest, TheUnloadRemovesTheIconAndTheTaskBarWindow)
{
    frmClient& w = loadShown({QStringLiteral("ShowInTaskbar=0")});
    ASSERT_TRUE(Forms::isLoaded<frmTaskbar>());
    TrayIcon& tray = w.trayIcon();
    Forms::unloadForm(&w);
    EXPECT_FALSE(tray.isAdded());
    EXPECT_FALSE(Forms::isLoaded<frmTaskbar>());
}
