// The main window's layout: the formulas on their own, then the real window at several
// sizes with every control checked against the window, the frame and each other.

#include "platform/RichTextBox.h"
#include "platform/Screen.h"
#include "settings/Globals.h"
#include "window/MainLayout.h"
#include "window/MainWindowTestSupport.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QScrollBar>
#include <QTextBlock>

namespace {

using MainLayout::Placement;

// Checks how the main window shares out its space, first as plain arithmetic in twips and then on
// the live window in pixels. The formulas work in two steps: measure turns one size into gaps, and
// arrange turns those gaps and a later size into places. The gaps measured here at 7515 x 4995
// serve the formula tests and the test of what the window itself measured on loading. The window
// tests load and show the form, set its inner area, let events run and only then read the
// geometry.
MainLayout::Gaps designedGaps()
{
    MainLayout::Measured m;
    m.width = 7515;
    m.height = 4995;
    return MainLayout::measure(m);
}

} // namespace

// ---- The formulas ----

TEST(MainLayoutTest, TheDesignedSizeGivesBackTheDesignedPlaces)
{
    const MainLayout::Gaps g = designedGaps();
    // Apart from SendToListGap, a gap here is the whole width or height less a designed place.
    // 2445 is the pane's bottom, 360 + 2085, and 5505 its right edge, 90 + 5415, so these two come
    // to 2550 and 2010.
    EXPECT_EQ(g.MarginBottom, 4995 - 2445);
    EXPECT_EQ(g.MarginRight, 7515 - 5505);
    // Taken between two controls instead of from the window's edge: the list's left less the input
    // line's width, 165 twips.
    EXPECT_EQ(g.SendToListGap, 5580 - 5415);
    EXPECT_EQ(g.UserListRightGap, 7515 - 5580);
    EXPECT_EQ(g.SendBottomGap, 4995 - 2475);
    EXPECT_EQ(g.MessageBottomGap, 4995 - 3375);
    EXPECT_EQ(g.CheckBoxBottomGap, 4995 - 2970);

    // Arranging at the size that was measured has to undo the measuring, so the designed numbers
    // must come back exactly.
    const Placement p = MainLayout::arrange(g, {}, 7515, 4995);
    EXPECT_EQ(p.txtMessages.left, 90);
    EXPECT_EQ(p.txtMessages.top, 360);
    EXPECT_EQ(p.txtMessages.width, 5415);
    EXPECT_EQ(p.txtMessages.height, 2085);
    EXPECT_EQ(p.lstUsers.left, 5580);
    EXPECT_EQ(p.lstUsers.height, 2085 + 480); // down beside the input line
    EXPECT_EQ(p.txtSend.top, 2475);
    EXPECT_EQ(p.txtSend.width, 5415);
    EXPECT_EQ(p.lblUserListLeft, 5580);
    EXPECT_EQ(p.lblMessageTop, 3375);
    EXPECT_EQ(p.checkBoxTop, 2970);
    EXPECT_EQ(p.lblAlertTop, 2970 + 195);
    EXPECT_EQ(p.lblMuteTop, 2970 + 195);
    EXPECT_EQ(p.fraChatHeight, 2 * 195 + 3375);
    EXPECT_EQ(p.fraChatWidth, 1680 + 5580 + 100);
    // 682.5 + 3375 + 100 is 4157.5, so cutting off the fraction would give 4157 and fail against
    // the expected 4158.
    EXPECT_EQ(p.tabChatHeight, 683 + 3375 + 100); // 3.5 x 195, rounded
    EXPECT_EQ(p.tabChatWidth, 1680 + 5580 + 180);
    // Panel 5 gets what the four fixed widths leave: 7515 - 5400 = 2115.
    EXPECT_EQ(p.panel5Width, 7515 - (1200 + 900 + 2220 + 1080));
}

