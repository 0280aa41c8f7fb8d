#pragma once
// What the server link needs of the window that owns it: the status line and panels, the
// tabs, Wait, the connect dialog, the busy pointer, the disconnected state and the timers
// that drive the keep-alive. The link knows no window; the window's side implements this.

#include <QString>
#include <cstdint>

class Timer;

class LinkOwner
{
public:
    virtual ~LinkOwner() = default;

    // The window's unload has begun: the link stops after a wait or a box.
    virtual bool unloading() const = 0;
    // Pauses the caller while events go on; returns at once while unloading.
    virtual void Wait(int16_t howLong) = 0;
    // One notice on the status line, bold or not, cleared after interval ms (0: never).
    virtual void Show_Status_Message(const QString& messageText, bool fontBold, int16_t interval) = 0;
    virtual void setPanelText(int n, const QString& text) = 0; // status panels 1 to 5
    virtual int selectedTab() const = 0;                        // 1 to 6
    // Selects tab n and runs the tab switch, also when it is already selected.
    virtual void selectTab(int n) = 0;
    // BusyPointer while an answer is awaited, 0 the default; for the whole window.
    virtual void Set_Mouse_Pointer(int16_t whichPointer) = 0;
    static constexpr int16_t BusyPointer = 13;

    // A connect dialog already in its modal loop is brought forward: true. Otherwise false.
    virtual bool bringOpenConnectDialogForward() = 0;
    // Shows the connect dialog modally; its confirm sets G.ConnectConfirmed.
    virtual void showConnectDialog() = 0;

    // The window's part of being disconnected.
    virtual void clearUserList(int tab) = 0;
    virtual void setTabCaption(int n, const QString& caption) = 0; // shown as given
    virtual void Set_Disconnected_State() = 0;
    // Hides what only a session shows: the operator menu and the away, do-not-disturb and
    // alert marks.
    virtual void hideSessionMarks() = 0;

    // The window's timers that the link arms and reads.
    virtual Timer& tmrUDP() = 0;         // the reply time-out of an attempt
    virtual Timer& tmrPing() = 0;        // the keep-alive
    virtual Timer& tmrPongTimeout() = 0; // the wait for a pong's answer
    virtual Timer& tmrPanel2() = 0;      // clears status panel 2
};
