#pragma once
// The input line txtSend: its key and mouse handling, the sending of a typed line,
// the recall stack, the markup tag keys, the preset and popup macros and the mute key;
// also the chat pane menu states that a press or a selection in a chat pane sets.

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>

class frmClient;
class QKeyEvent;
class QMouseEvent;
struct TypedStep;

class InputLine : public QObject
{
    Q_OBJECT
public:
    // Watches txtSend's key and mouse events from here on.
    explicit InputLine(frmClient& client);
    ~InputLine() override;

    // Key events of txtSend (key-down, then the character handler, then key-up).
    // Key codes are Windows virtual-key numbers; shift: 1 Shift, 2 Ctrl, 4 Alt, added.
    void txtSend_KeyDown(int& keyCode, int shift);
    void txtSend_KeyPress(int& keyAscii); // 13 sends the line; also run by the popup macros
    void txtSend_KeyUp(int keyCode, int shift);
    // button: 1 left, 2 right, 4 middle.
    void txtSend_MouseDown(int button, int shift, int x, int y);

    void Add_To_Stack(const QString& messageText);
    // Captions and visibility of mSendMacro(0..9) and mSendDash from PopUpMacro.
    void Load_Popup_Macros();
    void mSendMacro_Click(int index);
    void mPaste_Click();
    // The Mute command (menu, F4, Alt+M in the input line).
    void mnuMute_Click();

    // Chat pane index (its tab): the chat menus' enabled and ticked states; the right
    // button pops up mChat.
    void txtMessages_MouseDown(int index, int button, int shift, int x, int y);
    void txtMessages_SelChange(int index);
    // Cut enabled exactly while the selected tab's pane has a selection.
    void followSelectedPaneForCut();

    // The line as the client counts it: a line break is CR LF.
    QString lineText() const;
    void setLineText(const QString& text);

    // A typed line is being handled (its waits and boxes may still be running).
    bool sendingLine() const { return sending_; }

    // ---- State ----
    std::array<QString, 11> MessageStack; // 0..9 used, 9 the most recent
    int16_t StackPosition = 10;           // 10: not recalling
    bool boldActive = false;              // markup tag flags of the line being typed
    bool italicsActive = false;
    bool underlineActive = false;
    bool proportionalactive = false;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool keyPressed(QKeyEvent* e);
    bool mousePressed(QMouseEvent* e);
    bool paneMousePressed(int index, QMouseEvent* e);
    // Runs one step of a typed line; false when the handling ends here.
    bool runStep(const TypedStep& step, int tab);
    void recall(int delta);
    void toggleTag(bool& flag, const QString& opening, const QString& closing);
    void caretToEnd();

    frmClient& client_;
    bool sending_ = false;    // an Enter is being handled
    bool keyHandled_ = false; // key-down did all there is to do with the key
};
