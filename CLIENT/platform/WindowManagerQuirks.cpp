/*
 * Turns the window manager's own name into flags for its behaviour; a name matched nowhere leaves
 * them all false.
 */
#include "platform/WindowManagerQuirks.h"

#include "platform/WindowStates.h"

WindowManagerQuirks WindowManagerQuirks::named(const QByteArray& name)
{
    WindowManagerQuirks quirks;
    quirks.name = name;
    // The whole name must match, whatever its case: "Xfwm4" does, "xfwm4 4" does not.
    quirks.focusesWhatItRaises = name.compare("xfwm4", Qt::CaseInsensitive) == 0;
    quirks.focusesEveryWindow = name.compare("wlroots wm", Qt::CaseInsensitive) == 0;
    quirks.focusesOnlyWhatItMaps = quirks.focusesEveryWindow;
    quirks.offersAtItsLastPointerOrPropertyTime = name.compare("fluxbox", Qt::CaseInsensitive) == 0;
    return quirks;
}

WindowManagerQuirks WindowManagerQuirks::ofRunning(QWidget* window)
{
    // Read anew on each call; a window without a native one gets it made here.
    return named(WindowStates::windowManagerName(window).toUtf8());
}
