/*
 * Lets the user view and change the program's settings, which live in the shared globals G.
 * Form_Load copies G into the controls, and cmdApply_Click copies the controls back and passes the
 * new values on to the main window, the preview and the taskbar. The sound settings are the
 * exception: ticks, files and the play mode go into G at once, so Cancel does not undo them.
 * Colours are first tried out on a sample and reach a chat tab at Apply. Five frames share one
 * place, and the tab handler shows one at a time.
 */
#include "dialogs/frmOptionsPanel.h"

#include "dialogs/DialogKit.h"
#include "platform/PlainTip.h"
#include "platform/Prompts.h"
#include "platform/RichTextBox.h"
#include "platform/Screen.h"
#include "platform/Step.h"
#include "platform/WinColor.h"
#include "platform/WindowHelpers.h"
#include "settings/Globals.h"
#include "settings/SmallHelpers.h"
#include "window/frmClient.h"
#include "window/frmOnTop.h"
#include "window/frmTaskbar.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using namespace DialogKit;

namespace {

constexpr int32_t kMacroBoxBack = 16776960; // cyan
constexpr int kRow = 225;                   // one check box row of the General tab, twips
const QString kNone = QStringLiteral("(none)");

// The number a text starts with, read with every blank in it passed over ("1 5000" is 15000):
// sign, digits and a fraction. No number reads as 0.
double leadingNumber(const QString& typed)
{
    // Blanks are removed first, so a blank cannot end the number early. After that the first
    // character that does not fit ends it: "12.5ms" gives 12.5 and "abc" gives 0.
    QString text;
    for (QChar c : typed)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') text += c;
    qsizetype i = 0;
    QString number;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) number += text[i++];
    auto digit = [&](qsizetype k) { return k < text.size() && text[k] >= u'0' && text[k] <= u'9'; };
    bool any = false;
    while (digit(i)) {
        number += text[i++];
        any = true;
    }
    if (i < text.size() && text[i] == u'.') {
        number += text[i++];
        while (digit(i)) {
            number += text[i++];
            any = true;
        }
    }
    if (!any) return 0;
    bool ok = false;
    const double v = number.toDouble(&ok);
    // A run of digits beyond the range of a double fails the conversion. Infinity, rather than 0,
    // makes wholeNumber reject it instead of taking it for a typed zero.
    return ok ? v : std::numeric_limits<double>::infinity();
}

// The whole number a text holds, rounded half to even; none when it does not fit 32 bits.
std::optional<int32_t> wholeNumber(const QString& text)
{
    // nearbyint follows the current rounding mode, which is to nearest with ties to even unless it
    // has been changed: "2.5" gives 2 and "3.5" gives 4.
    const double r = std::nearbyint(leadingNumber(text));
    // Written as a negated range test, so infinity and a value that compares false with everything
    // both end here. The two 32-bit limits are exact as doubles, so the cast below stays in range.
    if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return static_cast<int32_t>(r);
}

// A colour as the settings hold it: 8 decimal digits with leading zeros.
QString colourText(int32_t value)
{
    // Eight zeros go in front and the last eight characters are kept: 255 becomes "00000000255"
    // and then "00000255", while 16776960 already fills eight digits and stays as it is.
    return (QStringLiteral("00000000") + QString::number(value)).right(8);
}

// The colour a colour text holds; one that does not read as a 32-bit value is black.
int32_t colourValue(const QString& text)
{
    // The text is read as a decimal number, so leading zeros change nothing: "00000255" gives 255.
    // A text without digits gives 0 through leadingNumber, and one that is too large gives 0
    // through value_or.
    return wholeNumber(text).value_or(0);
}

void setPaletteColour(QWidget* w, std::initializer_list<QPalette::ColorRole> roles, const QColor& c)
{
    // Works on a copy of the widget's palette and sets it back, so the roles not listed keep their
    // colours. applyColours relies on this when it sets the background and the text of the input
    // line in separate calls.
    QPalette p = w->palette();
    for (QPalette::ColorRole r : roles)
        p.setColor(r, c);
    w->setPalette(p);
}

// Qt makes radio buttons with the same parent exclude one another, so the parent passed in decides
// which group a button belongs to. Two independent choices need two parents.
QRadioButton* optionButton(QWidget* parent, const QString& name, const QString& caption, const QString& tip)
{
    auto* o = new QRadioButton(caption, parent);
    o->setObjectName(name);
    if (!tip.isEmpty()) o->setToolTip(tip);
    return o;
}

QGroupBox* group(QWidget* parent, const char* name, const QString& caption)
{
    auto* g = new QGroupBox(caption, parent);
    g->setObjectName(QLatin1String(name));
    return g;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QLabel* note(QWidget* parent, const char* name, const QString& text)
{
    QLabel* l = plainLabel(parent, text);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->setWordWrap(true);
    QFont f(QStringLiteral("Times New Roman"));
    // The hint makes Qt substitute another serif font where Times New Roman is not installed.
    f.setStyleHint(QFont::Serif);
    f.setPointSize(9);
    f.setItalic(true);
    l->setFont(f);
    return l;
}

// One entry of the sound event list: its caption and the two members of Globals that hold its
// on/off switch and its sound file. With pointers to members, a row number is enough to reach both
// settings, and no handler needs a case for each event. An entry's position in the table is also
// its row in the list, so moving an entry moves the row, its switch and its file together.
struct SoundEventRow
{
    const char* text;
    bool Globals::*play;
    QString Globals::*file;
};

// The rows in the list's order; broadcast comes before page here, unlike in the file.
const SoundEventRow kSoundEventRows[frmOptionsPanel::kSoundEvents] = {
    {"Server Message", &Globals::PlayServerSound, &Globals::ServerSound},
    {"Whispered Message", &Globals::PlayWhisperSound, &Globals::WhisperSound},
    {"Normal Chat Message", &Globals::PlayChatSound, &Globals::ChatSound},
    {"Broadcast Message", &Globals::PlayBroadcastSound, &Globals::BroadcastSound},
    {"Incoming Page", &Globals::PlayPageSound, &Globals::PageSound},
    {"When Your Name Appears", &Globals::PlayNameSound, &Globals::NameSound},
    {"When Message Arrives While Frozen", &Globals::PlayFreezeSound, &Globals::FreezeSound},
    {"When you check the Broadcast box", &Globals::PlayChkBroadcastSound, &Globals::ChkBroadcastSound},
    {"On an Incoming File Transfer Request", &Globals::PlayTransferSound, &Globals::TransferSound},
    {"When a Sticky Message Arrives", &Globals::PlayStickySound, &Globals::StickySound},
    {"When an Alert Arrives", &Globals::PlayAlertSound, &Globals::AlertSound},
    {"When a Buddy Logs On", &Globals::PlayBuddySignonSound, &Globals::BuddySignonSound},
    {"When a Buddy Logs Off", &Globals::PlayBuddySignoffSound, &Globals::BuddySignoffSound},
    {"When Someone Asks a Question", &Globals::PlayQuestionSound, &Globals::QuestionSound},
};

} // namespace

// ===================================================================================
// The window and its controls
// ===================================================================================

