// The X11 layer's typed decoding, from the bytes of each event as the X protocol lays them out (not
// from xcb's structs): the window manager's WM_TAKE_FOCUS and a task bar's request come as sent
// events, with the high bit of the code set. And its reader's one rule: an event a handler takes
// goes no further.

#include "platform/X11Events.h"

#include <QAbstractEventDispatcher>
#include <QList>
#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace X11Events;

// An event as xcb hands it over: 32 bytes, xcb's full sequence after them, and an XInput 2 event's
// own data after that.
struct Raw
{
    std::array<quint8, 96> bytes{};

    explicit Raw(quint8 code) { bytes[0] = code; }
    Raw& at(std::size_t offset, quint8 value)
    {
        bytes[offset] = value;
        return *this;
    }
    Raw& at16(std::size_t offset, quint16 value)
    {
        std::memcpy(&bytes[offset], &value, sizeof value);
        return *this;
    }
    Raw& at32(std::size_t offset, quint32 value)
    {
        std::memcpy(&bytes[offset], &value, sizeof value);
        return *this;
    }
};

constexpr quint8 kSent = 0x80;
constexpr quint8 kXInput = 131;

// XInput 2's press: the generic event's code, the extension, its length, its own event type, its
// time, the button (1) and the window it was pressed in; its flags (at 60, past xcb's full sequence)
// none. What Qt reads further on is not needed.
Raw xinputEvent(quint8 extension, quint16 type)
{
    return Raw(35)
        .at(1, extension)
        .at32(4, 16)
        .at16(8, type)
        .at16(10, 2)
        .at32(12, 5000)
        .at32(16, 1)
        .at32(20, 0x100)
        .at32(24, 0x2a00007);
}

