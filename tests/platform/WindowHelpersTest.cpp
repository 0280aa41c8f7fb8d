// Keeping a window's frame inside an area: each edge it would cross moves it back in.

#include "platform/WindowHelpers.h"

#include "platform/UserInput.h"
#include "support/Pump.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

TEST(WindowHelpersTest, AFrameIsMovedInFromEachEdgeItWouldCross)
{
    // A second screen to the right of the first: its area does not start at 0.
    const QRect area(800, 0, 1024, 768);
    const struct
    {
        const char* what;
        QRect frame;
        QPoint expected;
    } cases[] = {
        {"inside stays", {900, 100, 300, 200}, {900, 100}},
        {"touching every edge stays", {800, 0, 1024, 768}, {800, 0}},
        {"past the left edge", {765, 100, 300, 200}, {800, 100}},
        {"past the right edge", {1600, 100, 300, 200}, {1524, 100}},
        {"past the top", {900, -30, 300, 200}, {900, 0}},
        {"past the bottom", {900, 700, 300, 200}, {900, 568}},
        {"past two edges at once", {1700, 650, 300, 200}, {1524, 568}},
        {"wider and taller than the area: top left corner in", {700, -50, 1200, 900}, {800, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowHelpers::insideArea(c.frame, area), c.expected) << c.what;
}

// A window that never takes the keyboard (the preview) keeps refusing it once an unasked showing's
// refusal is over, whichever way it ends: at the window's exposure, or by a request of the user's.
TEST(WindowHelpersTest, AWindowThatNeverTakesTheKeyboardStillRefusesItAfterAnUnaskedShowing)
{
    const struct
    {
        const char* what;
        std::function<void(QWidget&)> end;
    } ends[] = {
        {"exposed", [](QWidget&) { Pump::events(); }},
        {"asked for",
         [](QWidget& w) {
             const UserInput::Scope byUser;
             WindowHelpers::bringToFront(&w);
         }},
    };
    for (const auto& c : ends) {
        SCOPED_TRACE(c.what);
        QWidget w(nullptr, Qt::Window | Qt::WindowDoesNotAcceptFocus);
        w.resize(200, 100);
        ASSERT_EQ(QApplication::activeWindow(), nullptr);
        w.show();
        ASSERT_TRUE(w.windowHandle());
        c.end(w);
        Pump::events();
        EXPECT_TRUE(w.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    }
}