frmOptionsPanel::frmOptionsPanel()
{
    setObjectName(QStringLiteral("frmOptionsPanel"));
    setWindowTitle(QStringLiteral("Program Options"));
    // A fixed single border with a close box only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont f = font();
    f.setPointSizeF(8.25);
    setFont(f);
    fixInnerSize(this, 7395, 6630);

    tabOptions = new QTabBar(this);
    tabOptions->setObjectName(QStringLiteral("tabOptions"));
    tabOptions->setExpanding(false);
    // The captions are more than labels: tabOptions_Click finds the frame by comparing them, in
    // upper case, with fixed texts, and selectOptionsTab counts the tabs from 1. Renaming a tab
    // affects the first, moving one affects the second.
    for (const char* caption : {"General", "Sound", "Color", "Preset Macros", "Popup Macros"})
        tabOptions->addTab(QLatin1String(caption));
    place(tabOptions, 60, 60, 7275, 345);

    fraGeneralOptions = group(this, "fraGeneralOptions", QStringLiteral("General Program Options"));
    fraSoundOptions = group(this, "fraSoundOptions", QStringLiteral("Sound Options"));
    fraColorOptions = group(this, "fraColorOptions", QStringLiteral("Color Options"));
    fraPresetMacros = group(this, "fraPresetMacros", QStringLiteral("Preset Macros"));
    fraPopupMacros = group(this, "fraPopupMacros", QStringLiteral("Popup Macros"));
    // The frames all take the same rectangle, so they would cover each other if more than one were
    // visible.
    for (QGroupBox* frame :
         {fraGeneralOptions, fraSoundOptions, fraColorOptions, fraPresetMacros, fraPopupMacros})
        place(frame, 105, 435, 7185, 5505);

    cmdReturn = button(this, "cmdReturn", QStringLiteral("&Ok"));
    cmdCancel = button(this, "cmdCancel", QStringLiteral("&Cancel"));
    cmdApply = button(this, "cmdApply", QStringLiteral("&Apply"));
    place(cmdReturn, 3375, 6045, 1245, 465);
    place(cmdCancel, 4710, 6045, 1245, 465);
    place(cmdApply, 6045, 6045, 1245, 465);

    createGeneralTab();
    createSoundTab();
    createColorTab();
    createMacroTabs();
    // Comes after the create calls because connect needs finished controls. It also comes after
    // the tabs were added, so the first tab becoming current does not yet run tabOptions_Click.
    connectHandlers();
    Hide_Option_Frames();
    // Matches the tab bar, where the first tab added, General, is the current one from the start.
    fraGeneralOptions->setVisible(true);
}

