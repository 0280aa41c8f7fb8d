// Another program on a test's display that speaks the bare X protocol, as xterm does: it writes no
// user time (_NET_WM_USER_TIME) as keys come, so a window manager that stamps what it does with the
// last property change or pointer event it saw sees nothing of the user's typing. Otherwise as
// OtherProgram: one window, large enough to cover the chat's window, that takes the keyboard
// itself; it prints its window's id once mapped, then each text it holds after a change, one line
// each (a line break in it as a backslash and an n), and runs until it is ended.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace {

constexpr uint32_t kReturn = 0xff0d, kEnter = 0xff8d, kBackSpace = 0xff08;

// The keysyms of each key code, as the server maps them now.
class KeyMap
{
public:
    void read(xcb_connection_t* c)
    {
        const xcb_setup_t* setup = xcb_get_setup(c);
        first_ = setup->min_keycode;
        const auto count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        xcb_get_keyboard_mapping_reply_t* reply =
            xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first_, count), nullptr);
        if (!reply) return;
        perCode_ = reply->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        syms_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(reply));
        std::free(reply);
    }

    // The shifted keysym where the key has one, the plain one otherwise (capitals by the shift).
    uint32_t keysym(uint8_t code, bool shifted) const
    {
        const size_t at = static_cast<size_t>(code - first_) * perCode_;
        if (code < first_ || perCode_ == 0 || at + perCode_ > syms_.size()) return 0;
        const uint32_t plain = syms_[at];
        const uint32_t shift = perCode_ > 1 ? syms_[at + 1] : 0;
        if (!shifted) return plain;
        if (shift) return shift;
        return plain >= 'a' && plain <= 'z' ? plain - 'a' + 'A' : plain;
    }

private:
    uint8_t first_ = 0;
    uint8_t perCode_ = 0;
    std::vector<xcb_keysym_t> syms_;
};

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return a;
}

void printText(const std::string& text)
{
    std::string shown;
    for (const char ch : text)
        shown += ch == '\n' ? std::string("\\n") : std::string(1, ch);
    std::printf("text:%s\n", shown.c_str());
    std::fflush(stdout);
}

// Latin-1 keysyms are their characters; the text is kept and printed in UTF-8.
void append(std::string& text, uint32_t keysym)
{
    if (keysym < 0x80) {
        text += static_cast<char>(keysym);
    } else {
        text += static_cast<char>(0xc0 | (keysym >> 6));
        text += static_cast<char>(0x80 | (keysym & 0x3f));
    }
}

// Whether the key changed the text.
bool typed(std::string& text, uint32_t keysym, uint16_t state)
{
    // A shortcut (Ctrl+End, Alt+Tab) types nothing.
    if (state & (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4)) return false;
    if (keysym == kReturn || keysym == kEnter) {
        text += '\n';
        return true;
    }
    if (keysym == kBackSpace) {
        if (text.empty()) return false;
        // The last character, however many bytes it takes.
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xc0) == 0x80)
            text.pop_back();
        if (!text.empty()) text.pop_back();
        return true;
    }
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) {
        append(text, keysym);
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const std::string title = argc > 1 ? argv[1] : "Other Program";
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel,
                               XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 900, 700, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(title.size()), title.data());
    const char windowClass[] = "zt_plain_editor\0ZtPlainEditor";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof windowClass, windowClass);
    // Takes the keyboard itself (input True, no WM_TAKE_FOCUS), as xterm does.
    const uint32_t hints[9] = {1 /* InputHint */, 1};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    const xcb_atom_t close = atom(c, "WM_DELETE_WINDOW");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1,
                        &close);
    KeyMap keys;
    keys.read(c);
    xcb_map_window(c, window);
    xcb_flush(c);

    std::string text;
    bool shown = false;
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const uint8_t kind = event->response_type & 0x7f;
        if (kind == XCB_MAP_NOTIFY && !shown) {
            shown = true;
            std::printf("%u\n", window);
            std::fflush(stdout);
        } else if (kind == XCB_MAPPING_NOTIFY) {
            // xdotool maps a spare key code to a character the keyboard lacks.
            keys.read(c);
        } else if (kind == XCB_KEY_PRESS) {
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
            const bool shifted = key->state & XCB_MOD_MASK_SHIFT;
            if (typed(text, keys.keysym(key->detail, shifted), key->state)) printText(text);
        }
        std::free(event);
    }
    return 0;
}
