#pragma once
// The input line txtSend: its key and mouse handling, the sending of a typed line,
// the recall stack, the markup tag keys and the popup macros.

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>

class frmClient;

class InputLine : public QObject
{
    Q_OBJECT
public:
    explicit InputLine(frmClient& client);
    ~InputLine() override;

    // Key events of txtSend (key-down, then the character handler, then key-up).
    void txtSend_KeyDown(int& keyCode, int shift);
    void txtSend_KeyPress(int& keyAscii); // 13 sends the line; also run by the popup macros
    void txtSend_KeyUp(int keyCode, int shift);
    void txtSend_MouseDown(int button, int shift, int x, int y);

    void Add_To_Stack(const QString& messageText);
    // Captions and visibility of mSendMacro(0..9) and mSendDash from PopUpMacro.
    void Load_Popup_Macros();
    void mSendMacro_Click(int index);
    void mPaste_Click();

    // ---- State ----
    std::array<QString, 11> MessageStack; // 0..9 used, 9 the most recent
    int16_t StackPosition = 10;           // 10: not recalling
    bool boldActive = false;              // markup tag flags of the line being typed
    bool italicsActive = false;
    bool underlineActive = false;
    bool proportionalactive = false;

private:
    frmClient& client_;
};