// Compares against the designed size instead of fixed numbers. At 9000 x 6000, dw is 1485 and dh
// 1005, so the pane must become 6900 x 3090 while the list keeps its width and starts at 7065.
TEST(MainLayoutTest, GrowthGoesIntoThePanesAndBottomControlsKeepTheirDistance)
{
    const MainLayout::Gaps g = designedGaps();
    const Placement base = MainLayout::arrange(g, {}, 7515, 4995);
    // The last two sizes grow in one direction only, which shows that extra height never leaks
    // into a width, nor extra width into a height.
    const struct
    {
        int width, height;
    } sizes[] = {{9000, 6000}, {12000, 9000}, {7515, 8000}, {20000, 4995}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        const int dw = s.width - 7515;
        const int dh = s.height - 4995;
        const Placement p = MainLayout::arrange(g, {}, s.width, s.height);
        EXPECT_EQ(p.txtMessages.width, base.txtMessages.width + dw);
        EXPECT_EQ(p.txtMessages.height, base.txtMessages.height + dh);
        EXPECT_EQ(p.lstUsers.left, base.lstUsers.left + dw);
        EXPECT_EQ(p.lstUsers.width, base.lstUsers.width);
        EXPECT_EQ(p.lstUsers.height, base.lstUsers.height + dh);
        EXPECT_EQ(p.txtSend.width, base.txtSend.width + dw);
        EXPECT_EQ(p.txtSend.top, base.txtSend.top + dh);
        EXPECT_EQ(p.lblMessageTop, base.lblMessageTop + dh);
        EXPECT_EQ(p.checkBoxTop, base.checkBoxTop + dh);
        EXPECT_EQ(p.fraChatWidth, base.fraChatWidth + dw);
        EXPECT_EQ(p.fraChatHeight, base.fraChatHeight + dh);
        EXPECT_EQ(p.tabChatWidth, base.tabChatWidth + dw);
        EXPECT_EQ(p.tabChatHeight, base.tabChatHeight + dh);
        EXPECT_EQ(p.panel5Width, base.panel5Width + dw);
        // The pane widens by as much as the list moves, so the designed 75 twips between 5505 and
        // 5580 remain at every size.
        EXPECT_LT(p.txtMessages.right(), p.lstUsers.left);
        EXPECT_LT(p.txtSend.right(), p.lstUsers.left);
    }
}

TEST(MainLayoutTest, BelowTheMinimumEachDirectionSpringsBackOnItsOwn)
{
    const MainLayout::Gaps g = designedGaps();
    // The reference for both cases below: a direction that is too small must give the same places
    // as the minimum itself.
    const Placement atMin =
        MainLayout::arrange(g, {}, MainLayout::kMinInnerWidth, MainLayout::kMinInnerHeight);
    EXPECT_EQ(MainLayout::kMinInnerWidth, 7515);
    EXPECT_EQ(MainLayout::kMinInnerHeight, 4995);

    // Only the width is too small. It is raised to 7515 while the height stays at 8000, so the
    // pane is 2085 + 3005 = 5090 high.
    const Placement narrow = MainLayout::arrange(g, {}, 3000, 8000);
    EXPECT_EQ(narrow.width, 7515);
    EXPECT_EQ(narrow.height, 8000);
    EXPECT_EQ(narrow.txtMessages.width, atMin.txtMessages.width);
    EXPECT_EQ(narrow.txtMessages.height, atMin.txtMessages.height + 8000 - 4995);

    // A negative height must be raised to the minimum like any other small value, without reaching
    // the places as a negative size.
    const Placement low = MainLayout::arrange(g, {}, 9000, -50);
    EXPECT_EQ(low.width, 9000);
    EXPECT_EQ(low.height, 4995);
    EXPECT_EQ(low.lblMessageTop, atMin.lblMessageTop);
}

TEST(MainLayoutTest, ALowerFrameKeepsTheBottomControlsWhereTheyWere)
{
    const MainLayout::Gaps g = designedGaps();
    const Placement base = MainLayout::arrange(g, {}, 9000, 6000);
    MainLayout::Fixed lower;
    // Stands for a frame that starts 60 twips lower on the window. At 9000 x 6000 the pane's
    // height goes from 3090 to 3030, and the message line's top from 4380 to 4320 within the
    // frame.
    lower.frameShift = 60;
    const Placement p = MainLayout::arrange(g, lower, 9000, 6000);
    // Frame-relative places move up by the shift: on the window they stay.
    EXPECT_EQ(p.txtMessages.height, base.txtMessages.height - 60);
    EXPECT_EQ(p.lstUsers.height, base.lstUsers.height - 60);
    EXPECT_EQ(p.txtSend.top, base.txtSend.top - 60);
    EXPECT_EQ(p.lblMessageTop, base.lblMessageTop - 60);
    EXPECT_EQ(p.checkBoxTop, base.checkBoxTop - 60);
    EXPECT_EQ(p.fraChatHeight, base.fraChatHeight - 60);
    // What lies on the window does not move.
    EXPECT_EQ(p.debugTop, base.debugTop);
    EXPECT_EQ(p.tabChatHeight, base.tabChatHeight);
    EXPECT_EQ(p.txtMessages.width, base.txtMessages.width);
}

