#pragma once
// The alert list: one line per alert of AlertListData, from which the user views, edits
// or deletes an alert or asks for a fresh list.

#include "dialogs/AlertRecords.h"
#include "platform/Forms.h"

class QLineEdit;
class QListWidget;
class QPushButton;

class frmAlertList : public Form
{
    Q_OBJECT
public:
    frmAlertList();

    void Form_Load() override;
    void lstAlerts_Click();
    void lstAlerts_DblClick();
    void cmdShow_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void cmdRefresh_Click();
    void cmdCancel_Click();

    const AlertRecords::Pads& pads() const { return pads_; }
    // The selected line ("" for none) and the alert number it carries.
    QString selectedLine() const;
    QString selectedNumber() const;

    std::array<QLineEdit*, 4> lblHeaders{}; // "Message Title", "Expires", "Posted By", "Public"
    QListWidget* lstAlerts = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdShow = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void setChoiceButtons(bool show, bool change);
    void placeHeaders();
    int lineTextLeft() const;
    void send(const QString& type, const QString& number);

    AlertRecords::Pads pads_;
};
