// The main window and the preview window under a window manager: started and ended
// three times without being touched, both stand where the file says and the file's
// places come back unchanged. Offscreen there is no frame to get this wrong.

#include "X11Session.h"
#include "platform/Screen.h"
#include "settings/Globals.h"
#include "settings/SettingsFile.h"

#include <QElapsedTimer>

namespace {

class WindowPlaceTest : public ClientOnDisplayTest
{
protected:
    void SetUp() override
    {
        ClientOnDisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        startWindowManager();
    }

    // Waits until the window manager has framed the window: its inside then lies below and
    // right of the place asked for its frame. Returns the inside's place.
    QPoint waitForFrameAt(const QString& window, const QPoint& frame)
    {
        QElapsedTimer waited;
        waited.start();
        QPoint inside;
        do {
            inside = windowGeometry(window).topLeft();
            if (inside.y() > frame.y() && inside.x() >= frame.x()) break;
            QThread::msleep(50);
        } while (waited.elapsed() < 10000);
        return inside;
    }
};

TEST_F(WindowPlaceTest, UntouchedWindowsKeepTheirPlacesOverThreeRuns)
{
    // Twips that are no whole number of pixels, away from the screen's edges.
    G.SplashScreen = false;
    G.ShowPreviewWindow = true;
    G.RestoreWindowSize = true;
    G.WindowLeft = 1507;
    G.WindowTop = 1203;
    G.WindowWidth = 9001;
    G.WindowHeight = 7499;
    G.OnTopWindowLeft = 6011;
    G.OnTopWindowTop = 617;
    G.OnTopWindowWidth = 5746;
    G.OnTopWindowHeight = 1097;
    const QByteArray written = Settings_File_Text().toLatin1();
    writeScratchFile(QStringLiteral("Client.INI"), written);
    const QPoint mainFrame(Screen::toPixelsX(G.WindowLeft), Screen::toPixelsY(G.WindowTop));
    const QPoint previewFrame(Screen::toPixelsX(G.OnTopWindowLeft), Screen::toPixelsY(G.OnTopWindowTop));
    const QSize previewSize(Screen::toPixelsX(G.OnTopWindowWidth), Screen::toPixelsY(G.OnTopWindowHeight));

    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        startClient();
        const QString main = waitForWindow(QStringLiteral("^Zolvane Trevik Chat Client - NOT CONNECTED$"));
        ASSERT_FALSE(main.isEmpty()) << "no main window";
        const QString preview = windowOfSize(QStringLiteral("^Trevik Chat Client$"), previewSize);
        ASSERT_FALSE(preview.isEmpty()) << "no preview window";

        // Each frame stands where it was asked, its caption above the inside.
        const QPoint mainInside = waitForFrameAt(main, mainFrame);
        EXPECT_GT(mainInside.y(), mainFrame.y());
        EXPECT_LT(mainInside.y(), mainFrame.y() + 60);
        const QPoint previewInside = waitForFrameAt(preview, previewFrame);
        EXPECT_GT(previewInside.y(), previewFrame.y());
        EXPECT_LT(previewInside.y(), previewFrame.y() + 60);
        EXPECT_GE(previewInside.x(), previewFrame.x());

        if (run < 3) {
            // The window manager's close message, as the close box sends it.
            pressKeys(main, {QStringLiteral("alt+F4")});
            ASSERT_TRUE(client.waitForFinished(15000)) << "the client did not end";
        } else {
            exitThroughMenu(main);
        }
        const QList<QByteArray> back = readIni().split('\n');
        const QList<QByteArray> lines = written.split('\n');
        ASSERT_EQ(back.size(), lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            EXPECT_EQ(back[i].toStdString(), lines[i].toStdString());
    }
}

} // namespace

TEST_F(WindowPlaceTest, AWindowPlacedAtTheScreensEdgeBeforeItsFrameCameIsMovedInOnceFramed)
{
    // The inside reaches the screen's right and bottom edges exactly: it fits, but its frame,
    // unknown when the window is placed, does not. (xdotool's reading of a framed window's
    // place counts the frame's offset twice, so the place is judged by what the client saves.)
    const QSize screen(1280, 1024);
    const QSize size(600, 450);
    G.SplashScreen = false;
    G.RestoreWindowSize = true;
    G.WindowLeft = Screen::toTwipsX(screen.width() - size.width());
    G.WindowTop = Screen::toTwipsY(screen.height() - size.height());
    G.WindowWidth = Screen::toTwipsX(size.width());
    G.WindowHeight = Screen::toTwipsY(size.height());
    const int32_t width = G.WindowWidth, height = G.WindowHeight;
    // The preview window, shown and put on top (its native window made anew) before framing.
    const QSize previewSize(380, 70);
    G.ShowPreviewWindow = true;
    G.OnTopWindowLeft = Screen::toTwipsX(screen.width() - previewSize.width());
    G.OnTopWindowTop = Screen::toTwipsY(screen.height() - previewSize.height());
    G.OnTopWindowWidth = Screen::toTwipsX(previewSize.width());
    G.OnTopWindowHeight = Screen::toTwipsY(previewSize.height());
    const QPoint previewAsked(Screen::toPixelsX(G.OnTopWindowLeft), Screen::toPixelsY(G.OnTopWindowTop));
    writeScratchFile(QStringLiteral("Client.INI"), Settings_File_Text().toLatin1());
    const QPoint asked(Screen::toPixelsX(G.WindowLeft), Screen::toPixelsY(G.WindowTop));

    startClient();
    const QString main = waitForWindow(QStringLiteral("^Zolvane Trevik Chat Client - NOT CONNECTED$"));
    ASSERT_FALSE(main.isEmpty()) << "no main window";
    waitForFrameAt(main, asked);
    const QString preview = windowOfSize(QStringLiteral("^Trevik Chat Client$"), previewSize);
    ASSERT_FALSE(preview.isEmpty()) << "no preview window";
    waitForFrameAt(preview, previewAsked);
    exitThroughMenu(main);

    Reset_Globals();
    Read_Settings_Text(QString::fromLatin1(readIni()));
    const QPoint frame(Screen::toPixelsX(G.WindowLeft), Screen::toPixelsY(G.WindowTop));
    // Moved in by its frame's sides and caption, no further; the size is kept.
    EXPECT_LT(frame.y(), asked.y());
    EXPECT_GT(frame.y(), asked.y() - 80);
    EXPECT_LE(frame.x(), asked.x());
    EXPECT_GT(frame.x(), asked.x() - 20);
    EXPECT_EQ(G.WindowWidth, width);
    EXPECT_EQ(G.WindowHeight, height);
    const QPoint previewFrame(Screen::toPixelsX(G.OnTopWindowLeft), Screen::toPixelsY(G.OnTopWindowTop));
    EXPECT_LT(previewFrame.y(), previewAsked.y());
    EXPECT_GT(previewFrame.y(), previewAsked.y() - 80);
    EXPECT_LE(previewFrame.x(), previewAsked.x());
}