// ---- The window ----

namespace {

// Gives each test a freshly loaded window on view, with helpers to size it and to check the order
// of its controls.
class LayoutTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Written before load(), so that the settings are in place when the window is created.
        writeIni({QStringLiteral("Autosave=False")});
        // This local reference hides the method w() for the rest of SetUp.
        frmClient& w = load();
        w.show();
        Pump::events();
        // Every control of the bottom rows on view, so that all of them are checked.
        for (QWidget* c : {static_cast<QWidget*>(w.cmdUpgrade), static_cast<QWidget*>(w.lblAway),
                           static_cast<QWidget*>(w.lblDND), static_cast<QWidget*>(w.lblMute),
                           static_cast<QWidget*>(w.lblAlert)})
            c->setVisible(true);
    }

    // Valid only after load() has set main, and only while the window lives: main is a QPointer
    // and turns null when the window is destroyed.
    frmClient& w() { return *main; }

    // Sets the inner area to width x height twips.
    void resizeInner(int width, int height)
    {
        // Whatever the window holds outside the client area is added to the outer size, so that
        // the inner area gets the size asked for. It is measured anew on each call, because hiding
        // a bar can change it. A request below the minimum ends at the minimum instead.
        const QSize extra = w().size() - w().clientArea->size();
        w().resize(QSize(Screen::toPixelsX(width), Screen::toPixelsY(height)) + extra);
        Pump::events();
    }

    // geometry() counts from a widget's own parent, so widgets with different parents are brought
    // to client area coordinates before they are compared. clientArea must be an ancestor of c.
    QRect inArea(const QWidget* c) { return QRect(c->mapTo(w().clientArea, QPoint(0, 0)), c->size()); }

    // The frame's controls on view: each lies inside the frame and none on another.
    void expectFrameInOrder()
    {
        frmClient& m = w();
        // Comparing geometry() directly relies on these controls all having the frame as their
        // parent. Index 1 picks the pane and list on view.
        const std::vector<QWidget*> controls = {
            m.lblChatWindow, m.lblUserList,  m.txtMessages[1], m.lstUsers[1], m.txtSend,
            m.chkWhisper,    m.chkBroadcast, m.cmdUpgrade,     m.lblAway,     m.lblDND,
            m.lblMute,       m.lblAlert,     m.lblMessage};
        const QRect frame = m.fraChat->rect();
        for (size_t i = 0; i < controls.size(); ++i) {
            const QWidget* a = controls[i];
            // A failed ASSERT leaves this helper only; the calling test goes on with its next
            // statement.
            ASSERT_TRUE(a->isVisible()) << a->objectName().toStdString();
            EXPECT_TRUE(frame.contains(a->geometry())) << a->objectName().toStdString();
            // A control shrunk to nothing would intersect no other and slip through the overlap
            // check.
            EXPECT_FALSE(a->geometry().isEmpty()) << a->objectName().toStdString();
            // Starting at i + 1 tests each pair once and never a control against itself: 78 pairs
            // for the 13 controls.
            for (size_t j = i + 1; j < controls.size(); ++j) {
                const QWidget* b = controls[j];
                EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                    << a->objectName().toStdString() << " on " << b->objectName().toStdString();
            }
        }
    }

    // The window's own rows: toolbar, tab strip with the frame under its tabs, status bar.
    void expectWindowInOrder()
    {
        frmClient& m = w();
        const QRect area = m.clientArea->rect();
        const QRect toolbar = inArea(m.Toolbar1);
        const QRect tabs = inArea(m.TabChat);
        const QRect frame = inArea(m.fraChat);
        const QRect bar = inArea(m.sbrStatus);
        const QRect debug = inArea(m.txtDebug);
        for (const QRect& r : {toolbar, tabs, frame, bar, debug})
            EXPECT_TRUE(area.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        EXPECT_FALSE(toolbar.intersects(tabs));
        EXPECT_FALSE(tabs.intersects(bar));
        EXPECT_FALSE(frame.intersects(bar));
        // The frame lies in the tab strip's area, under the row of tabs.
        EXPECT_TRUE(tabs.contains(frame));
        // The tabs' height is read from the strip, so the check holds whatever font or style sets
        // it.
        EXPECT_GE(frame.top(), tabs.top() + m.TabChat->tabRect(0).height());
        // The status bar along the bottom, panel 5 taking what panels 1 to 4 leave.
        EXPECT_EQ(bar.bottom(), area.bottom());
        EXPECT_EQ(bar.width(), area.width());
        const QRect p4 = m.sbrPanels[4]->geometry();
        const QRect p5 = m.sbrPanels[5]->geometry();
        // QRect::right() is the last column inside the rectangle, so a greater left means that the
        // panels share no column.
        EXPECT_GT(p5.left(), p4.right());
        // Panel places count from the status bar, hence its width here; up to about 8 pixels may
        // stay free at the right end.
        EXPECT_GE(p5.right(), m.sbrStatus->width() - 8);
    }
};

} // namespace

