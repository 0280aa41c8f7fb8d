// Once a modal window closes with the find dialog open (on top, owned by the main window), the
// program's windows are on top only where the program put them: the main window does not stay above
// another program's window that the user clicks, and Program Options, opened afterwards, comes up
// above it. Fluxbox keeps an owned window in its owner's layer and lifts the owner with it when it is
// put on top after its mapping. Real X input on a display of its own, under each window manager.

#include "dialogs/frmChannels.h"
#include "dialogs/frmFindText.h"
#include "dialogs/frmOptionsPanel.h"
#include "platform/Prompts.h"
#include "platform/Screen.h"
#include "support/WindowManager.h"
#include "support/XWindows.h"
#include "window/ChatTextTools.h"
#include "window/MainWindowTestSupport.h"
#include "window/frmClient.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <optional>

namespace {

const char* const kOnDisplay = "ZT_OWNED_ON_TOP_ON_DISPLAY";
const QString kAbove = QStringLiteral("_NET_WM_STATE_ABOVE");

quint32 idOf(const QWidget* window)
{
    return static_cast<quint32>(window->windowHandle()->winId());
}

std::string stackingText(XWindows& x)
{
    QStringList ids;
    for (const quint32 w : x.stacking())
        ids << QString::number(w, 16);
    return ids.join(QLatin1Char(' ')).toStdString();
}

// A real left click at a point of the screen, the pointer there first: xfwm4 takes a press on a
// caption that comes with the pointer's arrival for none.
bool clickAt(const QPoint& at)
{
    if (QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                                      QString::number(at.y())}) != 0)
        return false;
    XWindows::waitFor([] { return false; }, 150);
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")}) == 0;
}

class OwnedOnTopAfterModalTest : public MainWindowTest, public ::testing::WithParamInterface<const char*>
{
protected:
    // A point of the window's caption or inside that no window stacked above it covers, clear of
    // their frames by as much as a window manager's invisible sizing border takes (metacity's): from
    // the middle out, away from the caption's buttons and its window menu.
    std::optional<QPoint> clearPointOf(XWindows& x, quint32 window, bool caption)
    {
        const QRect frame = x.frame(window);
        const QRect inside = x.geometry(window);
        QList<QRect> over;
        const QList<quint32> stacking = x.stacking();
        for (qsizetype i = stacking.indexOf(window) + 1; i > 0 && i < stacking.size(); ++i)
            over << x.frame(stacking[i]).adjusted(-20, -20, 20, 20);
        // The caption's middle row: its top rows may be a sizing border.
        const int y = caption ? (frame.top() + inside.top()) / 2 : inside.center().y();
        for (int dx = 0; dx < inside.width() / 2 - 60; dx += 10)
            for (const int px : {inside.center().x() + dx, inside.center().x() - dx})
                if (const QPoint at(px, y);
                    std::none_of(over.begin(), over.end(), [&](const QRect& r) { return r.contains(at); }))
                    return at;
        return std::nullopt;
    }