void frmOptionsPanel::createGeneralTab()
{
    QWidget* tab = fraGeneralOptions;
    fraGeneralSettings = group(tab, "fraGeneralSettings", QStringLiteral("General Settings"));
    place(fraGeneralSettings, 60, 240, 3285, 3255);
    fraPopupOptions = group(tab, "fraPopupOptions", QStringLiteral("Chat Window Popup Options"));
    place(fraPopupOptions, 60, 3540, 3285, 1860);

    // Rows of check boxes down a group, from its caption on.
    auto rows = [](QGroupBox* g, std::initializer_list<QCheckBox*> boxes) {
        // Takes the width from the group, so a group has to be placed before its rows are. The
        // thirteen rows of General Settings run from 255 to 255 + 13 * 225 = 3180, inside the
        // height of 3255, and the groups with seven rows end at 1830 of 1860. One more row in any
        // of them needs a taller frame.
        const int width = Screen::widthTwips(g) - 105;
        int top = 255;
        for (QCheckBox* c : boxes) {
            place(c, 75, top, width, kRow);
            top += kRow;
        }
    };

    // The parent for the boxes that follow. It is pointed at the next group before each new set,
    // because a box made under the old parent would appear in the wrong frame.
    QWidget* g = fraGeneralSettings;
    chkSave =
        checkBox(g, "chkSave", QStringLiteral("Save Settings on Exit"),
                 QStringLiteral("Save program settings and window positions automatically when you exit "
                                "the program"));
    chkSplash = checkBox(g, "chkSplash", QStringLiteral("Show Splash Screen at Startup"),
                         QStringLiteral("Shows you the Welcome Screen with program credits at startup"));
    chkConnect =
        checkBox(g, "chkConnect", QStringLiteral("Autoconnect to Server at Startup"),
                 QStringLiteral("Automatically connects to the last known server when the program starts"));
    chkPing =
        checkBox(g, "chkPing", QStringLiteral("Originate Pings to the Server"),
                 QStringLiteral("Client sends occasional \"Hey I'm Still Here\" messages to the server"));
    chkPreview =
        checkBox(g, "chkPreview", QStringLiteral("Use Preview Window"),
                 QStringLiteral("Activates a preview window where you can see what is happening in your "
                                "channel"));
    chkAutoCheck =
        checkBox(g, "chkAutoCheck", QStringLiteral("Autocheck WHISPER feature"),
                 QStringLiteral("Automatically checks the Whisper box when you check a user's name"));
    chkUdpTimeout = checkBox(g, "chkUdpTimeout", QStringLiteral("UDP Timeout Enabled"),
                             QStringLiteral("Client does not verify that messages arrived at Server"));
    chkToolbar = checkBox(g, "chkToolbar", QStringLiteral("Show toolbar on chat window"),
                          QStringLiteral("Enable/Disable the toolbar on the main chat window"));
    chkArrows =
        checkBox(g, "chkArrows", QStringLiteral("Up/Down arrows retrieve messages"),
                 QStringLiteral("Up and Down arrows can be used to edit text or retrieve old chat messages"));
    chkLaunchLinks =
        checkBox(g, "chkLaunchLinks", QStringLiteral("Clicking on URL link launchs browser"),
                 QStringLiteral("Clicking on a URL link in the chat window will launch your default web "
                                "browser when this option is enabled"));
    chkUseEmoticons = checkBox(g, "chkUseEmoticons", QStringLiteral("Use Emoticons in Chat Window"),
                               QStringLiteral("Convert emoticons into graphics in main chat window"));
    chkDisableExit =
        checkBox(g, "chkDisableExit", QStringLiteral("Disable Exit Button on Chat Window"),
                 QStringLiteral("Toggles whether or not the user can exit chat with the \"X\" button on "
                                "the main chat window"));
    chkResetSocket =
        checkBox(g, "chkResetSocket", QStringLiteral("Reset socket on each message"),
                 QStringLiteral("NT users must disable, Windows 95/98/ME/2000/XP users should enable "
                                "this option"));
    // This list decides the order on screen. The order of creation above still matters as well,
    // since by default the Tab key visits controls in the order they were made.
    rows(fraGeneralSettings,
         {chkSave, chkSplash, chkConnect, chkPing, chkPreview, chkAutoCheck, chkUdpTimeout, chkToolbar,
          chkArrows, chkLaunchLinks, chkUseEmoticons, chkDisableExit, chkResetSocket});

    g = fraPopupOptions;
    chkPopup =
        checkBox(g, "chkPopup", QStringLiteral("On Chat Message popup window"),
                 QStringLiteral("Pops the Chat Window up whenever an incoming chat message from another user "
                                "is detected.  When disabled a smiley face flashes in the tray whenever a "
                                "new message comes in."));
    chkServerPopup =
        checkBox(g, "chkServerPopup", QStringLiteral("On Server Message popup window"),
                 QStringLiteral("Pops the chat window up whenever someone leaves or joins your channel"));
    chkServerNothing =
        checkBox(g, "chkServerNothing", QStringLiteral("Show Smiley-face on Server Message"),
                 QStringLiteral("Flashes a little smiley face in the tray whenver someone leaves or "
                                "joins your channel."));
    chkNamePopup = checkBox(g, "chkNamePopup", QStringLiteral("Popup when your nickname appears"),
                            QStringLiteral("Pops up the chat window whenever your name is mentioned"));
    chkWhisperPopup = checkBox(g, "chkWhisperPopup", QStringLiteral("Popup when you are whispered to"),
                               QStringLiteral("Pops up the chat window when someone whispers to you"));
    chkPrivatePopup = checkBox(g, "chkPrivatePopup", QStringLiteral("Popup when private chats arrive"),
                               QStringLiteral("Pops up the private chat window whenever your partner says "
                                              "something"));
    chkActiveSmiley =
        checkBox(g, "chkActiveSmiley", QStringLiteral("Show Smiley for active tab only"), QString());
    rows(fraPopupOptions, {chkPopup, chkServerPopup, chkServerNothing, chkNamePopup, chkWhisperPopup,
                           chkPrivatePopup, chkActiveSmiley});

    // The right column.
    constexpr int right = 3405;
    // The groups on the left end at 60 + 3285 = 3345, so this column starts clear of them, and it
    // ends at 3405 + 3720 = 7125, inside the frame's width of 7185.
    constexpr int rightWidth = 3720;
    fraTaskbar = group(tab, "fraTaskbar", QStringLiteral("Show Chat in Taskbar"));
    place(fraTaskbar, right, 240, rightWidth, 555);
    const QString taskbarTips[3] = {
        QStringLiteral(
            "The Chat Client always exists in the taskbar, enabling you to ALT-TAB back and forth to it"),
        QStringLiteral("The Chat Client never takes up a slot in the taskbar"),
        QStringLiteral("The Client shows up in the taskbar whenever you minimize it")};
    const QString taskbarCaptions[3] = {QStringLiteral("Always"), QStringLiteral("Never"),
                                        QStringLiteral("When Minimized")};
    const int taskbarLefts[3] = {75, 1035, 1995};
    const int taskbarWidths[3] = {900, 900, 1695};
    // The index of a button is the value kept in G.ShowInTaskbar: 0 always, 1 never, 2 when
    // minimized. Form_Load and cmdApply_Click both depend on this order.
    for (int i = 0; i < 3; ++i) {
        optTaskbar[i] = optionButton(fraTaskbar, QStringLiteral("optTaskbar%1").arg(i), taskbarCaptions[i],
                                     taskbarTips[i]);
        place(optTaskbar[i], taskbarLefts[i], 255, taskbarWidths[i], kRow);
    }

    lblPingInterval = plainLabel(tab, QStringLiteral("Ping Interval (ms):"));
    place(lblPingInterval, right + 75, 915, 2100, kRow);
    txtPingInterval = new QLineEdit(tab);
    txtPingInterval->setObjectName(QStringLiteral("txtPingInterval"));
    txtPingInterval->setToolTip(
        QStringLiteral("Number of milliseconds between client-originated pings to the "
                       "server"));
    place(txtPingInterval, right + 2265, 885, 1005, 285);
    selectAllOnFocus(txtPingInterval);

    lblPluginChar = plainLabel(tab, QStringLiteral("Plugin Launch Character:"));
    place(lblPluginChar, right + 75, 1260, 2100, kRow);
    txtPluginChar = new QLineEdit(tab);
    txtPluginChar->setObjectName(QStringLiteral("txtPluginChar"));
    // A box that already holds its one character accepts no more typing, which is why the event
    // filter is installed: it selects the character as the focus arrives.
    txtPluginChar->setMaxLength(1);
    place(txtPluginChar, right + 2265, 1230, 330, 285);
    txtPluginChar->installEventFilter(this);

    frmSound = group(tab, "frmSound", QStringLiteral("Play Sound"));
    place(frmSound, right, 1590, rightWidth, 960);
    const QString soundTips[3] = {
        QStringLiteral("Always plays a sound when a chat message appears"),
        QStringLiteral("Never plays a sound when a chat message appears"),
        QStringLiteral("Plays a sound whenever a chat message appears if chat window is minimized")};
    const QString soundCaptions[3] = {QStringLiteral("Always"), QStringLiteral("Never"),
                                      QStringLiteral("When minimized")};
    // Same order and meaning as optPlaySound on the Sound tab, and the index is the value of
    // G.PlaySound. choosePlaySound keeps the two groups on the same button, so a change to one
    // group's order has to be made in the other too.
    for (int i = 0; i < 3; ++i) {
        optSound[i] =
            optionButton(frmSound, QStringLiteral("optSound%1").arg(i), soundCaptions[i], soundTips[i]);
        place(optSound[i], 75, 255 + i * kRow, 1800, kRow);
    }
    cmdSoundTab = button(frmSound, "cmdSoundTab", QStringLiteral("&Sounds"));
    place(cmdSoundTab, rightWidth - 1140, 300, 1035, 375);

    fraMultichannel = group(tab, "fraMultichannel", QStringLiteral("Multichannel Options"));
    place(fraMultichannel, right, 2640, rightWidth, 1860);
    g = fraMultichannel;
    chkForceChat = checkBox(g, "chkForceChat", QStringLiteral("Autoswitch when a chat message arrives"),
                            QStringLiteral("Automatically jump to the tab that an incoming chat appears on"));
    chkForceWhisper =
        checkBox(g, "chkForceWhisper", QStringLiteral("Autoswitch when a Whisper arrives"),
                 QStringLiteral("Automatically jump to the tab that an incoming whisper appears on"));
    chkForceMessage =
        checkBox(g, "chkForceMessage", QStringLiteral("Autoswitch when a Server Message arrives"),
                 QStringLiteral("Automatically jump to the tab that an incoming message appears on"));
    chkForceName = checkBox(g, "chkForceName", QStringLiteral("Autoswitch when your nickname appears"),
                            QStringLiteral("Automatically jump to the tab that an incoming chat appears on"));
    chkRememberChannels =
        checkBox(g, "chkRememberChannels", QStringLiteral("Remember secondary channels at logon"),
                 QStringLiteral("Automatically places you back in any secondary/tertiary channels "
                                "that you were previously in"));
    chkPreviewColor =
        checkBox(g, "chkPreviewColor", QStringLiteral("Change Preview Window color to active tab"),
                 QStringLiteral("The color of the preview window changes to match the active tab "
                                "color when you switch tabs"));
    chkMsgLight =
        checkBox(g, "chkMsgLight", QStringLiteral("Display lightbulb on Server Messages"),
                 QStringLiteral("Show the lightbulb icon on a tab when a server message comes in on a tab "
                                "that is not selected"));
    rows(fraMultichannel, {chkForceChat, chkForceWhisper, chkForceMessage, chkForceName, chkRememberChannels,
                           chkPreviewColor, chkMsgLight});
}

