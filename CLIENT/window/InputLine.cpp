#include "window/InputLine.h"

#include "window/frmClient.h"

// The bodies below are placeholders: they keep the interface in place and do nothing.

InputLine::InputLine(frmClient& client) : client_(client) {}

InputLine::~InputLine() = default;

void InputLine::txtSend_KeyDown(int&, int) {}

void InputLine::txtSend_KeyPress(int&) {}

void InputLine::txtSend_KeyUp(int, int) {}

void InputLine::txtSend_MouseDown(int, int, int, int) {}

void InputLine::Add_To_Stack(const QString&) {}

void InputLine::Load_Popup_Macros() {}

void InputLine::mSendMacro_Click(int) {}

void InputLine::mPaste_Click() {}
