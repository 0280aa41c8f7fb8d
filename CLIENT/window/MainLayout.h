#pragma once
// The main window's layout as formulas on its inner area, in twips: the gaps its load
// measures, the minimum size, and where each resize puts the controls. No widgets:
// frmClient reads the controls into these records and applies the result.

#include <cstdint>

namespace MainLayout {

struct Rect
{
    int left = 0, top = 0, width = 0, height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
};

// The smallest outer size of the window, and the original window's borders, caption
// and menu bar, which our inner area does not include.
inline constexpr int16_t MinWidth = 7635;
inline constexpr int16_t MinHeight = 5685;
inline constexpr int kOuterExtraWidth = 120;
inline constexpr int kOuterExtraHeight = 690;
// So the inner area is never smaller than designed: 7515 x 4995.
inline constexpr int kMinInnerWidth = MinWidth - kOuterExtraWidth;
inline constexpr int kMinInnerHeight = MinHeight - kOuterExtraHeight;

// The designed places, for measuring and for tests (frame-relative where the control lies in fraChat).
inline constexpr Rect kTxtMessages{90, 360, 5415, 2085};
inline constexpr Rect kLstUsers{5580, 360, 1680, 2085};
inline constexpr Rect kTxtSend{135, 2475, 5415, 480};
inline constexpr Rect kChkWhisper{180, 2970, 1020, 285};
inline constexpr Rect kLblMessage{90, 3375, 6585, 195};
inline constexpr int kLblAwayHeight = 195;
inline constexpr int kLblDNDHeight = 195;
// Panels 1 to 4; 5 takes the rest. Each is as narrow as its longest text allows, so that at
// the smallest width panel 5 still has room for "ADMINISTRATOR".
inline constexpr int kPanelWidths[5] = {1200, 900, 2220, 1080, 0};
inline constexpr int kFraChatTop = 765;
// The toolbar's bottom: the tab strip starts there rather than one pixel under it.
inline constexpr int kTabChatTop = 420;
// The Broadcast box ends where the upgrade button begins instead of one pixel under it.
inline constexpr int kChkBroadcastWidth = 1155;

struct Gaps
{
    int16_t MarginBottom = 0;
    int16_t MarginRight = 0;
    int16_t SendToListGap = 0;
    int16_t UserListRightGap = 0;
    int16_t SendBottomGap = 0;
    int16_t MessageBottomGap = 0;
    int16_t CheckBoxBottomGap = 0;
};

// What the measure reads: the inner size and the places of five controls.
struct Measured
{
    int width = 0, height = 0;
    Rect txtMessages = kTxtMessages;
    Rect lstUsers = kLstUsers;
    Rect txtSend = kTxtSend;
    Rect lblMessage = kLblMessage;
    Rect chkWhisper = kChkWhisper;
};

// The seven gaps, in the order the load measures them.
Gaps measure(const Measured& m);

// What the resize reads and never changes.
struct Fixed
{
    int txtMessagesLeft = kTxtMessages.left;
    int txtMessagesTop = kTxtMessages.top;
    int lstUsersTop = kLstUsers.top;
    int lstUsersWidth = kLstUsers.width;
    int txtSendLeft = kTxtSend.left;
    int txtSendHeight = kTxtSend.height;
    int lblMessageHeight = kLblMessage.height;
    int lblAwayHeight = kLblAwayHeight;
    int lblDNDHeight = kLblDNDHeight;
    int panelWidths = kPanelWidths[0] + kPanelWidths[1] + kPanelWidths[2] + kPanelWidths[3];
    // How far the frame lies below its designed top, where the platform's row of tabs is
    // taller than designed. The frame's controls keep their distance to the window's
    // bottom all the same: the panes give up the difference.
    int frameShift = 0;
};

struct Placement
{
    int width = 0, height = 0; // the inner size laid out: at least the minimum
    Rect txtMessages;          // every pane, 0 to 6
    Rect lstUsers;             // every list, 0 to 6
    Rect txtSend;
    int lblUserListLeft = 0;
    int lblMessageTop = 0;
    int checkBoxTop = 0; // chkWhisper, chkBroadcast, cmdUpgrade, lblAway, lblDND (in the frame)
    int debugTop = 0;    // txtDebug, on the window: the check boxes' top taken as the window's
    int lblAlertTop = 0;
    int lblMuteTop = 0;
    int fraChatWidth = 0, fraChatHeight = 0;
    int tabChatWidth = 0, tabChatHeight = 0;
    int panel5Width = 0;
};

// The inner size raised to the minimum, each direction on its own.
int boundedWidth(int width);
int boundedHeight(int height);

// The resize's layout at an inner size (raised to the minimum first).
Placement arrange(const Gaps& gaps, const Fixed& fixed, int width, int height);

} // namespace MainLayout
