/*
 * Turns control positions into distances from the window's right and bottom edges, then rebuilds
 * positions from those distances at another size. The gaps from measure go into arrange with the
 * fixed sizes, so measuring must come first. Nothing is kept between calls, and both sides must
 * use the same units and origins.
 */
#include "window/MainLayout.h"

#include <algorithm>
#include <limits>

namespace MainLayout {

namespace {

int16_t narrow(int v)
{
    // Clamps before the cast, so an oversized distance saturates instead of wrapping: 40000
    // becomes 32767.
    return static_cast<int16_t>(
        std::clamp(v, int(std::numeric_limits<int16_t>::min()), int(std::numeric_limits<int16_t>::max())));
}

} // namespace

Gaps measure(const Measured& m)
{
    Gaps g;
    g.MarginBottom = narrow(m.height - m.txtMessages.bottom());
    g.MarginRight = narrow(m.width - m.txtMessages.right());
    // Taken from the input line's width, not its right edge, so arrange gets a width straight
    // back: 5580 - 5415 = 165.
    g.SendToListGap = narrow(m.lstUsers.left - m.txtSend.width);
    // Runs from the list's left edge and so includes the list's own width.
    g.UserListRightGap = narrow(m.width - m.lstUsers.left);
    g.SendBottomGap = narrow(m.height - m.txtSend.top);
    g.MessageBottomGap = narrow(m.height - m.lblMessage.top);
    g.CheckBoxBottomGap = narrow(m.height - m.chkWhisper.top);
    return g;
}

int boundedWidth(int width)
{
    return std::max(width, kMinInnerWidth);
}

int boundedHeight(int height)
{
    return std::max(height, kMinInnerHeight);
}

Placement arrange(const Gaps& gaps, const Fixed& fixed, int width, int height)
{
    Placement p;
    const int W = boundedWidth(width);
    const int H = boundedHeight(height);
    p.width = W;
    p.height = H;

    // The height as the frame's controls see it.
    const int Hf = H - fixed.frameShift;

    // The panes and lists stretch; nothing ever goes below zero size.
    p.txtMessages.left = fixed.txtMessagesLeft;
    p.txtMessages.top = fixed.txtMessagesTop;
    // With the designed places at height 4995 the gap is 2550, giving back 4995 - (360 + 2550) =
    // 2085.
    p.txtMessages.height = std::max(0, Hf - (fixed.txtMessagesTop + gaps.MarginBottom));
    p.txtMessages.width = std::max(0, W - (fixed.txtMessagesLeft + gaps.MarginRight));

    p.lstUsers.left = W - gaps.UserListRightGap;
    p.lstUsers.top = fixed.lstUsersTop;
    p.lstUsers.width = fixed.lstUsersWidth;
    // Down beside the input line.
    p.lstUsers.height = p.txtMessages.height + fixed.txtSendHeight;

    p.txtSend.left = fixed.txtSendLeft;
    p.txtSend.top = Hf - gaps.SendBottomGap;
    // Needs the list's new left edge, so the list is placed first.
    p.txtSend.width = std::max(0, p.lstUsers.left - gaps.SendToListGap);
    p.txtSend.height = fixed.txtSendHeight;

    p.lblUserListLeft = p.lstUsers.left;
    p.lblMessageTop = Hf - gaps.MessageBottomGap;
    p.checkBoxTop = Hf - gaps.CheckBoxBottomGap;
    // Uses H, not Hf, because a frame shift must not move a control placed on the window.
    p.debugTop = H - gaps.CheckBoxBottomGap;
    p.lblAlertTop = p.checkBoxTop + fixed.lblDNDHeight;
    p.lblMuteTop = p.checkBoxTop + fixed.lblAwayHeight;

    p.fraChatHeight = 2 * fixed.lblMessageHeight + p.lblMessageTop;
    p.fraChatWidth = p.lstUsers.width + p.lstUsers.left + 100;
    // 3.5 times the status line's height, rounded half up; the tab strip lies on the
    // window, so a lower frame does not shorten it.
    p.tabChatHeight = (7 * fixed.lblMessageHeight + 1) / 2 + p.lblMessageTop + fixed.frameShift + 100;
    p.tabChatWidth = p.lstUsers.width + p.lstUsers.left + 180;

    p.panel5Width = std::max(0, W - fixed.panelWidths);
    return p;
}

} // namespace MainLayout
