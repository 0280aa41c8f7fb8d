#pragma once
// Keeps a window's frame to a caption and a sizing border, without minimise and maximise buttons,
// where the window manager lets a program say so. Qt's Motif hints for a window without those
// buttons say it to xfwm4, metacity, icewm and fluxbox (whose allowed actions offer maximising all
// the same, to a window without a largest size); kwin and openbox read from them only whether the
// window may be moved, resized or closed, and leave the two buttons off a toolbar window alone. No
// one type does for them all: metacity maps a toolbar window without a frame, fluxbox without a
// sizing border, and kwin lets the user resize no toolbar window by its frame, but gives a maximise
// button to every window it lets the user resize: there the window keeps a sizing border of its own
// (SizingEdges).

class QWidget;

namespace PlainFrame {
// At each showing, before the window is mapped. Nothing to do off X11.
void keep(QWidget* window);
} // namespace PlainFrame
