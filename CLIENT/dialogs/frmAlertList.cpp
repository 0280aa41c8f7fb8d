/*
 * Shows the posted alerts as lines of fixed-pitch text and turns the user's choice into requests
 * to the server. Form_Load settles the column pads, stands the headers over the columns and fills
 * the list from G.AlertListData. From then on a line's text is all the window keeps of an alert:
 * number, poster and public flag are cut back out of it with the same pads. The selection decides
 * which buttons are enabled, and the handlers that need a line check for one again before they
 * act.
 */
#include "dialogs/frmAlertList.h"

#include "dialogs/DialogKit.h"
#include "platform/Prompts.h"
#include "settings/Globals.h"
#include "settings/SmallHelpers.h"
#include "window/TrayIcon.h"
#include "window/frmClient.h"

#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <cmath>

using namespace DialogKit;

namespace {

// Positions and sizes are in the layout units that place() takes and px() and py() turn into
// pixels. The list spans 120 to 11520, which leaves 120 free at the right of the 11640 wide
// window; Cancel ends at the same edge, 10065 + 1455.
constexpr int kListLeft = 120;
constexpr int kListWidth = 11400;
constexpr int kHeaderTop = 120;
constexpr int kHeaderHeight = 285;

QPushButton* button(QWidget* parent, const char* name, const QString& caption, int left)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // In a Qt dialog Enter presses an auto-default button; with this off, a stray Enter in the
    // list does not set off Refresh or Delete.
    b->setAutoDefault(false);
    place(b, left, 4035, 1455, 375);
    return b;
}

} // namespace