// Ties the real form to the formulas: if a control's designed place changes, the gaps measured on
// loading no longer match those from the plain numbers.
TEST_F(LayoutTest, TheLoadMeasuresTheDesignedGaps)
{
    const MainLayout::Gaps g = designedGaps();
    // These two exceed the inner minimum of 7515 x 4995 by 120 and 690 twips.
    EXPECT_EQ(w().MinWidth, 7635);
    EXPECT_EQ(w().MinHeight, 5685);
    EXPECT_EQ(w().MarginBottom, g.MarginBottom);
    EXPECT_EQ(w().MarginRight, g.MarginRight);
    EXPECT_EQ(w().SendToListGap, g.SendToListGap);
    EXPECT_EQ(w().UserListRightGap, g.UserListRightGap);
    EXPECT_EQ(w().SendBottomGap, g.SendBottomGap);
    EXPECT_EQ(w().MessageBottomGap, g.MessageBottomGap);
    EXPECT_EQ(w().CheckBoxBottomGap, g.CheckBoxBottomGap);
}

TEST_F(LayoutTest, EveryControlFitsAndNoneOverlapsAtThreeSizesAndTheMinimum)
{
    const struct
    {
        int width, height;
    } sizes[] = {{MainLayout::kMinInnerWidth, MainLayout::kMinInnerHeight},
                 {9000, 6000},
                 {12000, 9000},
                 {7800, 11000}};
    // -1 marks that no distance is known yet. A control inside the area is at least 1 away by this
    // reckoning, so a real distance cannot be mistaken for it.
    int bottomGap = -1, rightGap = -1;
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height << " twips");
        resizeInner(s.width, s.height);
        EXPECT_EQ(w().clientArea->size(), QSize(Screen::toPixelsX(s.width), Screen::toPixelsY(s.height)));
        expectFrameInOrder();
        expectWindowInOrder();
        // The status line keeps its distance to the bottom, the lists theirs to the right.
        const int bottom = w().clientArea->height() - inArea(w().lblMessage).bottom();
        const int right = w().clientArea->width() - inArea(w().lstUsers[1]).right();
        // The first size, the minimum, sets the reference, so the comparisons below mean something
        // from the second size on.
        if (bottomGap < 0) {
            bottomGap = bottom;
            rightGap = right;
        }
        EXPECT_EQ(bottom, bottomGap);
        EXPECT_EQ(right, rightGap);
        // Every pane, the hidden ones too, has the same place and size.
        for (int i = 0; i <= Globals::kTabs; ++i) {
            // The loop runs from 0 through kTabs inclusive, so there is one pane more than kTabs.
            EXPECT_EQ(w().txtMessages[i]->geometry(), w().txtMessages[1]->geometry()) << i;
            EXPECT_EQ(w().lstUsers[i]->geometry(), w().lstUsers[1]->geometry()) << i;
        }
        // The list reaches down beside the input line.
        EXPECT_EQ(w().lstUsers[1]->geometry().bottom(),
                  w().txtSend->geometry().bottom() - Screen::toPixelsY(30));
    }
}

TEST_F(LayoutTest, DraggedBelowTheMinimumItSpringsBackInEachDirectionOnItsOwn)
{
    const QSize minimum(Screen::toPixelsX(MainLayout::kMinInnerWidth),
                        Screen::toPixelsY(MainLayout::kMinInnerHeight));
    // Each step starts from the size the last one left. First only the width is too small, then
    // only the height, then both.
    resizeInner(3000, 9000);
    EXPECT_EQ(w().clientArea->width(), minimum.width());
    EXPECT_EQ(w().clientArea->height(), Screen::toPixelsY(9000));
    resizeInner(10000, 1000);
    EXPECT_EQ(w().clientArea->width(), Screen::toPixelsX(10000));
    EXPECT_EQ(w().clientArea->height(), minimum.height());
    resizeInner(15, 15);
    EXPECT_EQ(w().clientArea->size(), minimum);
    expectFrameInOrder();
    expectWindowInOrder();
}

TEST_F(LayoutTest, HidingTheToolbarAtTheMinimumHeightPlacesTheInputLineUnderThePane)
{
    resizeInner(9000, MainLayout::kMinInnerHeight);
    ASSERT_TRUE(w().Toolbar1->isVisible());
    const int height = w().height();
    // With no resize event to lay out the controls again, this call has to bring about the new
    // placement itself.
    w().Activate_Toolbar(false);
    Pump::events();
    EXPECT_FALSE(w().Toolbar1->isVisible());
    EXPECT_EQ(w().height(), height); // held at the minimum: no resize event came
    const QRect pane = w().txtMessages[1]->geometry();
    const QRect line = w().txtSend->geometry();
    EXPECT_GT(line.top(), pane.bottom());
    EXPECT_FALSE(line.intersects(w().chkWhisper->geometry()));
    EXPECT_EQ(w().lstUsers[1]->geometry().bottom(), line.bottom() - Screen::toPixelsY(30));
}

TEST_F(LayoutTest, AResizeShowsEachPaneItsEndAndDropsASelection)
{
    // Pane 2 is used, not the pane on view, since the resize must treat the others alike.
    RichTextBox* pane = w().txtMessages[2];
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("line %1\r\n").arg(i);
    pane->appendText(text);
    // Selects characters 3 to 12, far from the end, so both checks below would fail if the resize
    // left the selection alone.
    pane->setSelStart(3);
    pane->setSelLength(10);
    resizeInner(9000, 7000);
    EXPECT_EQ(pane->SelLength(), 0);
    EXPECT_EQ(pane->SelStart(), pane->textLength());
}

// The risky moment is the change from a scroll range of zero back to a real one, so the text first
// overflows, then fits, then overflows again.
TEST_F(LayoutTest, APaneAtItsEndFollowsNewLinesAfterTheWindowGrowsPastItsText)
{
    resizeInner(MainLayout::kMinInnerWidth, MainLayout::kMinInnerHeight);
    RichTextBox* pane = w().txtMessages[1];
    QScrollBar* bar = pane->verticalScrollBar();
    for (int i = 0; i < 14; ++i) {
        pane->appendText(QStringLiteral("line %1\r\n").arg(i));
        pane->scrollToEndSoon();
    }
    Pump::events();
    ASSERT_GT(bar->maximum(), 0); // overflowing at the small size
    resizeInner(12000, 11000);
    Pump::events();
    ASSERT_EQ(bar->maximum(), 0); // it all fits now

    auto lastLineShown = [&] {
        // Each added line ends in a line break, which leaves an empty last block, so the newest
        // text is in the block before it. The cursor stands at that block's start, so the first
        // row of a wrapped line is what must be in view.
        const QRect end = pane->cursorRect(QTextCursor(pane->document()->lastBlock().previous()));
        return pane->viewport()->rect().contains(end);
    };
    for (int i = 0; i < 8; ++i) {
        // 400 characters wrap over several rows, so a few lines are enough to overflow the larger
        // pane.
        pane->appendText(QString(400, QLatin1Char('x')) + QStringLiteral(" end%1\r\n").arg(i));
        pane->scrollToEndSoon();
        // Events run before the bar is read, so that a scroll left to the event loop has been
        // done.
        Pump::events();
        EXPECT_EQ(bar->value(), bar->maximum()) << i;
        const int text = int(std::ceil(pane->document()->documentLayout()->documentSize().height()));
        // The range is the text height beyond one page, and zero while all fits: a height of 500.2
        // with a page of 300 gives 501 - 300 = 201.
        EXPECT_EQ(bar->maximum(), std::max(0, text - bar->pageStep())) << i;
        EXPECT_TRUE(lastLineShown()) << i;
    }
    // While everything fits, value and maximum are both 0 and agree trivially; this makes sure the
    // loop got past that stage.
    EXPECT_GT(bar->maximum(), 0);
}
