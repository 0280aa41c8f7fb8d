#pragma once
// What the running X11 window manager does differently from the rest, where the program has to
// follow it. Read from the manager's own name (WindowStates::windowManagerName).
//
// | window manager    | quirk                                                   | code path                                  |
// |-------------------|---------------------------------------------------------|--------------------------------------------|
// | fluxbox, icewm    | give the keyboard to every window they map or restore,  | KeyboardGuard: every window refuses the    |
// | (openbox, xfwm4   | whatever its user time; offer it then with the time of  | keyboard while the hold lasts; the program |
// | on a restore)     | the last event they saw                                 | reads its own time as a window is mapped   |
// | fluxbox           | offers the keyboard in its key switch (Alt+Tab) to a    | KeyboardGuard: after each reading of the   |
// |                   | window that refuses it, with the time of the last       | program's own time, a property of the root |
// |                   | pointer or property event it saw, never a key's: older  | changes once the clock has passed it, so   |
// |                   | than the program's own show unless the editor's user    | the offers after it carry a later time     |
// |                   | time moved it (xterm writes none)                       | (offersAtItsLastPointerOrPropertyTime)     |
// | fluxbox           | may answer the program's raise of a window with an      | KeyboardGuard::requested: the program's    |
// |                   | offer of the keyboard to it, stamped with the last      | own time is read again once the X server   |
// |                   | event it saw (maybe one of the program's after its time)| has taken in the raise or change of state  |
// | fluxbox           | leaves WM_STATE iconic on a window it let go of (hidden | WindowStates::withdrawn: a window missing  |
// |                   | while minimised, to the tray)                           | from _NET_CLIENT_LIST is let go of         |
// | fluxbox           | sends no WM_TAKE_FOCUS to a window that takes the       | KeyboardGuard: its FocusIn ends the hold   |
// |                   | keyboard: its focus comes as a bare FocusIn             |                                            |
// | xfwm4, icewm      | offer the keyboard for the program's own show with the  | KeyboardGuard::Offers: an offer counts     |
// |                   | time of the last input they saw (before the show)       | only after the program's own last request  |
// | xfwm4             | gives the keyboard to a window it raises, whatever its  | WindowHelpers: an unasked raise only asks  |
// |                   | user time or input hint (with a fresh time)             | for attention (focusesWhatItRaises); one   |
// |                   |                                                         | that keeps the keyboard where it is (put   |
// |                   |                                                         | on top, a box above one) is made only of   |
// |                   |                                                         | the window that has it or takes it anyway  |
// | metacity          | drops a call for attention once it offered the window   | KeyboardGuard: attention asked again after |
// |                   | the keyboard                                            | an offer turned away                       |
// | fluxbox (openbox  | hands the keyboard back to the other program as a box   | KeyboardGuard: a window the user's input   |
// | under load)       | the user answered goes, and gives it to the window that | shows takes the keyboard itself as it      |
// |                   | answer opened only 80-95 ms after mapping it            | comes on the screen, at the show's time    |
// | fluxbox           | keeps no stacking list order on a raise                 | WindowStates::stackingOrder reads the X    |
// |                   |                                                         | server's order of the frames               |
// | fluxbox           | keeps an owned window in its owner's layer, and moves   | WindowStates::disown, ModalsAbove: an      |
// |                   | the owner with it                                       | owned window on top is owned by the group  |
// | fluxbox           | offers to maximise a window without a largest size      | PlainFrame::keep sets one no screen has    |
// | icewm             | keeps a window mapped on top in its on-top layer        | WindowHelpers::setOnTop: off top, also     |
// |                   | (_WIN_LAYER) whatever removal of the above state        | the layer's own request for the normal     |
// |                   | it is asked                                             | one (WindowStates::askNormalLayer)         |
// | every one but     | user time 0 on a new window keeps the keyboard where it | WindowHelpers: unasked shows are mapped    |
// | icewm and fluxbox | is                                                      | without activation and the guard holds     |
// | wlroots wm (the X | gives the keyboard to every window it maps or the user  | UnaskedWait: an unasked window waits for   |
// | server of a       | goes to, whatever its hints, and offers it without a    | the user; WindowHelpers: the guard never   |
// | wlroots Wayland   | time; its compositor has the keys go there already, so  | holds there; attention is the urgency hint |
// | compositor: sway) | a refusal drops them; keeps no attention state          | (WindowStates::setUrgent)                  |
// | wlroots wm        | takes back at once the keyboard the program gives one   | Blocking: the box that blocks the window   |
// |                   | of its windows, and raises none on the program's asking:| the user went to is mapped again, as a new |
// |                   | a box left under the window the user went to took the   | window, which it raises with the keyboard  |
// |                   | keys meanwhile unseen                                   | (focusesOnlyWhatItMaps, mapAgain)          |

#include <QByteArray>

class QWidget;

struct WindowManagerQuirks
{
    QByteArray name;
    bool focusesWhatItRaises = false;
    bool focusesEveryWindow = false;
    bool offersAtItsLastPointerOrPropertyTime = false;
    bool focusesOnlyWhatItMaps = false;

    static WindowManagerQuirks named(const QByteArray& name);
    // Of the one running on the window's display now; none off X11 or without one.
    static WindowManagerQuirks ofRunning(QWidget* window);
};
