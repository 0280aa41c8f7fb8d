// Every window of the client, loaded with the interface font: each label, check box,
// option button and command button is wide enough for its caption; each status bar panel
// for every text it shows, and each header of the alert list for its column.

#include "dialogs/frmAlertList.h"
#include "dialogs/frmAlertShow.h"
#include "dialogs/frmBroadChannel.h"
#include "dialogs/frmBroadcast.h"
#include "dialogs/frmChannels.h"
#include "dialogs/frmConnect.h"
#include "dialogs/frmCreateAlert.h"
#include "dialogs/frmCreateChannel.h"
#include "dialogs/frmEditMessage.h"
#include "dialogs/frmFileTransfer.h"
#include "dialogs/frmFindText.h"
#include "dialogs/frmLog.h"
#include "dialogs/frmMessageBoard.h"
#include "dialogs/frmNicknames.h"
#include "dialogs/frmOperator.h"
#include "dialogs/frmOptionsPanel.h"
#include "dialogs/frmPage.h"
#include "dialogs/frmPlugin.h"
#include "dialogs/frmPluginAutomation.h"
#include "dialogs/frmPrivateChat.h"
#include "dialogs/frmSplash.h"
#include "dialogs/frmStickyMessage.h"
#include "dialogs/frmTopic.h"
#include "dialogs/frmUser.h"
#include "dialogs/frmUserList.h"
#include "platform/Clock.h"
#include "platform/Screen.h"
#include "window/MainWindowTestSupport.h"
#include "window/frmOnTop.h"
#include "window/frmTaskbar.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <functional>
#include <utility>
#include <vector>

