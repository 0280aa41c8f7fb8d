// The preview's frame as the window managers give it: a close from the window manager (its close
// button, a task bar's or pager's close) hides the preview as "Hide Window" does, keeping every line
// it collected for "Show Preview Window" to show again; and its border sizes it, on kwin too, where a
// toolbar window (the type that keeps minimise and maximise buttons off its frame) has no sizing
// border of the window manager's. Offscreen the close box's way; on a display of its own, the
// window managers' close and a drag of the border with real X input.

#include "platform/RichTextBox.h"
#include "platform/Screen.h"
#include "platform/SizingEdges.h"
#include "settings/Globals.h"
#include "support/WindowManager.h"
#include "support/XWindows.h"
#include "window/MainWindowTestSupport.h"
#include "window/frmClient.h"
#include "window/frmOnTop.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QWindow>

namespace {

const char* const kOnDisplay = "ZT_PREVIEW_FRAME_ON_DISPLAY";
const QString kAbove = QStringLiteral("_NET_WM_STATE_ABOVE");
const QString kLines = QStringLiteral("Bob> first\r\nAnn> second");

quint32 idOf(const QWidget* window)
{
    return static_cast<quint32>(window->windowHandle()->winId());
}

bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// The pointer moved to a point of the screen, then left there a moment: xfwm4 takes a press that
// comes with the pointer's arrival for none.
bool pointerTo(const QPoint& at)
{
    if (!xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}))
        return false;
    XWindows::waitFor([] { return false; }, 150);
    return true;
}

class PreviewFrameTest : public MainWindowTest
{
protected:
    // The main window with the preview shown on top, two lines in it.
    frmOnTop& showBoth()
    {
        writeIni({QStringLiteral("ShowPreviewWindow=True"), QStringLiteral("Autosave=False"),
                  QStringLiteral("RestoreWindowSize=True"),
                  QStringLiteral("WindowLeft=%1").arg(Screen::toTwipsX(40)),
                  QStringLiteral("WindowTop=%1").arg(Screen::toTwipsY(40)),
                  QStringLiteral("WindowWidth=%1").arg(Screen::toTwipsX(600)),
                  QStringLiteral("WindowHeight=%1").arg(Screen::toTwipsY(450)),
                  QStringLiteral("OnTopWindowLeft=%1").arg(Screen::toTwipsX(700)),
                  QStringLiteral("OnTopWindowTop=%1").arg(Screen::toTwipsY(560)),
                  QStringLiteral("onTopWindowWidth=%1").arg(Screen::toTwipsX(380)),
                  QStringLiteral("onTopWindowHeight=%1").arg(Screen::toTwipsY(90))});
        frmClient& w = Forms::get<frmClient>();
        showActive(w);
        frmOnTop& preview = *Forms::find<frmOnTop>();
        preview.appendLine(QStringLiteral("Bob> first"), Qt::blue, false);
        preview.appendLine(QStringLiteral("Ann> second"), Qt::red, true);
        return preview;
    }

    static frmClient& main() { return *Forms::find<frmClient>(); }
};

TEST_F(PreviewFrameTest, ItsCloseBoxHidesItAsHideWindowDoesAndTheProgramsEndStillUnloadsIt)
{
    frmOnTop& preview = showBoth();
    ASSERT_TRUE(preview.isVisible());
    EXPECT_FALSE(main().popShowPreview->isEnabled());

    // The close box's way in: the window system's close event.
    preview.close();
    EXPECT_EQ(Forms::find<frmOnTop>(), &preview) << "unloaded";
    EXPECT_FALSE(preview.isVisible());
    EXPECT_EQ(preview.txtChat->Text(), kLines);
    EXPECT_TRUE(main().popShowPreview->isEnabled());

    main().popShowPreview_Click();
    EXPECT_TRUE(preview.isVisible());
    EXPECT_EQ(preview.txtChat->Text(), kLines);
    EXPECT_FALSE(main().popShowPreview->isEnabled());

    // The program's end unloads it all the same, keeping its size.
    G.OnTopWindowWidth = 0;
    Forms::unloadForm(&main());
    EXPECT_EQ(Forms::find<frmOnTop>(), nullptr);
    EXPECT_EQ(G.OnTopWindowWidth, Screen::toTwipsX(380));
}