    void onTheDisplay()
    {
        XWindows x;
        ASSERT_TRUE(x.connect(qEnvironmentVariable("DISPLAY")));
        writeIni({QStringLiteral("Autosave=False"), QStringLiteral("RestoreWindowSize=True"),
                  QStringLiteral("WindowLeft=%1").arg(Screen::toTwipsX(40)),
                  QStringLiteral("WindowTop=%1").arg(Screen::toTwipsY(40)),
                  QStringLiteral("WindowWidth=%1").arg(Screen::toTwipsX(600)),
                  QStringLiteral("WindowHeight=%1").arg(Screen::toTwipsY(450))});
        frmClient& w = Forms::get<frmClient>();
        ASSERT_TRUE(showActive(w));
        const quint32 main = idOf(&w);
        ASSERT_TRUE(XWindows::waitFor([&] { return x.activeWindow() == main; }));
        // The editor the user works in beside the chat, over its right part.
        const quint32 other = x.createWindow(QStringLiteral("Other Program"), QRect(400, 120, 700, 600));
        ASSERT_TRUE(XWindows::waitFor([&] { return x.stacking().contains(other); })) << "not managed";

        asUser([&] { w.chatTextTools().showFindDialog(); });
        const frmFindText* find = Forms::find<frmFindText>();
        ASSERT_NE(find, nullptr);
        ASSERT_TRUE(XWindows::waitFor([&] { return x.stacking().contains(idOf(find)); })) << stackingText(x);
        asUser([&] { w.activateWindow(); });
        XWindows::waitFor([&] { return x.activeWindow() == main; }, 3000);

        // The channel list comes up, as the answer to List Channels opens it, and the user closes it
        // with its Return button.
        Set_Prompts(nullptr);
        QTimer::singleShot(0, [&] {
            frmChannels* list = Forms::find<frmChannels>();
            if (!list || !XWindows::waitFor([&] {
                    return x.inFullView(idOf(list)) && x.activeWindow() == idOf(list) &&
                           list->isActiveWindow();
                })) {
                ADD_FAILURE() << "the channel list did not come up in full view: " << stackingText(x);
                if (list) list->hide();
                return;
            }
            const QPushButton* button = list->cmdReturn;
            if (!clickAt(button->mapToGlobal(button->rect().center()))) ADD_FAILURE() << "xdotool failed";
            if (!XWindows::waitFor([&] { return !Forms::find<frmChannels>(); })) {
                ADD_FAILURE() << "the click on Return did not close the channel list";
                if (Forms::find<frmChannels>()) Forms::find<frmChannels>()->hide();
            }
        });
        Forms::get<frmChannels>().showModal();
        Set_Prompts(&script());
        if (HasFailure()) return;

        // Nothing put the main window on top: it does not keep that state once the find dialog is
        // back in its place.
        const auto mainOnTop = [&] { return x.states(main).contains(kAbove); };
        EXPECT_FALSE(XWindows::waitFor(mainOnTop, 1500))
            << "main window: " << x.states(main).join(QLatin1Char(' ')).toStdString();

        // The user clicks the editor's caption (fluxbox raises no window for a click inside it): it
        // comes above the chat's window.
        const std::optional<QPoint> otherCaption = clearPointOf(x, other, true);
        ASSERT_TRUE(otherCaption) << "the editor's caption is covered: " << stackingText(x);
        ASSERT_TRUE(clickAt(*otherCaption));

        EXPECT_TRUE(XWindows::waitFor([&] {
            return x.activeWindow() == other && stackedAbove(x.stacking(), other, main);
        })) << "active "
            << std::hex << x.activeWindow() << ", editor " << other << ", main " << main
            << ", bottom up: " << stackingText(x);

        // Back in the chat by a click on its caption, the user opens Program Options: it comes up
        // above the main window, with the keyboard.
        const std::optional<QPoint> caption = clearPointOf(x, main, true);
        ASSERT_TRUE(caption) << "the main window's caption is covered: " << stackingText(x);
        ASSERT_TRUE(clickAt(*caption));
        ASSERT_TRUE(XWindows::waitFor([&] { return x.activeWindow() == main && w.isActiveWindow(); }))
            << "active " << std::hex << x.activeWindow() << ", main " << main;
        w.mnuOptions_Click();
        const frmOptionsPanel* options = Forms::find<frmOptionsPanel>();
        ASSERT_NE(options, nullptr);
        EXPECT_TRUE(XWindows::waitFor([&] {
            return x.activeWindow() == idOf(options) && stackedAbove(x.stacking(), idOf(options), main);
        })) << "active "
            << std::hex << x.activeWindow() << ", Program Options " << idOf(options) << ", main " << main
            << ", bottom up: " << stackingText(x);
        EXPECT_FALSE(mainOnTop()) << "main window: " << x.states(main).join(QLatin1Char(' ')).toStdString();
        Forms::unload<frmOptionsPanel>();
        Forms::unload<frmFindText>();
    }
};

TEST_P(OwnedOnTopAfterModalTest, TheMainWindowIsOnTopOnlyWhereTheProgramPutItOnceTheChannelListCloses)
{
    if (qEnvironmentVariableIsSet(kOnDisplay)) {
        onTheDisplay();
        return;
    }
    runThisTestUnder(GetParam(), scratch(), kOnDisplay, openboxClicksFocus());
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, OwnedOnTopAfterModalTest,
                         ::testing::Values("openbox", "metacity", "xfwm4", "kwin_x11", "icewm", "fluxbox"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace
