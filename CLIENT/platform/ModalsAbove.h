#pragma once
// A modal window of the program comes up above the program's windows that stay on top of all
// others (the preview, a sticky message on top, the find dialog): while one of them is shown, the
// modal window stays on top too, in the same band, where the window manager puts it above them as
// the newer one. An on-top window mapped while modal windows are open (a sticky message arriving
// over a broadcast's box) has them put back above it, and so has any later restacking by the window
// manager that leaves a window of the program above the innermost modal window; an on-top window
// owned by another of the program's windows (the find dialog) leaves the band while a modal window
// is open, as window managers raise it with its owner, where the window manager has it on top at all.
// Fluxbox keeps an owned window in its owner's layer and lifts the owner, and all else it owns, with
// it: there an owned window enters the band once mapped, owned by the program's group as far as the
// window manager knows, and the find dialog stays in the band below a modal window mapped after it.
// A modeless dialog (Program Options) is in the band only while it is active. Once installed it
// watches every window's showing.

class QWidget;

namespace ModalsAbove {
// Idempotent; called when a window is first put on top.
void install();
// A window already shown has just been put on top, which maps it no more: what its mapping on top
// would have done (the modal windows open put back above it) is done now, or at its first exposure.
void putOnTopWhileShown(QWidget* window);
} // namespace ModalsAbove
