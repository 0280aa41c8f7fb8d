#include "window/frmOnTop.h"

#include "platform/OffTaskbar.h"
#include "platform/PlainFrame.h"
#include "platform/RichTextBox.h"
#include "platform/Screen.h"
#include "platform/SizingEdges.h"
#include "platform/WinColor.h"
#include "platform/WindowStates.h"
#include "settings/Globals.h"
#include "window/ImageList1.h"
#include "window/frmClient.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

frmOnTop::frmOnTop()
{
    setObjectName(QStringLiteral("frmOnTop"));
    setWindowTitle(QStringLiteral("Trevik Chat Client"));
    setWindowIcon(Program_Icon());
    // A sizable window with a caption and no buttons, kept off the task bar. Not a tool window:
    // on X11 that is one of its program's group, which a window manager may stack with the main
    // window, below the next program's window, whatever its stays-on-top state.
    // It has nothing to type into: shown, raised or put on top, it leaves the keyboard where the
    // user was. Its menu and its border work without it.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    OffTaskbar::keep(this);
    PlainFrame::keep(this);
    // Some window managers ask for attention for a window that they map without the keyboard
    // (metacity where it overlaps the active window, kwin for a normal one): this one has nothing
    // to answer, and is there to be glanced at.
    WindowStates::keepOff(this, "_NET_WM_STATE_DEMANDS_ATTENTION");
    Screen::placeTwips(this, 60, 300, 5745, 690);

    txtChat = new RichTextBox(this);
    txtChat->setObjectName(QStringLiteral("txtChat"));
    txtChat->setLocked(true);
    // A flood's lines are written once a batch, and not at all while nobody sees them.
    txtChat->setDeferredWrites(true);
    txtChat->setGeometry(0, 0, Screen::toPixelsX(5685), Screen::toPixelsY(690));
    // The pane's own menu is the preview's; the edit box's standard one never shows.
    txtChat->setContextMenuPolicy(Qt::NoContextMenu);
    txtChat->viewport()->installEventFilter(this);
    // Its border sizes it, where the window manager's frame has none that does (kwin's toolbar).
    SizingEdges::keep(this);

    popPreviewWindow = new QMenu(QStringLiteral("Preview Window"), this);
    popPreviewWindow->setObjectName(QStringLiteral("popPreviewWindow"));
    popClearPreview = popPreviewWindow->addAction(QStringLiteral("Clear Window"));
    popClearPreview->setObjectName(QStringLiteral("popClearPreview"));
    popPreviewWindow->addSeparator();
    popHidePreview = popPreviewWindow->addAction(QStringLiteral("Hide Window"));
    popHidePreview->setObjectName(QStringLiteral("popHidePreview"));
    connect(popClearPreview, &QAction::triggered, this, [this] { popClearPreview_Click(); });
    connect(popHidePreview, &QAction::triggered, this, [this] { popHidePreview_Click(); });
}

void frmOnTop::Form_Load()
{
    placeFromSettings();
    const frmClient* main = Forms::find<frmClient>();
    followTab(main ? main->selectedTab() : 1);
    Form_Resize();
}

void frmOnTop::placeFromSettings()
{
    place.place(this, G.OnTopWindowLeft, G.OnTopWindowTop, G.OnTopWindowWidth, G.OnTopWindowHeight);
    place.keepInsideScreen(this, Forms::find<frmClient>());
}

void frmOnTop::Form_QueryUnload(int& cancel, int unloadMode)
{
    if (unloadMode != 0) return;
    cancel = 1;
    popHidePreview_Click();
}

void frmOnTop::Form_Unload(int&)
{
    // Only the size is kept here; the place is written by the settings file's save.
    int32_t left = 0, top = 0, width = 0, height = 0;
    place.read(this, left, top, width, height);
    G.OnTopWindowHeight = height;
    G.OnTopWindowWidth = width;
}

void frmOnTop::Form_Resize()
{
    // The pane fills the inner area: Qt's size already leaves out the caption and borders.
    txtChat->setGeometry(rect());
}

void frmOnTop::resizeEvent(QResizeEvent* e)
{
    Form::resizeEvent(e);
    Form_Resize();
}

void frmOnTop::appendLine(const QString& text, const QColor& colour, bool bold)
{
    // Lines come in few colours: the last line's format is used again when it is the same.
    const int weight = bold ? QFont::Bold : QFont::Normal;
    if (lastFormat_.propertyCount() == 0 || lastFormat_.foreground().color() != colour ||
        lastFormat_.fontWeight() != weight) {
        lastFormat_ = QTextCharFormat();
        lastFormat_.setForeground(colour);
        lastFormat_.setFontWeight(weight);
    }
    txtChat->appendText((txtChat->lastLineOpen() ? kCrLf : QString()) + text, lastFormat_);
    // The colour goes back to black; bold stays as the line had it until the next line sets it.
    static const QTextCharFormat black = [] {
        QTextCharFormat f;
        f.setForeground(QColor(Qt::black));
        return f;
    }();
    txtChat->caretToEnd(black);
    // Once per batch of lines, not once per line.
    txtChat->scrollToEndSoon();
}

void frmOnTop::setBackColour(const QString& colourSetting)
{
    txtChat->setBackColor(WinColor::fromText(colourSetting));
}

void frmOnTop::followTab(int tab)
{
    if (tab < 1 || tab > Globals::kTabs) return;
    setBackColour(G.ChatBackColor[tab]);
}

void frmOnTop::txtChat_MouseDown(Qt::MouseButton button, const QPoint& globalPos)
{
    // Popped up, not run: lines go on arriving while the menu is open.
    if (button == Qt::RightButton) popPreviewWindow->popup(globalPos);
}

void frmOnTop::popClearPreview_Click()
{
    txtChat->clearText();
}

void frmOnTop::popHidePreview_Click()
{
    hide();
    if (frmClient* main = Forms::find<frmClient>()) main->popShowPreview->setEnabled(true);
}

bool frmOnTop::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == txtChat->viewport() && e->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(e);
        txtChat_MouseDown(me->button(), me->globalPosition().toPoint());
        if (me->button() == Qt::RightButton) return true;
    }
    return Form::eventFilter(watched, e);
}
