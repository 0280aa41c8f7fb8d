#pragma once
// The window of a one-to-one chat agreed on through the server: the user's lines go out as
// "PRIVATE", the partner's come in through the server sub-commands, and every close tells
// the server with "OUTPRIVATE". Its whole life InPrivateChat is set.

#include "platform/Forms.h"

class QAction;
class QMenu;
class QPushButton;
class RichTextBox;

class frmPrivateChat : public Form
{
    Q_OBJECT
public:
    frmPrivateChat();

    void Form_Load() override;
    void Form_Unload(int& cancel) override;
    // Enter (13) sends the line; other keys type as usual.
    void txtSend_KeyPress(int& keyAscii);
    void txtMessages_Change();
    void txtMessages_MouseDown(Qt::MouseButton button, const QPoint& globalPos);
    void mnuPrintWindow_Click();
    void cmdExit_Click();

    // The partner's line (colour text and text as received) and the partner's leaving.
    void Show_Partner_Line(const QString& messageData);
    void Show_Partner_Left();

    RichTextBox* txtMessages = nullptr;
    RichTextBox* txtSend = nullptr;
    QPushButton* cmdExit = nullptr;
    QMenu* PrintMenu = nullptr;
    QAction* mnuPrintWindow = nullptr;

protected:
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
};
