#pragma once
// The topic prompt: shows the topic the server sent (TopicData) and sends a new one
// for the selected tab's channel.

#include "platform/Forms.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

class frmTopic : public Form
{
    Q_OBJECT
public:
    frmTopic();

    void Form_Load() override;
    void cmdSet_Click();
    void cmdCancel_Click();

    QGroupBox* Frame1 = nullptr;
    QLineEdit* txtTopic = nullptr;
    QPushButton* cmdSet = nullptr;
    QPushButton* cmdCancel = nullptr;
};
