#pragma once
// The always-on-top preview window: one pane with the lines of the watched tabs.

#include "platform/Forms.h"
#include "window/WindowPlace.h"

class RichTextBox;

class frmOnTop : public Form
{
    Q_OBJECT
public:
    frmOnTop();

    void Form_Load() override;
    void Form_Unload(int& cancel) override;

    RichTextBox* txtChat = nullptr;
    // Its place in twips as the settings keep it (read by the settings file's save).
    WindowPlace place;
};
