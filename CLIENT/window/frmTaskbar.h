#pragma once
// A small window whose only role is a task-bar button for the main window, which
// has none of its own.

#include "platform/Forms.h"

class frmTaskbar : public Form
{
    Q_OBJECT
public:
    frmTaskbar();
};