TEST(X11EventsDecode, EachEventIsReadFromItsOwnFieldsWhetherSentOrNot)
{
    struct Case
    {
        const char* what;
        Raw raw;
        quint8 xinput;
        Event expected;
    };
    const Case cases[] = {
        {"the window manager's WM_TAKE_FOCUS (sent)",
         Raw(33 | kSent).at(1, 32).at32(4, 0x2a00007).at32(8, 301).at32(12, 302).at32(16, 987654).at32(28, 9),
         0, ClientMessage{0x2a00007, 301, 32, {302, 987654, 0, 0, 9}, true}},
        {"a client message from the server itself",
         Raw(33).at(1, 8).at32(4, 0x400001).at32(8, 77).at32(12, 1), 0,
         ClientMessage{0x400001, 77, 8, {1, 0, 0, 0, 0}, false}},
        {"a property changed", Raw(28).at32(4, 0x2a00007).at32(8, 40).at32(12, 123456).at(16, 0), 0,
         PropertyChange{0x2a00007, 40, 123456, false, false}},
        {"a property deleted (sent)", Raw(28 | kSent).at32(4, 0x2a00007).at32(8, 41).at32(12, 9).at(16, 1), 0,
         PropertyChange{0x2a00007, 41, 9, true, true}},
        {"the keyboard came", Raw(9).at(1, 3).at32(4, 0x2a00007).at(8, 0), 0,
         FocusChange{0x2a00007, true, 3, 0, false}},
        {"the keyboard left during a grab", Raw(10).at(1, 5).at32(4, 0x2a00007).at(8, 3), 0,
         FocusChange{0x2a00007, false, 5, 3, false}},
        {"a focus event sent by a client", Raw(9 | kSent).at(1, 1).at32(4, 0x2a00007).at(8, 0), 0,
         FocusChange{0x2a00007, true, 1, 0, true}},
        {"mapped, told to its parent", Raw(19).at32(4, 0x100).at32(8, 0x2a00007), 0,
         MapChange{0x100, 0x2a00007, true, false}},
        {"unmapped, as ICCCM has a client send it", Raw(18 | kSent).at32(4, 0x100).at32(8, 0x2a00007), 0,
         MapChange{0x100, 0x2a00007, false, true}},
        {"a core button press", Raw(4).at(1, 1).at32(4, 4444).at32(8, 0x100).at32(12, 0x2a00007), 0,
         ButtonPress{0x2a00007, 4444, 1, false, false}},
        {"a core wheel notch, sent by a client", Raw(4 | kSent).at(1, 5).at32(4, 4445).at32(12, 0x2a00007), 0,
         ButtonPress{0x2a00007, 4445, 5, true, false}},
        {"a window to be drawn", Raw(12).at32(4, 0x2a00007).at16(8, 10).at16(12, 200), 0,
         Exposure{0x2a00007, false}},
        {"a frame moved in the stacking", Raw(22).at32(4, 0x100).at32(8, 0x600003), 0,
         Restack{0x100, 0x600003, false}},
        {"a frame circulated", Raw(26).at32(4, 0x100).at32(8, 0x600004), 0, Restack{0x100, 0x600004, false}},
        {"XInput 2's button press", xinputEvent(kXInput, 4), kXInput,
         ButtonPress{0x2a00007, 5000, 1, false, false}},
        {"XInput 2's right button, sent by a client", xinputEvent(kXInput, 4).at(0, 35 | kSent).at32(16, 3),
         kXInput, ButtonPress{0x2a00007, 5000, 3, true, false}},
        {"XInput 2's wheel notch emulated from a smooth scroll",
         xinputEvent(kXInput, 4).at32(16, 4).at32(60, 0x10000), kXInput,
         ButtonPress{0x2a00007, 5000, 4, false, true}},
        {"XInput 2's press emulated from a touch", xinputEvent(kXInput, 4).at32(60, 0x10000), kXInput,
         ButtonPress{0x2a00007, 5000, 1, false, true}},
        {"XInput 2's press too short to hold its flags", xinputEvent(kXInput, 4).at32(4, 6).at32(60, 0x10000),
         kXInput, ButtonPress{0x2a00007, 5000, 1, false, false}},
        {"XInput 2's raw press, not a press in a window", xinputEvent(kXInput, 15), kXInput,
         std::monostate{}},
        {"XInput 2's motion", xinputEvent(kXInput, 6), kXInput, std::monostate{}},
        {"another extension's generic event of the same type", xinputEvent(kXInput + 1, 4), kXInput,
         std::monostate{}},
        {"a generic event where the server has no XInput", xinputEvent(kXInput, 4), 0, std::monostate{}},
        {"a key press", Raw(2).at32(4, 1).at32(12, 0x2a00007), 0, std::monostate{}},
        {"an error", Raw(0).at(1, 3), 0, std::monostate{}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(decode(c.raw.bytes.data(), c.xinput) == c.expected) << c.what;
}

// What the handlers of one window saw, for the process: a handler is never unsubscribed.
struct Seen
{
    QList<quint32> first, second;
};

Seen& seenFor(quint32 window)
{
    static Seen seen;
    static bool subscribed = false;
    if (!subscribed) {
        subscribed = true;
        // The first takes the messages of type 1 (as the keyboard guard takes the window manager's
        // offers); the second sees what is left.
        onClientMessage([window](const ClientMessage& m) {
            if (m.window != window) return false;
            seen.first << m.type;
            return m.type == 1;
        });
        onClientMessage([window](const ClientMessage& m) {
            if (m.window == window) seen.second << m.type;
            return false;
        });
    }
    return seen;
}

TEST(X11EventsDispatch, AnEventAHandlerTakesReachesNeitherQtNorTheHandlersAfterIt)
{
    constexpr quint32 kWindow = 0x7e5701;
    Seen& seen = seenFor(kWindow);
    seen = {};
    QAbstractEventDispatcher* qt = QAbstractEventDispatcher::instance();
    ASSERT_NE(qt, nullptr);
    qintptr result = 0;
    const auto message = [](quint32 type) {
        return Raw(33 | kSent).at(1, 32).at32(4, kWindow).at32(8, type);
    };

    EXPECT_TRUE(qt->filterNativeEvent("xcb_generic_event_t", message(1).bytes.data(), &result))
        << "taken: Qt must not see it";
    EXPECT_FALSE(qt->filterNativeEvent("xcb_generic_event_t", message(2).bytes.data(), &result));
    // Another platform's events are not X's.
    EXPECT_FALSE(qt->filterNativeEvent("windows_generic_MSG", message(1).bytes.data(), &result));
    EXPECT_EQ(seen.first, (QList<quint32>{1, 2}));
    EXPECT_EQ(seen.second, (QList<quint32>{2}));
}

} // namespace
