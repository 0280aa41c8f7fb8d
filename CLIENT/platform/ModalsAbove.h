#pragma once
// A modal window of the program comes up above the program's windows that stay on top of all
// others (the preview, a sticky message on top, the find dialog): while one of them is shown, the
// modal window stays on top too, in the same band, where the window manager puts it above them as
// the newer one. An on-top window mapped while modal windows are open (a sticky message arriving
// over a broadcast's box) has them raised above it again, so that the box that takes the keyboard
// when the main window is activated is not hidden. A modeless dialog (Program Options) is in the
// band only while it is active. Without it icewm maps a box or a modal dialog under the find
// dialog, whose close box the modal window blocks. Once installed it watches every window's showing.

namespace ModalsAbove {
// Idempotent; called when a window is first put on top.
void install();
} // namespace ModalsAbove