class PreviewFrameOnDisplayTest : public PreviewFrameTest, public ::testing::WithParamInterface<const char*>
{
protected:
    void runOnDisplay(const std::function<void(frmOnTop&)>& onDisplay)
    {
        if (!qEnvironmentVariableIsSet(kOnDisplay)) {
            // The frame's close button and its border work as openbox's own set-up has them.
            QString frame =
                QStringLiteral("<context name=\"Close\"><mousebind button=\"Left\" action=\"Click\">"
                               "<action name=\"Close\"/></mousebind></context>");
            for (const char* edge :
                 {"Top", "Bottom", "Left", "Right", "TLCorner", "TRCorner", "BLCorner", "BRCorner"})
                frame +=
                    QStringLiteral("<context name=\"%1\"><mousebind button=\"Left\" action=\"Drag\"><action "
                                   "name=\"Resize\"/></mousebind></context>")
                        .arg(QLatin1String(edge));
            runThisTestUnder(GetParam(), scratch(), kOnDisplay,
                             openboxClicksFocus() + QStringLiteral("  <mouse>%1</mouse>\n").arg(frame));
            return;
        }
        ASSERT_TRUE(x.connect(qEnvironmentVariable("DISPLAY")));
        frmOnTop& preview = showBoth();
        ASSERT_TRUE(XWindows::waitFor([&] {
            return x.activeWindow() == idOf(&main()) && x.viewable(idOf(&preview)) &&
                   x.states(idOf(&preview)).contains(kAbove) && !x.allowedActions(idOf(&preview)).isEmpty();
        })) << "active " << std::hex << x.activeWindow() << ", main " << idOf(&main()) << "; preview "
            << idOf(&preview) << ": " << x.states(idOf(&preview)).join(QLatin1Char(' ')).toStdString();
        onDisplay(preview);
    }

    // Hidden by the window manager's close, the lines kept, and "Show Preview Window" clicked in the
    // chat pane's menu (real clicks) shows it again with them, on top.
    void hiddenAndShownAgain(frmOnTop& preview)
    {
        EXPECT_TRUE(XWindows::waitFor([&] { return !preview.isVisible() && !x.viewable(idOf(&preview)); }))
            << "the preview stays shown";
        ASSERT_EQ(Forms::find<frmOnTop>(), &preview) << "the preview was unloaded";
        EXPECT_EQ(preview.txtChat->Text(), kLines);
        ASSERT_TRUE(main().popShowPreview->isEnabled());

        RichTextBox* pane = main().txtMessages[main().selectedTab()];
        ASSERT_TRUE(pointerTo(pane->viewport()->mapToGlobal(pane->viewport()->rect().center())));
        ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("3")}));
        QMenu& menu = *main().mChat;
        ASSERT_TRUE(XWindows::waitFor([&] { return menu.isVisible() && menu.windowHandle()->isExposed(); }))
            << "the chat pane's menu did not open";
        ASSERT_TRUE(pointerTo(menu.mapToGlobal(menu.actionGeometry(main().popShowPreview).center())));
        ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        EXPECT_TRUE(XWindows::waitFor([&] {
            return preview.isVisible() && x.viewable(idOf(&preview)) &&
                   x.states(idOf(&preview)).contains(kAbove);
        })) << "not shown again on top: "
            << x.states(idOf(&preview)).join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(preview.txtChat->Text(), kLines);
        EXPECT_FALSE(main().popShowPreview->isEnabled());
    }

    XWindows x;
};

// Under those that let the user close it: kwin lets nobody close a toolbar window.
class PreviewClosedByTheWindowManagerTest : public PreviewFrameOnDisplayTest
{
};