// Lays out the controls of the Sound tab. The list is still empty afterwards: fillSoundEvents adds
// its rows during Form_Load, when the switches in G are read.
void frmOptionsPanel::createSoundTab()
{
    QWidget* tab = fraSoundOptions;
    lstSoundEvents = new QListWidget(tab);
    lstSoundEvents->setObjectName(QStringLiteral("lstSoundEvents"));
    lstSoundEvents->setToolTip(QStringLiteral("Select a Sound Event"));
    place(lstSoundEvents, 120, 300, 4815, 3510);

    txtSound = new QLineEdit(tab);
    txtSound->setObjectName(QStringLiteral("txtSound"));
    // Shows a path but takes none: the user changes a row's file through cmdBrowse_Click, which
    // writes it to the settings as well.
    txtSound->setReadOnly(true);
    place(txtSound, 120, 3930, 5655, 285);
    cmdBrowse = button(tab, "cmdBrowse", QStringLiteral("&Browse"));
    place(cmdBrowse, 5895, 3885, 1170, 375);

    lblTestSound = plainLabel(tab, QStringLiteral("Test Sound"));
    lblTestSound->setAlignment(Qt::AlignHCenter);
    place(lblTestSound, 5175, 300, 1890, kRow);
    cmdPlay = button(tab, "cmdPlay", QString());
    cmdPlay->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    // The button has an icon and no caption, so the name gives a screen reader something to
    // announce.
    cmdPlay->setAccessibleName(QStringLiteral("Test Sound"));
    place(cmdPlay, 5805, 570, 630, 510);

    lblPlaySound = plainLabel(tab, QStringLiteral("Play Sound:"));
    place(lblPlaySound, 5175, 1350, 1890, kRow);
    const QString captions[3] = {QStringLiteral("Always"), QStringLiteral("Never"),
                                 QStringLiteral("When Minimized")};
    for (int i = 0; i < 3; ++i) {
        // These buttons are direct children of the tab's frame, so a further radio button put
        // straight into that frame would join their exclusive group.
        optPlaySound[i] = optionButton(tab, QStringLiteral("optPlaySound%1").arg(i), captions[i], QString());
        place(optPlaySound[i], 5175, 1620 + i * kRow, 1890, kRow);
    }

    lblSoundNote =
        note(tab, "lblSoundNote",
             QStringLiteral("NOTE:  Changes made to Sound Options are effective immediately.  You do "
                            "not need to click the \"APPLY\" button to make these changes effective."));
    place(lblSoundNote, 120, 4455, 6945, 900);
}

// Lays out the sample and its two colour buttons. The sample has no text yet: Show_Color_Sample
// writes it anew each time a colour changes, the first time during Form_Load.
void frmOptionsPanel::createColorTab()
{
    QWidget* tab = fraColorOptions;
    txtSample = new RichTextBox(tab);
    txtSample->setObjectName(QStringLiteral("txtSample"));
    txtSample->setLocked(true);
    place(txtSample, 600, 360, 5985, 3255);
    cmdTextColor = button(tab, "cmdTextColor", QStringLiteral("&Text Color"));
    place(cmdTextColor, 600, 3780, 1455, 375);
    cmdBackColor = button(tab, "cmdBackColor", QStringLiteral("&Back Color"));
    place(cmdBackColor, 5130, 3780, 1455, 375);
    lblColorNote = note(tab, "lblColorNote",
                        QStringLiteral("NOTE:  This window shows you how your own outbound chat messages and "
                                       "whispers will look to other users."));
    place(lblColorNote, 120, 4455, 6945, 900);
}

void frmOptionsPanel::createMacroTabs()
{
    auto macroBox = [](QWidget* parent, const QString& name) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(name);
        setPaletteColour(e, {QPalette::Base}, WinColor::toQColor(kMacroBoxBack));
        selectAllOnFocus(e);
        return e;
    };
    // Both macro tabs use the same grid. The tenth box starts at 660 + 9 * 375 = 4035 and ends at
    // 4320, above the controls placed at 4500.
    constexpr int firstRow = 660;
    constexpr int rowStep = 375;

    lblPresetNote =
        plainLabel(fraPresetMacros, QStringLiteral("Preset macros are activated by pressing CTRL and a "
                                                   "number on the chat screen"));
    place(lblPresetNote, 120, 300, 6945, kRow);
    // Top to bottom CTRL + 1 to CTRL + 9, then CTRL + 0.
    for (int row = 0; row < 10; ++row) {
        // The index is the digit pressed with CTRL, and G.Macro uses the same one. Row 0 gives (0
        // + 1) % 10 = 1, row 8 gives 9 and row 9 gives 0, so CTRL + 0 stands at the bottom while
        // its text stays in element 0.
        const int i = (row + 1) % 10;
        const int top = firstRow + row * rowStep;
        lblMacro[i] = plainLabel(fraPresetMacros, QStringLiteral("CTRL + %1").arg(i));
        place(lblMacro[i], 600, top + 30, 900, kRow);
        txtMacro[i] = macroBox(fraPresetMacros, QStringLiteral("txtMacro%1").arg(i));
        place(txtMacro[i], 1560, top, 5100, 285);
    }
    // Radio buttons despite the name, because one mode excludes the other. Element 0, Overlay,
    // stands for G.MacroOverlay being true and element 1, Append, for false.
    chkMacroOverlay[0] = optionButton(fraPresetMacros, QStringLiteral("chkMacroOverlay0"),
                                      QStringLiteral("Overlay"), QString());
    chkMacroOverlay[1] = optionButton(fraPresetMacros, QStringLiteral("chkMacroOverlay1"),
                                      QStringLiteral("Append"), QString());
    place(chkMacroOverlay[0], 1560, 4500, 1200, 285);
    place(chkMacroOverlay[1], 2880, 4500, 1200, 285);

    lblPopupNote =
        plainLabel(fraPopupMacros, QStringLiteral("Popup Macros are activated by right clicking on the "
                                                  "outbound chat text window"));
    place(lblPopupNote, 120, 300, 6945, kRow);
    for (int i = 0; i < 10; ++i) {
        const int top = firstRow + i * rowStep;
        // Labels count from 1 and elements from 0: "Macro 1" is txtPopupMacro[0] and
        // G.PopUpMacro[0]. Here the rows are not rotated as they are for the preset macros.
        lblPopupMacro[i] = plainLabel(fraPopupMacros, QStringLiteral("Macro %1").arg(i + 1));
        place(lblPopupMacro[i], 600, top + 30, 900, kRow);
        txtPopupMacro[i] = macroBox(fraPopupMacros, QStringLiteral("txtPopupMacro%1").arg(i));
        place(txtPopupMacro[i], 1560, top, 5100, 285);
    }
    chkAutosend = checkBox(fraPopupMacros, "chkAutosend",
                           QStringLiteral("Automatically send macro when clicked"), QString());
    place(chkAutosend, 1560, 4500, 5100, 285);
}