namespace {

// One entry a window: its name for the message and how it is loaded.
template <class F> std::pair<const char*, std::function<Form&()>> window(const char* name)
{
    return {name, []() -> Form& { return Forms::get<F>(); }};
}

const std::vector<std::pair<const char*, std::function<Form&()>>>& allWindows()
{
    static const std::vector<std::pair<const char*, std::function<Form&()>>> list = {
        {"frmClient",
         []() -> Form& {
             // The bottom row's controls that come and go, all on view.
             frmClient& w = Forms::get<frmClient>();
             for (QWidget* c : {static_cast<QWidget*>(w.cmdUpgrade), static_cast<QWidget*>(w.lblAway),
                                static_cast<QWidget*>(w.lblDND), static_cast<QWidget*>(w.lblMute),
                                static_cast<QWidget*>(w.lblAlert)})
                 c->setVisible(true);
             return w;
         }},
        window<frmOnTop>("frmOnTop"),
        window<frmTaskbar>("frmTaskbar"),
        window<frmAlertList>("frmAlertList"),
        window<frmAlertShow>("frmAlertShow"),
        window<frmBroadChannel>("frmBroadChannel"),
        window<frmBroadcast>("frmBroadcast"),
        window<frmChannels>("frmChannels"),
        window<frmConnect>("frmConnect"),
        window<frmCreateAlert>("frmCreateAlert"),
        window<frmCreateChannel>("frmCreateChannel"),
        window<frmEditMessage>("frmEditMessage"),
        window<frmFileTransfer>("frmFileTransfer"),
        window<frmFindText>("frmFindText"),
        window<frmLog>("frmLog"),
        window<frmMessageBoard>("frmMessageBoard"),
        window<frmNicknames>("frmNicknames"),
        window<frmOperator>("frmOperator"),
        window<frmOptionsPanel>("frmOptionsPanel"),
        window<frmPage>("frmPage"),
        window<frmPlugin>("frmPlugin"),
        window<frmPluginAutomation>("frmPluginAutomation"),
        window<frmPrivateChat>("frmPrivateChat"),
        window<frmSplash>("frmSplash"),
        window<frmStickyMessage>("frmStickyMessage"),
        window<frmTopic>("frmTopic"),
        window<frmUser>("frmUser"),
        window<frmUserList>("frmUserList"),
    };
    return list;
}

// The caption as drawn: "&&" is one ampersand, a single one marks the access key.
QString drawnCaption(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// A framed label without its own indent draws its line half an "x" in from its contents'
// left edge (its size hint counts a whole "x", more than it draws in).
int labelWidth(const QLabel* l)
{
    if (l->frameWidth() == 0 || l->indent() >= 0 || l->text().contains(QLatin1Char('\n')))
        return l->sizeHint().width();
    const QFontMetrics fm = l->fontMetrics();
    const int contentsExtra = l->width() - l->contentsRect().width();
    return contentsExtra + l->margin() + fm.horizontalAdvance(QLatin1Char('x')) / 2 +
           fm.horizontalAdvance(l->text());
}

// The width the control's caption needs; 0 for a control with nothing to fit.
int neededWidth(QWidget* c)
{
    if (auto* b = qobject_cast<QCheckBox*>(c)) return b->text().isEmpty() ? 0 : b->sizeHint().width();
    if (auto* o = qobject_cast<QRadioButton*>(c)) return o->text().isEmpty() ? 0 : o->sizeHint().width();
    if (auto* b = qobject_cast<QPushButton*>(c)) {
        if (b->text().isEmpty()) return 0;
        const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
        const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
        return b->fontMetrics().horizontalAdvance(drawnCaption(b->text())) + 2 * margin + icon;
    }
    if (auto* l = qobject_cast<QLabel*>(c)) {
        if (l->text().isEmpty() || l->wordWrap()) return 0;
        return labelWidth(l);
    }
    return 0;
}

} // namespace

class CaptionFitTest : public MainWindowTest
{};

TEST_F(CaptionFitTest, EveryCaptionOfEveryWindowFitsItsControl)
{
    writeIni({});
    load();
    script().setAutoAnswer(true);
    for (const auto& [name, open] : allWindows()) {
        SCOPED_TRACE(name);
        Form& f = open();
        for (QWidget* c : f.findChildren<QWidget*>()) {
            if (!c->isVisibleTo(&f)) continue; // a helper (or a page) the window does not show now
            if (auto* l = qobject_cast<QLabel*>(c); l && l->wordWrap() && !l->text().isEmpty()) {
                EXPECT_LE(l->heightForWidth(l->width()), l->height())
                    << c->objectName().toStdString() << " \"" << l->text().toStdString() << "\"";
                continue;
            }
            const int need = neededWidth(c);
            if (need == 0) continue;
            EXPECT_LE(need, c->width()) << c->objectName().toStdString() << " \""
                                        << c->property("text").toString().toStdString() << "\"";
        }
    }
}

TEST_F(CaptionFitTest, EveryStatusTextFitsItsPanelAtTheDefaultWidth)
{
    writeIni({});
    frmClient& w = load();
    w.show();
    QApplication::processEvents();
    // A time of day as wide as this locale writes one, through the line that shows it.
    Clock::setForTest(QDateTime(QDate(2024, 12, 28), QTime(12, 58, 58)));
    w.Display_Chat_Message(QStringLiteral("00000000hello"), QStringLiteral("CHAT"), 1);
    const QString lastMessage = w.panelText(3);
    Clock::setForTest(QDateTime());
    ASSERT_TRUE(lastMessage.startsWith(QLatin1String("Last Message: "))) << lastMessage.toStdString();

    const std::vector<std::pair<int, QStringList>> texts = {
        {1, {QStringLiteral("Connected"), QStringLiteral("Not Connected")}},
        {2,
         {QStringLiteral("PING"), QStringLiteral("Sent PING"), QStringLiteral("Sent PONG"),
          QStringLiteral("Locked")}},
        {3, {lastMessage, QStringLiteral("FROZEN (999 messages left)")}},
        {4, {QStringLiteral("Version 5.01 ")}},
        {5, {QStringLiteral("OPERATOR"), QStringLiteral("ADMINISTRATOR")}},
    };
    const QRect bar = w.sbrStatus->rect();
    for (const auto& [n, shown] : texts) {
        QLabel* panel = w.sbrPanels[size_t(n)];
        const QRect g = panel->geometry();
        // Inside the bar and clear of the panel before it.
        EXPECT_TRUE(bar.contains(g)) << "panel " << n;
        if (n > 1) {
            EXPECT_GT(g.left(), w.sbrPanels[size_t(n - 1)]->geometry().right()) << "panel " << n;
        }
        for (const QString& text : shown) {
            w.setPanelText(n, text);
            EXPECT_LE(labelWidth(panel), g.width()) << "panel " << n << " \"" << text.toStdString() << "\"";
        }
    }
}

TEST_F(CaptionFitTest, EachAlertListHeaderShowsItsCaptionWithinItsColumn)
{
    writeIni({});
    load();
    for (const int fontHeight : {16, 17}) { // the two screens the list knows
        SCOPED_TRACE(fontHeight);
        Screen::setSystemFontHeightForTest(fontHeight);
        Forms::unload<frmAlertList>();
        frmAlertList& list = Forms::get<frmAlertList>();
        const QRect listBox = list.lstAlerts->geometry();
        for (size_t i = 0; i < list.lblHeaders.size(); ++i) {
            const QLineEdit* h = list.lblHeaders[i];
            SCOPED_TRACE(h->text().toStdString());
            // The box's text area: inside its frame and text margins, less the box's own
            // margin of 2 pixels a side.
            QStyleOptionFrame frame;
            frame.initFrom(h);
            frame.rect = h->rect();
            frame.lineWidth =
                h->hasFrame() ? h->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, h) : 0;
            const QRect contents = h->style()->subElementRect(QStyle::SE_LineEditContents, &frame, h);
            const QMargins m = h->textMargins();
            const int room = contents.width() - m.left() - m.right() - 4;
            EXPECT_LE(h->fontMetrics().horizontalAdvance(h->text()), room);
            // Each box ends before the next column's begins, the last one inside the list.
            if (i + 1 < list.lblHeaders.size()) {
                EXPECT_LT(h->geometry().right(), list.lblHeaders[i + 1]->x());
            } else {
                EXPECT_LE(h->geometry().right(), listBox.right());
            }
            EXPECT_GE(h->x(), listBox.left());
        }
    }
    Screen::setSystemFontHeightForTest(-1);
}