frmAlertList::frmAlertList()
{
    setObjectName(QStringLiteral("frmAlertList"));
    setWindowTitle(QStringLiteral("Alert List"));
    // The tray flash shows this same picture while an alert is posted.
    setWindowIcon(TrayIcon::alertIcon());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont f = font();
    f.setPointSizeF(8.25);
    setFont(f);
    fixInnerSize(this, 11640, 4530);

    const char* headers[] = {"Message Title", "Expires", "Posted By", "Public"};
    QFont bold = fixedPitchFont();
    bold.setBold(true);
    for (size_t i = 0; i < lblHeaders.size(); ++i) {
        auto* h = new QLineEdit(QString::fromLatin1(headers[i]), this);
        h->setObjectName(QStringLiteral("lblHeader%1").arg(i + 1));
        h->setReadOnly(true);
        // The headers are read-only edits used as captions; without focus they stay out of the Tab
        // order.
        h->setFocusPolicy(Qt::NoFocus);
        h->setFont(bold);
        h->setCursorPosition(0);
        lblHeaders[i] = h;
    }
    lstAlerts = new QListWidget(this);
    lstAlerts->setObjectName(QStringLiteral("lstAlerts"));
    lstAlerts->setFont(fixedPitchFont());
    lstAlerts->setSelectionMode(QAbstractItemView::SingleSelection);
    lstAlerts->setUniformItemSizes(true);
    place(lstAlerts, kListLeft, kHeaderTop + kHeaderHeight, kListWidth, 3480);

    cmdRefresh = button(this, "cmdRefresh", QStringLiteral("&Refresh"), 120);
    cmdDelete = button(this, "cmdDelete", QStringLiteral("&Delete Alert"), 4665);
    cmdEdit = button(this, "cmdEdit", QStringLiteral("&Edit Alert"), 6180);
    cmdShow = button(this, "cmdShow", QStringLiteral("&Show Alert"), 7695);
    cmdCancel = button(this, "cmdCancel", QStringLiteral("&Cancel"), 10065);

    // A selection follows the user's clicks and keys and code's choice, never the focus alone.
    connect(lstAlerts, &QListWidget::itemSelectionChanged, this, [this] { lstAlerts_Click(); });
    // A click on the line already selected changes no selection, so it needs its own signal to set
    // the buttons again.
    connect(lstAlerts, &QListWidget::itemClicked, this, [this] { lstAlerts_Click(); });
    connect(lstAlerts, &QListWidget::itemDoubleClicked, this, [this] { lstAlerts_DblClick(); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { cmdRefresh_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { cmdEdit_Click(); });
    connect(cmdShow, &QPushButton::clicked, this, [this] { cmdShow_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmAlertList::Form_Load()
{
    centreOnMainWindow(this);
    // Must come before the headers and the lines, which are both laid out with these pads. The
    // selected line is later taken apart with them too, so changing them once lines are in the
    // list would cut numbers and posters from the wrong columns.
    pads_ = AlertRecords::padsFor(Get_Screen_Res());
    placeHeaders();
    for (const QString& piece : AlertRecords::listPieces(G.AlertListData))
        lstAlerts->addItem(AlertRecords::listLine(AlertRecords::listRecord(piece), pads_));
    setChoiceButtons(false, false);
}

// Where the list draws the first character of a line, in this window's coordinates: inside
// its frame, at the item's left, after the margin the style keeps before an item's text.
int frmAlertList::lineTextLeft() const
{
    QStyleOptionViewItem item;
    item.initFrom(lstAlerts);
    item.font = lstAlerts->font();
    item.fontMetrics = QFontMetrics(item.font);
    // A style reserves text space only for an item that says it has text, so the flag and a sample
    // letter are both needed to get a real position.
    item.features = QStyleOptionViewItem::HasDisplay;
    item.text = QStringLiteral("M");
    item.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    item.rect = QRect(lstAlerts->spacing(), 0, px(kListWidth), item.fontMetrics.height());
    const QStyle* style = lstAlerts->style();
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, lstAlerts);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lstAlerts) + 1;
    return lstAlerts->x() + lstAlerts->contentsRect().left() + text.left() + margin;
}

// Each header stands over its column of the fixed-pitch lines: at the advance of the
// characters before the column. A character's advance is fractional; a rounded one, times
// the column, misses the far columns by tens of pixels.
void frmAlertList::placeHeaders()
{
    const QFontMetricsF metrics(lstAlerts->font());
    const int origin = lineTextLeft();
    // Columns count from 1, so column 1 has no characters before it and its header starts exactly
    // at the origin.
    const int columns[] = {1, 51 + pads_.title, AlertRecords::posterPosition(pads_),
                           AlertRecords::publicFlagPosition(pads_)};
    auto columnLeft = [&](int column) {
        // The whole run is measured and rounded once. At 7.2 pixels a character, column 51 starts
        // 360 pixels in; a width rounded to 7 first would give 350.
        return origin + int(std::lround(metrics.horizontalAdvance(QString(column - 1, QLatin1Char('M')))));
    };
    const int listRight = lstAlerts->x() + lstAlerts->width();
    for (size_t i = 0; i < lblHeaders.size(); ++i) {
        const int x = columnLeft(columns[i]);
        // Each header ends where the next begins, and the last one ends at the list's right edge.
        const int next = i + 1 < lblHeaders.size() ? columnLeft(columns[i + 1]) : listRight;
        lblHeaders[i]->setGeometry(x, py(kHeaderTop), next - x, py(kHeaderHeight));
    }
}

void frmAlertList::setChoiceButtons(bool show, bool change)
{
    cmdShow->setEnabled(show);
    cmdEdit->setEnabled(change);
    cmdDelete->setEnabled(change);
}

QString frmAlertList::selectedLine() const
{
    const QList<QListWidgetItem*> selected = lstAlerts->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

QString frmAlertList::selectedNumber() const
{
    return AlertRecords::lineNumber(selectedLine(), pads_);
}

void frmAlertList::send(const QString& type, const QString& number)
{
    // Without a main window the request is dropped and the user is told nothing.
    if (frmClient* main = Forms::find<frmClient>()) main->Send_UDP_Message(type, G.NickName, number);
}

void frmAlertList::lstAlerts_Click()
{
    // An empty selection leaves the buttons as they are; the button handlers therefore test the
    // selection themselves.
    if (lstAlerts->selectedItems().isEmpty()) return;
    const QString line = selectedLine();
    // Viewing is open for any selected line; editing and deleting depend on its poster and public
    // flag, weighed against the user's own name and operator status.
    setChoiceButtons(true, AlertRecords::listAllowsChange(AlertRecords::linePoster(line, pads_),
                                                          AlertRecords::linePublicFlag(line, pads_),
                                                          G.RealName, G.IsOperator));
}

void frmAlertList::lstAlerts_DblClick()
{
    cmdShow_Click();
}

void frmAlertList::cmdShow_Click()
{
    if (lstAlerts->selectedItems().isEmpty()) return;
    // The viewer reads its alert from here, so what an earlier alert left is dropped before the
    // new one is requested.
    G.AlertData.clear();
    send(QStringLiteral("SHOWALERT"), selectedNumber());
}

void frmAlertList::cmdEdit_Click()
{
    if (lstAlerts->selectedItems().isEmpty()) return;
    const QString number = selectedNumber();
    // Stored before the request goes out, since this window and its selected line are gone
    // afterwards.
    G.EditAlertNumber = AlertRecords::leadingNumber(number);
    QPointer<frmAlertList> self(this);
    send(QStringLiteral("EDITALERT"), number);
    if (self) Forms::unloadForm(self);
}

void frmAlertList::cmdDelete_Click()
{
    if (lstAlerts->selectedItems().isEmpty()) return;
    // Copied before the question, so the alert deleted is the one selected when the button was
    // pressed, even if the selection changes while the prompt is open.
    const QString line = selectedLine();
    QPointer<frmAlertList> self(this);
    const int answer = MsgBox(QStringLiteral("Delete alert, are you sure?   "), Mb::YesNo | Mb::Question,
                              QStringLiteral("Delete Alert"));
    // The window may be closed while the prompt is up; pads_ may be read only after this test.
    if (!self || answer != Mb::Yes) return;
    send(QStringLiteral("DELALERT"), AlertRecords::lineNumber(line, pads_));
    if (!self) return;
    const QList<QListWidgetItem*> same =
        lstAlerts->findItems(line, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // The line is found again by its text because its row may have changed. takeItem hands the
    // item over to the caller, so it must be deleted here.
    if (!same.isEmpty()) delete lstAlerts->takeItem(lstAlerts->row(same.first()));
    // The removal moves the choice to a neighbour; the buttons say nothing is chosen, and so
    // does the list.
    lstAlerts->selectionModel()->clear();
    // Has to come last: selecting a neighbour runs lstAlerts_Click, which enables buttons, and
    // clearing the selection does not disable them again.
    setChoiceButtons(false, false);
}

void frmAlertList::cmdRefresh_Click()
{
    // The main window's handler may already have closed this window, so it is unloaded only if it
    // still exists.
    QPointer<frmAlertList> self(this);
    if (frmClient* main = Forms::find<frmClient>()) main->mnuShowAlerts_Click();
    if (self) Forms::unloadForm(self);
}

void frmAlertList::cmdCancel_Click()
{
    Forms::unloadForm(this);
}
