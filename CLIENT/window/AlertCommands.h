#pragma once
// The main window's alert commands: the alert label, Show Alerts and Create Alert.

#include <QObject>
#include <cstdint>

class frmClient;

class AlertCommands : public QObject
{
    Q_OBJECT
public:
    explicit AlertCommands(frmClient& client);
    ~AlertCommands() override;

    // Turns the label yellow and asks for the list. Traps no failure: the first one ends it.
    void mnuShowAlerts_Click();
    // Makes sure of a real name (through the connect dialog), then opens the editor for a new alert.
    void mnuCreateAlert_Click();

    // The alert label's back colour, a colour value with red in the low byte.
    void setLabelColour(int32_t colour);

    static constexpr int32_t Red = 0x000000FF;
    static constexpr int32_t Yellow = 0x0000FFFF;

private:
    frmClient& client_;
};