// Ties the controls to their handlers, once for each window. Because Form_Load sets off some of
// these handlers too, they have to cope with it: chkDisableExit_Click looks at PanelLoading, while
// the sound handlers merely store again the value that was just read from G.
void frmOptionsPanel::connectHandlers()
{
    // The signals that also fire on changes made by code, as the handlers expect.
    connect(tabOptions, &QTabBar::currentChanged, this, [this](int) { tabOptions_Click(); });
    // A click on the tab already selected selects it again.
    connect(tabOptions, &QTabBar::tabBarClicked, this, [this](int index) {
        // An index below 0 means the click missed the tabs. A click on another tab is left to
        // currentChanged, so the switch does not run twice.
        if (index >= 0 && index == tabOptions->currentIndex()) tabOptions_Click();
    });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdReturn, &QPushButton::clicked, this, [this] { cmdReturn_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(chkDisableExit, &QCheckBox::toggled, this, [this] { chkDisableExit_Click(); });
    connect(chkPing, &QCheckBox::toggled, this, [this] { chkPing_Click(); });
    connect(chkServerPopup, &QCheckBox::toggled, this, [this] { chkServerPopup_Click(); });
    connect(txtPluginChar, &QLineEdit::textChanged, this, [this] { txtPluginChar_Change(); });

    connect(cmdSoundTab, &QPushButton::clicked, this, [this] { cmdSoundTab_Click(); });
    for (int i = 0; i < 3; ++i) {
        // Choosing one button turns the previous one off, and both emit toggled. The button going
        // off is ignored, or its index would be stored as the new mode.
        connect(optSound[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) optSound_Click(i);
        });
        connect(optPlaySound[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) optPlaySound_Click(i);
        });
    }
    // A row is chosen by a click or the arrow keys, which select it; the focus entering the list
    // only makes a row current. A click on the chosen row runs the handler again.
    connect(lstSoundEvents, &QListWidget::itemSelectionChanged, this, [this] { lstSoundEvents_Click(); });
    // A click that selects a new row arrives here and through itemSelectionChanged. The handler
    // then shows the same path twice, which does no harm.
    connect(lstSoundEvents, &QListWidget::itemClicked, this, [this] { lstSoundEvents_Click(); });
    // A tick is part of the item's data, so a change of it arrives as itemChanged. The item is
    // turned into its row, which is also its index in kSoundEventRows.
    connect(lstSoundEvents, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { lstSoundEvents_ItemCheck(lstSoundEvents->row(item)); });
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(cmdPlay, &QPushButton::clicked, this, [this] { cmdPlay_Click(); });

    connect(cmdTextColor, &QPushButton::clicked, this, [this] { cmdTextColor_Click(); });
    connect(cmdBackColor, &QPushButton::clicked, this, [this] { cmdBackColor_Click(); });
}

bool frmOptionsPanel::eventFilter(QObject* watched, QEvent* e)
{
    // Catches the focus without a subclass of the line edit. The event is then handed to the base
    // class, whose answer decides whether it goes on to the box.
    if (watched == txtPluginChar && e->type() == QEvent::FocusIn) txtPluginChar_GotFocus();
    return Form::eventFilter(watched, e);
}

// ===================================================================================
// Opening, the load and the tab switch
// ===================================================================================

void frmOptionsPanel::showOnTab(int n)
{
    // Stays null if the step below does not get as far as its assignment, and the call then ends
    // without showing anything.
    frmOptionsPanel* panel = nullptr;
    step([&] { panel = &Forms::get<frmOptionsPanel>(); });
    if (!panel) return;
    step([&] { panel->show(); });
    step([&] { WindowHelpers::bringToFront(panel); });
    // Comes last, so the tab is chosen on a panel whose load has had its chance to run. n counts
    // from 1.
    step([&] { panel->selectOptionsTab(n); });
}

// Copies the settings in G into the controls. Many of these assignments emit signals, so handlers
// run in the middle of the load, and the steps are ordered with that in mind. When it ends nothing
// counts as changed, neither the Disable Exit box nor either colour.
void frmOptionsPanel::Form_Load()
{
    frmClient* main = Forms::find<frmClient>();
    step([&] { DialogKit::centreOnMainWindow(this); });

    // 1.
    PanelLoading = true;
    DisableExitChanged = false;
    // The state the box starts from. chkDisableExit_Click compares the box with it to find out
    // whether there is anything for Apply to flip.
    LoadedDisableExit = G.DisableExit;

    // 2. Each tick that changes a box runs its Click.
    const std::pair<QCheckBox*, bool> ticks[] = {
        {chkSave, G.Autosave},
        {chkSplash, G.SplashScreen},
        {chkConnect, G.AutoConnect},
        {chkPing, G.PingServer},
        {chkPreview, G.ShowPreviewWindow},
        {chkAutoCheck, G.AutoCheck},
        {chkUdpTimeout, G.UdpTimeoutFlag},
        {chkToolbar, G.UseToolbar},
        {chkArrows, G.UseArrows},
        {chkLaunchLinks, G.LaunchLinks},
        {chkUseEmoticons, G.UseEmoticons},
        {chkDisableExit, G.DisableExit},
        {chkResetSocket, G.ResetSocket},
        {chkPopup, G.MessagePopup},
        {chkServerPopup, G.ServerPopup},
        {chkServerNothing, G.ServerNothing},
        {chkNamePopup, G.NamePopup},
        {chkWhisperPopup, G.WhisperPopup},
        {chkPrivatePopup, G.PrivatePopup},
        {chkActiveSmiley, G.SmileyOnActiveOnly},
        {chkForceChat, G.ForceTabChat},
        {chkForceWhisper, G.ForceTabWhisper},
        {chkForceMessage, G.ForceTabMessage},
        {chkForceName, G.ForceTabName},
        {chkRememberChannels, G.RememberChannels},
        {chkPreviewColor, G.PreviewFollowsTab},
        {chkMsgLight, G.TabMessageLight},
    };
    for (const auto& tick : ticks)
        step([&] { tick.first->setChecked(tick.second); });
    // This line and the next set outright what chkServerPopup_Click and chkPing_Click would do,
    // because those may not have run: setChecked emits toggled just when the state changes. With
    // G.PingServer false the new, unticked box stays silent, and the interval would be left
    // enabled.
    step([&] { chkServerNothing->setEnabled(!G.ServerPopup); });
    step([&] { txtPingInterval->setEnabled(G.PingServer); });

    // 3. A value outside 0 to 2 selects no button of its group.
    step([&] {
        // A group left empty is read by Apply as the last choice: a stored 7 selects no button and
        // is written back as 2. The range test also keeps the value from indexing outside the
        // array.
        if (G.ShowInTaskbar >= 0 && G.ShowInTaskbar <= 2) optTaskbar[G.ShowInTaskbar]->setChecked(true);
    });
    step([&] {
        // Ticking the button runs optSound_Click, and through choosePlaySound the group on the
        // Sound tab follows at this point.
        if (G.PlaySound >= 0 && G.PlaySound <= 2) optSound[G.PlaySound]->setChecked(true);
    });

    // 4.
    step([&] { txtPingInterval->setText(QString::number(G.PingInterval)); });
    // The box cuts a longer stored value to its first character, and a single space is turned into
    // a backslash by txtPluginChar_Change.
    step([&] { txtPluginChar->setText(G.PlugInChar); });

    // 5.
    PanelLoading = false;

    // 6.
    step([&] { fillSoundEvents(); });

    // 7. The sample shows the selected chat tab's colours.
    step([&] {
        // Without a main window the sample falls back to tab 1. Tabs count from 1 up to and
        // including kTabs, so element 0 of the colour arrays is not read here.
        const int t = main ? main->selectedTab() : 1;
        if (t < 1 || t > Globals::kTabs) return;
        SampleTextColor = colourValue(G.ChatTextColor[t]);
        SampleBackColor = colourValue(G.ChatBackColor[t]);
        Show_Color_Sample(SampleTextColor, SampleBackColor);
    });
    // The colours now in the sample came from the settings and not from the user, so applyColours
    // is free to replace them with those of the tab selected at that time.
    textColorPicked_ = false;
    backColorPicked_ = false;

    // 8.
    for (int i = 0; i < 10; ++i)
        step([&] { txtMacro[i]->setText(G.Macro[i]); });
    step([&] { chkMacroOverlay[G.MacroOverlay ? 0 : 1]->setChecked(true); });
    for (int i = 0; i < 10; ++i)
        step([&] { txtPopupMacro[i]->setText(G.PopUpMacro[i]); });
    step([&] { chkAutosend->setChecked(G.PopupMacroAutosend); });
}

