#pragma once
// A small always-minimised window whose task-bar button brings the main window back
// while that one is hidden in the tray. Restoring it restores the main window and
// sends it back to its button. Only a restore through the window manager after it has
// put the window on its button counts: some map a window shown minimised in normal
// state first, which is no request of the user's.

#include "platform/Forms.h"
#include "platform/Timer.h"

#include <cstdint>

class frmTaskbar : public Form
{
    Q_OBJECT
public:
    frmTaskbar();

    void Form_Load() override;
    // Restored from its button: the main window comes back, this one goes back to its button.
    void Form_Resize();

    // Shows it (as a task-bar button) or hides it by ShowInTaskbar: 0 always, 1 never,
    // 2 while the main window is minimised; any other value changes nothing. Creates it
    // first when it does not exist.
    static void applyShowInTaskbar(int16_t showInTaskbar, bool mainMinimised);
    // Shown minimised: only its button appears.
    void showButton();

    // Runs from each request to minimise it for the time the platform has to answer; off X11 a
    // state that reads normal meanwhile is that answer, not a restore.
    static constexpr int kMinimisingMs = 1000;
    Timer tmrMinimising;
    void tmrMinimising_Timer();

protected:
    void changeEvent(QEvent* e) override;

private:
    // A state that reads normal: a restore once the window manager has had the window on its
    // button, else its own mapping.
    void followState();
    // The same off X11, from Qt's state alone.
    void followOwnState();
    // Asks for the minimised state and gives the platform its time to answer.
    void askMinimised();
    // The window manager has had the window on its button since it was last shown or restored.
    bool onButton_ = false;
    // Sent back to its button once since the program's own last request: a window manager that
    // answers that with the normal state again keeps it on the screen.
    bool sentBack_ = false;
};
