#pragma once
// What the alert editor and the alert viewer share: their window and the frame "Alert
// Information" with the title, expiry date and expiry time rows.

class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

struct AlertFrame
{
    QGroupBox* Frame1 = nullptr;
    QLabel* lblTitle = nullptr;
    QLineEdit* txtAlertTitle = nullptr;
    QLabel* lblDate = nullptr;
    QLineEdit* txtDate = nullptr;
    QLabel* lblTime = nullptr;
    QLineEdit* txtTime = nullptr;

    // Fixed border without minimise and maximise, the dialogs' font and size, then the frame.
    void buildAlertFrame(QWidget* window);
};