// Selects a tab by its number from 1, so 1 is index 0 of the bar; a number outside the bar is
// ignored. Running the switch for a tab that is already selected shows its frame again and, on
// General and Sound, sets the play-sound group from G once more.
void frmOptionsPanel::selectOptionsTab(int n)
{
    if (n < 1 || n > tabOptions->count()) return;
    // Qt says nothing when the tab is selected already; the switch runs all the same.
    if (tabOptions->currentIndex() == n - 1)
        tabOptions_Click();
    else
        tabOptions->setCurrentIndex(n - 1);
}

void frmOptionsPanel::Hide_Option_Frames()
{
    for (QGroupBox* frame :
         {fraPopupMacros, fraPresetMacros, fraGeneralOptions, fraColorOptions, fraSoundOptions})
        step([&] { frame->setVisible(false); });
}

void frmOptionsPanel::tabOptions_Click()
{
    // With no current tab the caption is empty, no branch matches, and all the frames stay hidden.
    const QString caption = tabOptions->tabText(tabOptions->currentIndex()).toUpper();
    auto showOnly = [this](QGroupBox* frame) {
        // Hiding comes first: in the other order the frame just shown would be hidden again with
        // the rest.
        step([&] { Hide_Option_Frames(); });
        step([&] { frame->setVisible(true); });
    };
    if (caption == QLatin1String("PRESET MACROS")) {
        showOnly(fraPresetMacros);
    } else if (caption == QLatin1String("POPUP MACROS")) {
        showOnly(fraPopupMacros);
    } else if (caption == QLatin1String("GENERAL")) {
        showOnly(fraGeneralOptions);
        // Brings the group into line with G.PlaySound as the tab opens. If the right button is on
        // already, setChecked emits nothing and no handler runs.
        step([&] {
            if (G.PlaySound >= 0 && G.PlaySound <= 2) optSound[G.PlaySound]->setChecked(true);
        });
    } else if (caption == QLatin1String("COLOR")) {
        showOnly(fraColorOptions);
    } else if (caption == QLatin1String("SOUND")) {
        showOnly(fraSoundOptions);
        step([&] {
            if (G.PlaySound >= 0 && G.PlaySound <= 2) optPlaySound[G.PlaySound]->setChecked(true);
        });
    } else {
        step([&] { Hide_Option_Frames(); });
    }
}

// ===================================================================================
// Apply, OK and Cancel
// ===================================================================================

void frmOptionsPanel::cmdApply_Click()
{
    // Null when there is no main window. The settings are stored in G all the same, and the steps
    // that act on that window are left out.
    frmClient* main = Forms::find<frmClient>();

    // 1.
    step([&] {
        G.UseArrows = chkArrows->isChecked();
        G.AutoCheck = chkAutoCheck->isChecked();
        G.AutoConnect = chkConnect->isChecked();
        // Has to be stored before the next step, which copies it into LoadedDisableExit.
        G.DisableExit = chkDisableExit->isChecked();
    });
    // 2. The Close item flips only when the box differs from what it was at the load.
    step([&] {
        // Toggle_Close_Button flips and does not set, so it must run once for each real change.
        // With false loaded and the box now ticked, the first Apply flips the item, lowers the
        // flag and remembers true; a second Apply returns here.
        if (!DisableExitChanged) return;
        Toggle_Close_Button();
        DisableExitChanged = false;
        LoadedDisableExit = G.DisableExit;
    });
    // 3.
    step([&] {
        G.ForceTabChat = chkForceChat->isChecked();
        G.ForceTabMessage = chkForceMessage->isChecked();
        G.ForceTabName = chkForceName->isChecked();
        G.ForceTabWhisper = chkForceWhisper->isChecked();
        G.LaunchLinks = chkLaunchLinks->isChecked();
        G.TabMessageLight = chkMsgLight->isChecked();
        G.NamePopup = chkNamePopup->isChecked();
        G.PingServer = chkPing->isChecked();
        G.MessagePopup = chkPopup->isChecked();
    });
    // 4. At every Apply, also when the user has hidden the preview from its own menu.
    step([&] {
        const bool on = chkPreview->isChecked();
        G.ShowPreviewWindow = on;
        frmOnTop& preview = Forms::get<frmOnTop>();
        step([&] { preview.setVisible(on); });
        step([&] { Set_Always_On_Top(&preview, on); });
        if (!main) return;
        step([&] {
            // These menu entries appear and disappear together with the preview. While it is
            // shown, the entry for showing it is greyed as well, since there is nothing left for
            // it to do.
            for (QAction* item : {main->popChatDashes, main->popShowPreview, main->popRestore})
                item->setVisible(on);
            if (on) main->popShowPreview->setEnabled(false);
        });
    });
    // 5.
    step([&] {
        G.PreviewFollowsTab = chkPreviewColor->isChecked();
        G.PrivatePopup = chkPrivatePopup->isChecked();
        G.RememberChannels = chkRememberChannels->isChecked();
        G.ResetSocket = chkResetSocket->isChecked();
        G.Autosave = chkSave->isChecked();
        // A greyed box keeps its tick, so the choice is stored even while chkServerPopup has it
        // disabled.
        G.ServerNothing = chkServerNothing->isChecked();
        G.SmileyOnActiveOnly = chkActiveSmiley->isChecked();
        G.ServerPopup = chkServerPopup->isChecked();
        G.SplashScreen = chkSplash->isChecked();
        G.UseToolbar = chkToolbar->isChecked();
    });
    // 6.
    step([&] {
        if (main) main->Activate_Toolbar(G.UseToolbar);
    });
    // The preview may just have been shown and put on top, so the panel is raised again after that
    // step.
    step([&] { WindowHelpers::bringToFront(this); });
    // 7.
    step([&] {
        G.UdpTimeoutFlag = chkUdpTimeout->isChecked();
        G.UseEmoticons = chkUseEmoticons->isChecked();
        G.WhisperPopup = chkWhisperPopup->isChecked();
    });
    // 8. A number beyond 32 bits keeps the interval; the box keeps what was typed.
    step([&] {
        if (const auto typed = wholeNumber(txtPingInterval->text())) G.PingInterval = *typed;
        // Typed "5000" becomes 10000, "70000" becomes 62000, and "abc", which reads as 0, becomes
        // 10000. If the typed number did not fit, the clamp still corrects a kept interval that
        // lay outside the limits.
        G.PingInterval = std::clamp<int32_t>(G.PingInterval, 10000, 62000);
        if (main) main->tmrPing.setInterval(G.PingInterval);
    });
    // 9.
    step([&] {
        // Taken once for both uses below. Without a main window it counts as not minimised.
        const bool minimised = main && (main->windowState() & Qt::WindowMinimized);
        if (optTaskbar[0]->isChecked()) {
            G.ShowInTaskbar = 0;
        } else if (optTaskbar[1]->isChecked()) {
            G.ShowInTaskbar = 1;
        } else {
            // Reached for the third button and also when no button of the group is on.
            G.ShowInTaskbar = 2;
            if (minimised) step([&] { WindowHelpers::bringToFront(this); });
        }
        frmTaskbar::applyShowInTaskbar(G.ShowInTaskbar, minimised);
    });
    // 10.
    step([&] { G.PlaySound = optSound[0]->isChecked() ? 0 : optSound[1]->isChecked() ? 1 : 2; });
    // 11.
    step([&] { G.PlugInChar = txtPluginChar->text(); });
    // 12.
    step([&] { applyColours(); });
    // 13.
    step([&] {
        for (int i = 0; i < 10; ++i)
            G.Macro[i] = txtMacro[i]->text();
        G.MacroOverlay = chkMacroOverlay[0]->isChecked();
        for (int i = 0; i < 10; ++i)
            G.PopUpMacro[i] = txtPopupMacro[i]->text();
        G.PopupMacroAutosend = chkAutosend->isChecked();
    });
    // 14.
    step([&] {
        // Comes after the step that stores the macros, so the new texts are in G by the time the
        // main window loads its menu.
        if (main) main->Load_Popup_Macros();
    });
}

