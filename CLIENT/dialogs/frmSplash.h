#pragma once
// The start-up picture with the version and the switch for showing it at every
// start; the same window is the About box.

#include "platform/Forms.h"

class QCheckBox;
class QLabel;
class QPushButton;

class frmSplash : public Form
{
    Q_OBJECT
public:
    frmSplash();

    void Form_Load() override;
    void chkShowSplash_Click();
    void cmdBegin_Click();

    QPushButton* cmdBegin = nullptr;
    QCheckBox* chkShowSplash = nullptr;
    QLabel* lblVersion = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
};
