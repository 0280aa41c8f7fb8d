#pragma once
// "Program Options": the modeless settings editor on five tabs. Apply and OK store the
// General and macro tabs and the colour sample into the settings and push what shows at
// once into the main window; the Sound tab and both play-sound groups take effect the
// moment they change. The panel writes no file.

#include "platform/Forms.h"

#include <QString>
#include <array>
#include <cstdint>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabBar;
class RichTextBox;

class frmOptionsPanel : public Form
{
    Q_OBJECT
public:
    // Tabs as the menus number them.
    enum Tab
    {
        GeneralTab = 1,
        SoundTab = 2,
        ColorTab = 3,
        PresetMacrosTab = 4,
        PopupMacrosTab = 5
    };
    static constexpr int kSoundEvents = 14;

    frmOptionsPanel();

    // Shows the panel (created and loaded only when it is not open), brings it forward and
    // selects tab n, which runs the tab switch.
    static void showOnTab(int n);

    void Form_Load() override;

    // Selects tab n (1 to 5) and runs the tab switch, also when it is the current tab.
    void selectOptionsTab(int n);
    // The tab switch: shows the frame of the selected tab.
    void tabOptions_Click();

    void cmdApply_Click();
    void cmdReturn_Click();
    void cmdCancel_Click();
    void chkDisableExit_Click();
    void chkPing_Click();
    void chkServerPopup_Click();
    void txtPluginChar_Change();
    void txtPluginChar_GotFocus();

    // Sound tab and the play-sound groups.
    void cmdSoundTab_Click();
    void optSound_Click(int index);
    void optPlaySound_Click(int index);
    void lstSoundEvents_Click();
    void lstSoundEvents_ItemCheck(int row);
    void cmdBrowse_Click();
    void cmdPlay_Click();

    // Color tab.
    void Show_Color_Sample(const int32_t& textColor, const int32_t& backColor);
    void cmdTextColor_Click();
    void cmdBackColor_Click();

    // Panel state, set afresh by every load.
    bool PanelLoading = false;
    bool LoadedDisableExit = false;
    bool DisableExitChanged = false;
    int32_t SampleTextColor = 0;
    int32_t SampleBackColor = 0;

    // ---- Controls ----
    QTabBar* tabOptions = nullptr;
    QGroupBox* fraGeneralOptions = nullptr;
    QGroupBox* fraSoundOptions = nullptr;
    QGroupBox* fraColorOptions = nullptr;
    QGroupBox* fraPresetMacros = nullptr;
    QGroupBox* fraPopupMacros = nullptr;
    QPushButton* cmdReturn = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdApply = nullptr;

    // General tab
    QGroupBox* fraGeneralSettings = nullptr;
    QGroupBox* fraPopupOptions = nullptr;
    QGroupBox* fraTaskbar = nullptr;
    QGroupBox* frmSound = nullptr;
    QGroupBox* fraMultichannel = nullptr;
    QCheckBox* chkSave = nullptr;
    QCheckBox* chkSplash = nullptr;
    QCheckBox* chkConnect = nullptr;
    QCheckBox* chkPing = nullptr;
    QCheckBox* chkPreview = nullptr;
    QCheckBox* chkAutoCheck = nullptr;
    QCheckBox* chkUdpTimeout = nullptr;
    QCheckBox* chkToolbar = nullptr;
    QCheckBox* chkArrows = nullptr;
    QCheckBox* chkLaunchLinks = nullptr;
    QCheckBox* chkUseEmoticons = nullptr;
    QCheckBox* chkDisableExit = nullptr;
    QCheckBox* chkResetSocket = nullptr;
    QCheckBox* chkPopup = nullptr;
    QCheckBox* chkServerPopup = nullptr;
    QCheckBox* chkServerNothing = nullptr;
    QCheckBox* chkNamePopup = nullptr;
    QCheckBox* chkWhisperPopup = nullptr;
    QCheckBox* chkPrivatePopup = nullptr;
    QCheckBox* chkActiveSmiley = nullptr;
    std::array<QRadioButton*, 3> optTaskbar{};
    QLabel* lblPingInterval = nullptr;
    QLineEdit* txtPingInterval = nullptr;
    QLabel* lblPluginChar = nullptr;
    QLineEdit* txtPluginChar = nullptr;
    std::array<QRadioButton*, 3> optSound{};
    QPushButton* cmdSoundTab = nullptr;
    QCheckBox* chkForceChat = nullptr;
    QCheckBox* chkForceWhisper = nullptr;
    QCheckBox* chkForceMessage = nullptr;
    QCheckBox* chkForceName = nullptr;
    QCheckBox* chkRememberChannels = nullptr;
    QCheckBox* chkPreviewColor = nullptr;
    QCheckBox* chkMsgLight = nullptr;

    // Sound tab
    QListWidget* lstSoundEvents = nullptr;
    QLineEdit* txtSound = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QLabel* lblTestSound = nullptr;
    QPushButton* cmdPlay = nullptr;
    QLabel* lblPlaySound = nullptr;
    std::array<QRadioButton*, 3> optPlaySound{};
    QLabel* lblSoundNote = nullptr;

    // Color tab
    RichTextBox* txtSample = nullptr;
    QPushButton* cmdTextColor = nullptr;
    QPushButton* cmdBackColor = nullptr;
    QLabel* lblColorNote = nullptr;

    // Macro tabs: txtMacro(i) holds Macro(i); txtPopupMacro(i) holds PopUpMacro(i).
    QLabel* lblPresetNote = nullptr;
    std::array<QLabel*, 10> lblMacro{};
    std::array<QLineEdit*, 10> txtMacro{};
    std::array<QRadioButton*, 2> chkMacroOverlay{};
    QLabel* lblPopupNote = nullptr;
    std::array<QLabel*, 10> lblPopupMacro{};
    std::array<QLineEdit*, 10> txtPopupMacro{};
    QCheckBox* chkAutosend = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void createGeneralTab();
    void createSoundTab();
    void createColorTab();
    void createMacroTabs();
    void connectHandlers();
    void Hide_Option_Frames();
    void fillSoundEvents();
    void choosePlaySound(int index);
    void applyColours();
    // The row the user chose, by a click or the arrow keys; -1 while none is.
    int chosenSoundRow() const;
    bool* soundSwitch(int row) const;
    QString* soundFile(int row) const;

    // Whether each colour button was used since the load or the last Apply.
    bool textColorPicked_ = false;
    bool backColorPicked_ = false;
};