// Gives the sample's colours to the chat tab selected at this moment, which need not be the one
// the panel was opened on. Say it opened on tab 1, the user picks a text colour, the chat moves to
// tab 2 and Apply is pressed: tab 2 gets the picked text colour and keeps its own background, and
// tab 1 is left alone.
void frmOptionsPanel::applyColours()
{
    frmClient* main = Forms::find<frmClient>();
    if (!main) return;
    const int t = main->selectedTab();
    if (t < 1 || t > Globals::kTabs) return;

    // A colour not picked since the load or the last Apply is the selected tab's own: an Apply
    // on other options never carries one tab's colours over to another.
    if (!textColorPicked_) step([&] { SampleTextColor = colourValue(G.ChatTextColor[t]); });
    if (!backColorPicked_) step([&] { SampleBackColor = colourValue(G.ChatBackColor[t]); });
    // With both colours picked the sample already shows them, so it is drawn again just when one
    // was replaced above.
    if (!textColorPicked_ || !backColorPicked_)
        step([&] { Show_Color_Sample(SampleTextColor, SampleBackColor); });
    // A pick counts for one Apply. The next one, perhaps on another tab, starts again from that
    // tab's own colours.
    textColorPicked_ = false;
    backColorPicked_ = false;

    // For a colour that was not picked this writes the tab's own value back, now in the
    // eight-digit form.
    step([&] { G.ChatBackColor[t] = colourText(SampleBackColor); });
    // Read back from the stored text rather than taken from the sample, so the windows are painted
    // with what the settings hold.
    const QColor back = WinColor::toQColor(colourValue(G.ChatBackColor[t]));
    // The message window gets a new background here; text already in it is not recoloured.
    step([&] { main->txtMessages[t]->setBackColor(back); });
    step([&] {
        // A "(none)" tab's input line keeps the grey of the tab switch.
        if (main->tabCaption(t) != kNone)
            setPaletteColour(main->txtSend, {QPalette::Base, QPalette::Window}, back);
    });
    step([&] { setPaletteColour(main->lstUsers[t], {QPalette::Base, QPalette::Window}, back); });
    step([&] {
        // The preview is handed the settings text and not the QColor. It is looked up with find,
        // and if there is none this is passed over.
        if (frmOnTop* preview = Forms::find<frmOnTop>()) preview->setBackColour(G.ChatBackColor[t]);
    });
    step([&] { G.ChatTextColor[t] = colourText(SampleTextColor); });
    step([&] {
        // Applies to a "(none)" tab as well: the exception above concerns the background alone.
        setPaletteColour(main->txtSend, {QPalette::Text, QPalette::WindowText},
                         WinColor::toQColor(colourValue(G.ChatTextColor[t])));
    });
}

// Apply has to come first, because it reads the controls of the window that is then unloaded.
void frmOptionsPanel::cmdReturn_Click()
{
    cmdApply_Click();
    Forms::unloadForm(this);
}

// The controls that wait for Apply are simply not read, so their changes go with the window and
// nothing has to be put back.
void frmOptionsPanel::cmdCancel_Click()
{
    Forms::unloadForm(this);
}

// ===================================================================================
// Small handlers of the General tab
// ===================================================================================

void frmOptionsPanel::chkDisableExit_Click()
{
    // During the load the box is set from G, which is not a change made by the user.
    if (PanelLoading) return;
    // Compared with the loaded state instead of being set to true on each click: ticking the box
    // and unticking it again ends as unchanged, and Apply then leaves the Close item as it is.
    DisableExitChanged = chkDisableExit->isChecked() != LoadedDisableExit;
}

// Greys the interval but leaves its text in place. Apply reads that text even while pings are off,
// so a number typed earlier is still stored.
void frmOptionsPanel::chkPing_Click()
{
    txtPingInterval->setEnabled(chkPing->isChecked());
}

// Greys the smiley option while server messages pop the window up. Its tick is left alone and can
// be changed again once the popup is switched off.
void frmOptionsPanel::chkServerPopup_Click()
{
    chkServerNothing->setEnabled(!chkServerPopup->isChecked());
}

// setText emits textChanged and so calls this handler a second time, but that call finds the
// backslash and stops. Clearing the box and typing a space over its character both end this way.
void frmOptionsPanel::txtPluginChar_Change()
{
    // Never empty or blank: the prefix falls back to the backslash.
    if (txtPluginChar->text().trimmed().isEmpty()) txtPluginChar->setText(QStringLiteral("\\"));
}

void frmOptionsPanel::txtPluginChar_GotFocus()
{
    // Typing replaces the one character.
    txtPluginChar->setSelection(0, 1);
}

// ===================================================================================
// Sound tab and the play-sound groups
// ===================================================================================