TEST_P(PreviewClosedByTheWindowManagerTest, APagersCloseHidesItKeepingItsLines)
{
    runOnDisplay([this](frmOnTop& preview) {
        x.closeAsPager(idOf(&preview));
        hiddenAndShownAgain(preview);
    });
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PreviewClosedByTheWindowManagerTest,
                         ::testing::Values("openbox", "metacity", "xfwm4", "icewm", "fluxbox"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// Openbox gives the toolbar window a close button of its own, at the right end of its caption.
class PreviewCloseButtonTest : public PreviewFrameOnDisplayTest
{
};

TEST_P(PreviewCloseButtonTest, AClickOnItsCloseButtonHidesItKeepingItsLines)
{
    runOnDisplay([this](frmOnTop& preview) {
        const QRect frame = x.frame(idOf(&preview));
        const int caption = x.geometry(idOf(&preview)).top() - frame.top();
        ASSERT_TRUE(pointerTo({frame.right() - caption / 2 - 1, frame.top() + caption / 2}));
        ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        hiddenAndShownAgain(preview);
    });
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PreviewCloseButtonTest, ::testing::Values("openbox"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// Its border sizes it under each window manager.
class PreviewBorderTest : public PreviewFrameOnDisplayTest
{
};

TEST_P(PreviewBorderTest, ADragOfItsBottomRightCornerSizesIt)
{
    runOnDisplay([this](frmOnTop& preview) {
        const QSize before = preview.size();
        // Where the frame gives it no sizing border, the pointer takes the sizing shape over its own.
        if (!x.allowedActions(idOf(&preview)).contains(QStringLiteral("_NET_WM_ACTION_RESIZE"))) {
            ASSERT_TRUE(pointerTo(x.geometry(idOf(&preview)).bottomRight() - QPoint(1, 1)));
            EXPECT_TRUE(XWindows::waitFor([] {
                return QGuiApplication::overrideCursor() &&
                       QGuiApplication::overrideCursor()->shape() == Qt::SizeFDiagCursor;
            })) << "no sizing shape over the corner";
        }
        // Where the border lies is the window manager's: on the frame's last pixels (openbox, icewm,
        // fluxbox), a few pixels in (xfwm4), just outside (metacity's invisible border); on kwin the
        // window's own edge.
        bool sized = false;
        for (const int offset : {0, -1, -2, -3, 1, 2, 3}) {
            const QRect frame = x.frame(idOf(&preview));
            const QPoint corner = frame.bottomRight() + QPoint(offset, offset);
            ASSERT_TRUE(pointerTo(corner));
            ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
            for (int step = 1; step <= 10; ++step) {
                xdotool({QStringLiteral("mousemove"), QString::number(corner.x() + 4 * step),
                         QString::number(corner.y() + 3 * step)});
                XWindows::waitFor([] { return false; }, 20);
            }
            ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
            if (XWindows::waitFor([&] { return preview.size().width() > before.width() + 20; }, 1000)) {
                sized = true;
                break;
            }
        }
        ASSERT_TRUE(sized) << "no drag sized it: " << preview.width() << "x" << preview.height()
                           << "; allowed "
                           << x.allowedActions(idOf(&preview)).join(QLatin1Char(' ')).toStdString();
        EXPECT_GT(preview.height(), before.height() + 10);
        // The window manager's word, the pane filling it, and still on top.
        EXPECT_TRUE(XWindows::waitFor([&] { return x.geometry(idOf(&preview)).size() == preview.size(); }))
            << "the window manager has it at " << x.geometry(idOf(&preview)).width() << "x"
            << x.geometry(idOf(&preview)).height();
        EXPECT_EQ(preview.txtChat->size(), preview.size());
        EXPECT_TRUE(x.states(idOf(&preview)).contains(kAbove));
        EXPECT_TRUE(preview.isVisible());
        // Off the border, the pointer's shape is the pane's again.
        ASSERT_TRUE(pointerTo(x.geometry(idOf(&preview)).center()));
        EXPECT_TRUE(XWindows::waitFor([] { return !QGuiApplication::overrideCursor(); }));
    });
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PreviewBorderTest,
                         ::testing::Values("openbox", "metacity", "xfwm4", "kwin_x11", "icewm", "fluxbox"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace
