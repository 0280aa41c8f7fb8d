#pragma once
// The alert viewer: one alert of AlertData in full, read-only, with Delete for those
// allowed to delete it.

#include "dialogs/AlertFrame.h"
#include "platform/Forms.h"

#include <cstdint>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class frmAlertShow : public Form, public AlertFrame
{
    Q_OBJECT
public:
    frmAlertShow();

    void Form_Load() override;
    void cmdDelete_Click();
    void cmdReturn_Click();

    QString AlertPoster;
    bool AlertIsPublic = false;
    int16_t AlertNumber = 0;

    QLabel* lblText = nullptr;
    QPlainTextEdit* txtAlert = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdReturn = nullptr;
};