bool* frmOptionsPanel::soundSwitch(int row) const
{
    // Returns a pointer into G, so a write through it changes the live setting at once. A row
    // outside the table gives null, here and in soundFile; the handlers test for that instead of
    // checking the row themselves.
    return row >= 0 && row < kSoundEvents ? &(G.*kSoundEventRows[row].play) : nullptr;
}

QString* frmOptionsPanel::soundFile(int row) const
{
    return row >= 0 && row < kSoundEvents ? &(G.*kSoundEventRows[row].file) : nullptr;
}

// Adds a row for each entry of the table and ticks those that are switched on. The list is not
// cleared first, so a second call on the same window would double the rows, and the new ones would
// lie beyond the table. Form_Load is the place that calls it.
void frmOptionsPanel::fillSoundEvents()
{
    // 1.
    step([&] {
        for (const SoundEventRow& r : kSoundEventRows) {
            auto* item = new QListWidgetItem(QLatin1String(r.text));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Done before addItem, because an item outside a list emits no itemChanged. Unticked
            // afterwards, it would reach lstSoundEvents_ItemCheck and store false over the very
            // switch that the loop below is about to read.
            item->setCheckState(Qt::Unchecked);
            lstSoundEvents->addItem(item);
        }
    });
    // 2. Each tick runs the ItemCheck, which stores the same switch again.
    for (int row = kSoundEvents - 1; row >= 0; --row)
        step([&] {
            // The loop keeps the row inside the table, so soundSwitch cannot return null here and
            // its result is used without a test.
            if (*soundSwitch(row)) lstSoundEvents->item(row)->setCheckState(Qt::Checked);
        });
    // 3.
    step([&] {
        if (G.PlaySound >= 0 && G.PlaySound <= 2) optPlaySound[G.PlaySound]->setChecked(true);
    });
}

// Stores a row's tick in its switch. itemChanged does not say what has changed, so the state is
// read anew from the row each time.
void frmOptionsPanel::lstSoundEvents_ItemCheck(int row)
{
    bool* on = soundSwitch(row);
    if (!on) return;
    *on = lstSoundEvents->item(row)->checkState() == Qt::Checked;
}

int frmOptionsPanel::chosenSoundRow() const
{
    // Looks at the selection and not at the current row, so a row that merely received the focus
    // is not taken as chosen. Anything but exactly one selected row gives -1, for which soundFile
    // returns null, and the handlers for the path, Browse and Play then do nothing.
    const QList<QListWidgetItem*> chosen = lstSoundEvents->selectedItems();
    return chosen.size() == 1 ? lstSoundEvents->row(chosen.first()) : -1;
}

void frmOptionsPanel::lstSoundEvents_Click()
{
    const QString* file = soundFile(chosenSoundRow());
    if (!file) return;
    txtSound->setText(*file);
    txtSound->setToolTip(plainTip(txtSound->text()));
}

void frmOptionsPanel::cmdBrowse_Click()
{
    // The pointer is taken before the dialog opens, so the path goes to the row that was chosen
    // when Browse was pressed.
    QString* file = soundFile(chosenSoundRow());
    if (!file) return;
    FileDialogRequest req;
    req.filter = QStringLiteral("Sound Files (*.wav)|*.wav");
    const QString chosen = prompts().openFile(req);
    // An empty answer leaves the row's file, the text box and G.SelectedSoundFile as they were.
    if (chosen.isEmpty()) return;
    G.SelectedSoundFile = chosen;
    *file = G.SelectedSoundFile;
    // The tooltip keeps the previous path until a row is clicked again.
    txtSound->setText(G.SelectedSoundFile);
}

void frmOptionsPanel::cmdPlay_Click()
{
    // The row's switch and the play-sound mode do not matter to a test; muting does.
    if (const QString* file = soundFile(chosenSoundRow())) Play_Sound_File(*file, 1);
}

void frmOptionsPanel::optSound_Click(int index)
{
    choosePlaySound(index);
}

void frmOptionsPanel::optPlaySound_Click(int index)
{
    choosePlaySound(index);
}

// Stores the mode and brings both radio groups to it. A setChecked that changes a button emits
// toggled and comes back here, but this ends by itself. A click on Never in the General tab stores
// 1 and ticks optPlaySound[1], which calls this again with 1; by then both buttons are on and
// nothing more is emitted.
void frmOptionsPanel::choosePlaySound(int index)
{
    if (index < 0 || index > 2) return;
    G.PlaySound = static_cast<int16_t>(index);
    // Apply reads the General tab's group: both groups show the mode chosen in either, also
    // before the other tab is visited.
    step([&] { optSound[index]->setChecked(true); });
    step([&] { optPlaySound[index]->setChecked(true); });
}

void frmOptionsPanel::cmdSoundTab_Click()
{
    selectOptionsTab(SoundTab);
}

// ===================================================================================
// Color tab
// ===================================================================================

void frmOptionsPanel::Show_Color_Sample(const int32_t& textColor, const int32_t& backColor)
{
    // Rebuilds the sample from nothing in a fixed order: two lines in the user's colour, then the
    // server's line. That line has to be added after the colouring step, which takes in all the
    // text present, or it would lose its black.
    RichTextBox* s = txtSample;
    // 1.
    step([&] { s->clearText(); });
    step([&] { s->setBackColor(WinColor::toQColor(backColor)); });
    // 2.
    step([&] {
        s->setSelStart(0);
        s->setSelBold(false);
        s->setSelText(QStringLiteral("Normal Chat Message\r\n"));
    });
    // 3.
    step([&] {
        // Goes to the end first, so the bold applies to the whisper and not to the line above it.
        s->setSelStart(s->textLength());
        s->setSelBold(true);
        s->setSelText(QStringLiteral("Whispered Chat Message\r\n"));
    });
    // 4.
    step([&] {
        // Selects both lines at once, since chat and whispers have the same colour and differ in
        // weight alone.
        s->setSelStart(0);
        s->setSelLength(s->textLength());
        s->setSelColor(WinColor::toQColor(textColor));
    });
    // 5.
    step([&] {
        s->setSelStart(s->textLength());
        s->setSelColor(Qt::black);
        s->setSelBold(true);
        s->setSelText(QStringLiteral("Message from the Chat Server"));
    });
}

// Opens the colour dialog on the sample's present text colour; cancelling leaves the colour and
// its flag as they were. An accepted colour counts as picked even if it is the old one, and the
// next Apply gives it to whichever tab is selected then. Until that Apply the settings are not
// touched.
void frmOptionsPanel::cmdTextColor_Click()
{
    QColor c = WinColor::toQColor(SampleTextColor);
    if (!prompts().chooseColor(c)) return;
    SampleTextColor = WinColor::fromQColor(c);
    textColorPicked_ = true;
    Show_Color_Sample(SampleTextColor, SampleBackColor);
}

// Takes the same course as cmdTextColor_Click, for the background. The two flags are separate, so
// a tab can receive a new background and keep its own text colour.
void frmOptionsPanel::cmdBackColor_Click()
{
    QColor c = WinColor::toQColor(SampleBackColor);
    if (!prompts().chooseColor(c)) return;
    SampleBackColor = WinColor::fromQColor(c);
    backColorPicked_ = true;
    Show_Color_Sample(SampleTextColor, SampleBackColor);
}
