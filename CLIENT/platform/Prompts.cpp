#include "platform/Prompts.h"

#include "platform/Blocking.h"
#include "platform/UserInput.h"
#include "platform/WindowHelpers.h"
#include "platform/WindowStates.h"

#include <QApplication>
#include <QColorDialog>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QMargins>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <utility>

namespace {

Prompts* g_current = nullptr;
QPointer<QWidget> g_boxAnchor;
// The windows whose modal loop is running.
QList<const QWidget*> g_modal;
// The one window the next box blocks (MsgBoxOver); taken by that box alone, not by one opened
// while it is open.
QPointer<QWidget> g_blocksOnly;

QWidget* ownerWindow()
{
    return QApplication::activeWindow();
}

QString boxTitle(const QString& title)
{
    return title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
}

// Ends a nested loop when its window is hidden or destroyed.
class HideWatcher : public QObject
{
public:
    HideWatcher(QWidget* w, QEventLoop& loop) : loop_(loop) { w->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // A minimised window gets a hide event too, but stays visible.
        if (e->type() == QEvent::Hide && o->isWidgetType() && !static_cast<QWidget*>(o)->isVisible()) {
            byUser = UserInput::handling();
            loop_.quit();
        }
        return false;
    }
    // Whether the user's input closed the window.
    bool byUser = false;

private:
    QEventLoop& loop_;
};

// Shows the window as a box (it blocks `only`, or the windows open now) and runs a nested loop until
// it is hidden or destroyed. Not through Qt's modality, which would block the windows shown later too.
// Returns whether the user's input closed it.
bool runBox(QWidget* window, QWidget* only)
{
    QPointer<QWidget> w(window);
    // Dialogs ask for Qt's modality themselves (a message box does).
    window->setWindowModality(Qt::NonModal);
    Blocking::begin(window, only);
    window->show();
    if (!w || !w->isVisible()) return false; // its show handling already closed it
    QEventLoop loop;
    HideWatcher watcher(w, loop);
    QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::DialogExec);
    if (w) w->removeEventFilter(&watcher);
    return watcher.byUser;
}

// Runs the dialog as a box. Answered by the user, what the caller does next is the user's request too.
int execAnswered(QDialog& dialog, QWidget* only = nullptr)
{
    dialog.setResult(0);
    if (runBox(&dialog, only)) UserInput::answeredByUser();
    return dialog.result();
}

// The width a title needs in the window manager's title bar. The title is measured in the
// title-bar font, bold as most window managers draw the active window's; without a theme's
// title-bar font that is the application's. Beside it go the window icon and the minimise,
// maximise and close buttons, a square of the bar's height each, and one more square for the
// bar's padding and frame edges. Qt's own allowance (50 pixels in a sub-window's font) is less
// than the buttons of a common window manager take, so the title got cut.
int titleBarWidth(const QWidget* box, const QString& title)
{
    QFont font = QApplication::font("QTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int bar =
        std::max(box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box), metrics.height());
    return metrics.horizontalAdvance(title) + 5 * bar;
}

// The frame that the window manager has put around a window; none before it has framed it. The
// window system's present margins first: the widget's copy dates from its last move or resize, and
// some window managers frame a window after that (kwin_x11). Else that copy, while it holds the window.
std::optional<QMargins> frameMargins(const QWidget* window)
{
    // A window at its frame's top left corner, the frame reaching past it to the right and below, is
    // one the window manager has reparented but not yet moved into its place in the frame (openbox):
    // not framed yet.
    const auto valid = [](const QMargins& m) {
        return !m.isNull() && m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0 &&
               (m.left() > 0 || m.top() > 0);
    };
    // The window manager's own word first, where it says one.
    if (const auto extents = WindowStates::frameExtents(window); extents && !extents->isNull())
        return extents;
    if (const QWindow* handle = window->windowHandle();
        handle && handle->handle() && valid(handle->frameMargins()))
        return handle->frameMargins();
    const QRect frame = window->frameGeometry();
    const QRect inside = window->geometry();
    const QMargins m(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                     frame.bottom() - inside.bottom());
    if (valid(m)) return m;
    return std::nullopt;
}

// The anchor's frame as last seen: a box framed like it is placed right before it is mapped, also
// while the anchor is hidden and has no frame.
class AnchorFrame : public QObject
{
public:
    explicit AnchorFrame(QWidget* anchor) : QObject(anchor) { anchor->installEventFilter(this); }
    std::optional<QMargins> margins;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::Show)
            if (const auto m = frameMargins(static_cast<QWidget*>(watched))) margins = m;
        return false;
    }
};

QPointer<AnchorFrame> g_anchorFrame;

// Where an ownerless box goes: over the anchor's frame, or the middle of its screen's available area
// while it is off the screen.
QRect ownerlessBoxArea()
{
    const QWidget* anchor = g_boxAnchor;
    if (anchor && anchor->isVisible() && !anchor->isMinimized()) {
        // The window system's present frame: the widget's copy may date from before a restore.
        const QWindow* handle = anchor->windowHandle();
        return handle && handle->handle() ? handle->frameGeometry() : anchor->frameGeometry();
    }
    const QScreen* screen = anchor ? anchor->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QSize boxSize(const QWidget* box)
{
    return box->size().expandedTo(box->minimumSize()).boundedTo(box->maximumSize());
}

// Centres the box's frame in the area, inside the available area of the screen it lands on. Before
// the window manager has framed it, the frame that the anchor has stands for its own.
// Returns the frame it went by.
QMargins centreOwnerlessBox(QWidget* box)
{
    const std::optional<QMargins> own = frameMargins(box);
    const QMargins frame =
        own ? *own : (g_anchorFrame ? g_anchorFrame->margins : std::nullopt).value_or(QMargins());
    const QRect area = ownerlessBoxArea();
    if (area.isEmpty()) return frame;
    // The size it keeps: a window manager's answer to the map can carry the native window's size
    // from before the box was sized, which the widget takes for a moment.
    const QSize size = boxSize(box).grownBy(frame);
    QRect centred(
        QPoint(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2),
        size);
    if (const QScreen* screen = WindowHelpers::screenFor(centred, g_boxAnchor))
        centred.moveTopLeft(WindowHelpers::insideArea(centred, screen->availableGeometry()));
    // The inside's place: a move would take the frame from the widget's copy of it.
    box->setGeometry(QRect(centred.topLeft() + QPoint(frame.left(), frame.top()), boxSize(box)));
    return frame;
}

// Places the box again once the window manager has framed it: at a move or resize after which it
// has a frame, at its first exposure (some frame a window without moving it), or at the window
// manager's word on its frame (kwin_x11 under load frames it after its exposure, without a move).
// A window manager may change that word once more a moment after it (fluxbox settles a box's
// decoration late, its frame then standing a pixel above the screen): for a few seconds the box is
// placed again by the new frame, as long as nothing has moved it or the main window since.
class PlaceOnceFramed : public QObject
{
public:
    explicit PlaceOnceFramed(QWidget* box) : QObject(box), box_(box)
    {
        setObjectName(kPlaceOnceFramed);
        box->installEventFilter(this);
        if (QWindow* handle = box->windowHandle()) handle->installEventFilter(this);
        watchFrameExtents();
    }

    // The one a box has, if any.
    static PlaceOnceFramed* of(QWidget* box)
    {
        return box->findChild<PlaceOnceFramed*>(QLatin1String(kPlaceOnceFramed), Qt::FindDirectChildrenOnly);
    }

    // Places the box if the window manager has framed it.
    void placeIfFramed()
    {
        if (!frameMargins(box_)) return;
        box_->removeEventFilter(this);
        if (QWindow* handle = box_->windowHandle()) handle->removeEventFilter(this);
        place();
    }

    void frameExtentsSet()
    {
        if (!placed_) {
            placeIfFramed();
            return;
        }
        const std::optional<QMargins> now = frameMargins(box_);
        if (!now || *now == placedBy_) return;
        if (settled_.hasExpired() || box_->geometry().topLeft() != placedAt_ || ownerlessBoxArea() != over_) {
            // Settled, or moved since: where it is now is its own.
            setObjectName(QString());
            deleteLater();
            return;
        }
        place();
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::Expose)
            placeIfFramed();
        return false;
    }

private:
    static constexpr const char* kPlaceOnceFramed = "Prompts.placeOnceFramed";

    void place()
    {
        if (!placed_) settled_.setRemainingTime(kSettlesMs);
        placed_ = true;
        placedBy_ = centreOwnerlessBox(box_);
        placedAt_ = box_->geometry().topLeft();
        over_ = ownerlessBoxArea();
    }

    // One watch for the process: the window manager's frame extents on a box placed by the program.
    static void watchFrameExtents()
    {
        static bool watching = false;
        if (watching) return;
        watching = true;
        WindowStates::onFrameExtentsSet([](QWidget* window) {
            if (auto* place = of(window)) place->frameExtentsSet();
        });
    }

    static constexpr int kSettlesMs = 5000;
    QWidget* box_;
    bool placed_ = false;
    QMargins placedBy_;
    QPoint placedAt_;
    QRect over_;
    QDeadlineTimer settled_;
};

// A box with no owner (no window of the program was active: an owner would make the window manager
// give it the keyboard) would be placed by the window manager, some of which put it in a corner of
// the screen. It goes where an owned box goes instead, centred over the main window, its frame
// inside the screen's available area. Placed before it is mapped, it carries its place in its size
// hints, which the window manager keeps.
void placeOwnerlessBox(QWidget* box)
{
    delete PlaceOnceFramed::of(box);
    centreOwnerlessBox(box);
    new PlaceOnceFramed(box);
}

// A message box at least as wide as its title needs, and with its frame no wider than the
// screen's available area (Qt lets a box on a small screen take the whole screen width).
class TitledMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* e) override
    {
        // Sizes the box to its text, then centres it.
        QMessageBox::showEvent(e);
        const int grown = fitTitle();
        if (e->spontaneous()) return;
        if (!parentWidget())
            placeOwnerlessBox(this);
        else if (grown != 0)
            WindowHelpers::moveInsideScreen(this, frameGeometry().topLeft() - QPoint(grown / 2, 0),
                                            parentWidget());
    }
    bool event(QEvent* e) override
    {
        // A new layout, style or font sizes the box to its text again.
        const bool done = QMessageBox::event(e);
        switch (e->type()) {
        case QEvent::LayoutRequest:
        case QEvent::StyleChange:
        case QEvent::FontChange:
        case QEvent::ApplicationFontChange:
            if (isVisible()) fitTitle();
            break;
        default:
            break;
        }
        return done;
    }

private:
    // Returns by how much the box grew (less than 0: shrank).
    int fitTitle()
    {
        const int before = width();
        int wanted = std::max(before, titleBarWidth(this, windowTitle()));
        if (const QScreen* s = screen()) {
            // The frame's sides: this window's once framed, else those of its framed owner.
            const int sides = std::max(0, WindowHelpers::frameSize(this, parentWidget()).width() - before);
            wanted = std::min(wanted, s->availableGeometry().width() - sides);
        }
        if (wanted == before || !layout()) return 0;
        layout()->activate();
        const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(wanted)
                                                         : layout()->totalMinimumSize().height();
        setFixedSize(wanted, height);
        // As Qt's own sizing does: the new size asks for no second layout pass.
        QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
        return wanted - before;
    }
};

} // namespace

int Mb::defaultAnswer(int style)
{
    // One row a button set, in the box's order; a set of fewer buttons repeats its last.
    static const int table[6][3] = {{Mb::OK, Mb::OK, Mb::OK},           {Mb::OK, Mb::Cancel, Mb::Cancel},
                                    {Mb::Abort, Mb::Retry, Mb::Ignore}, {Mb::Yes, Mb::No, Mb::Cancel},
                                    {Mb::Yes, Mb::No, Mb::No},          {Mb::Retry, Mb::Cancel, Mb::Cancel}};
    const int b = style & 0x0F;
    if (b > 5) return Mb::OK;
    return table[b][std::min((style >> 8) & 0x3, 2)];
}

Prompts& prompts()
{
    static QtPrompts real;
    return g_current ? *g_current : real;
}

void Set_Prompts(Prompts* p)
{
    g_current = p;
}

void Set_Box_Anchor(QWidget* window)
{
    if (g_boxAnchor == window) return;
    delete g_anchorFrame;
    g_boxAnchor = window;
    if (window) g_anchorFrame = new AnchorFrame(window);
}

int QtPrompts::msgBox(const QString& text, int style, const QString& title)
{
    const QPointer<QWidget> blocksOnly = std::exchange(g_blocksOnly, nullptr);
    QWidget* owner = ownerWindow();
    if (blocksOnly && owner) owner = blocksOnly;
    TitledMessageBox box(owner);
    box.setWindowTitle(boxTitle(title));
    // Box texts often carry what the server or a peer sent: never rich text.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (style & 0x70) {
    case Mb::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Mb::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Mb::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case Mb::Information:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton escape = QMessageBox::NoButton;
    switch (style & 0x0F) {
    case Mb::OKCancel:
        buttons = {QMessageBox::Ok, QMessageBox::Cancel};
        escape = QMessageBox::Cancel;
        break;
    case Mb::AbortRetryIgnore:
        buttons = {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
        break;
    case Mb::YesNoCancel:
        buttons = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
        escape = QMessageBox::Cancel;
        break;
    case Mb::YesNo:
        buttons = {QMessageBox::Yes, QMessageBox::No};
        break;
    case Mb::RetryCancel:
        buttons = {QMessageBox::Retry, QMessageBox::Cancel};
        escape = QMessageBox::Cancel;
        break;
    default:
        buttons = {QMessageBox::Ok};
        escape = QMessageBox::Ok;
        break;
    }
    for (auto b : buttons)
        box.addButton(b);
    const int defIndex = std::min<int>((style >> 8) & 0x3, int(buttons.size()) - 1);
    box.setDefaultButton(buttons[defIndex]);
    if (escape != QMessageBox::NoButton) box.setEscapeButton(escape);

    const int r = execAnswered(box, blocksOnly);
    switch (r) {
    case QMessageBox::Ok:
        return Mb::OK;
    case QMessageBox::Cancel:
        return Mb::Cancel;
    case QMessageBox::Abort:
        return Mb::Abort;
    case QMessageBox::Retry:
        return Mb::Retry;
    case QMessageBox::Ignore:
        return Mb::Ignore;
    case QMessageBox::Yes:
        return Mb::Yes;
    case QMessageBox::No:
        return Mb::No;
    default:
        return Mb::Cancel;
    }
}

QString QtPrompts::inputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    QInputDialog dlg(ownerWindow());
    dlg.setWindowTitle(boxTitle(title));
    dlg.setLabelText(prompt);
    for (QLabel* l : dlg.findChildren<QLabel*>())
        l->setTextFormat(Qt::PlainText);
    dlg.setTextValue(defaultText);
    if (execAnswered(dlg) != QDialog::Accepted) return QString();
    return dlg.textValue();
}

QString Qt_File_Filter(const QString& filter)
{
    // "desc|pattern|desc|pattern" → "desc (pattern);;desc (pattern)"
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == QLatin1String("*.*")) p = QStringLiteral("*"); // every file, with or without a dot
        }
        // The description usually repeats the pattern in brackets: keep one pair only.
        static const QRegularExpression trailing(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
        desc.remove(trailing);
        if (desc.isEmpty()) desc = patterns.join(QLatin1Char(' '));
        out << desc + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

static QString runFileDialog(const FileDialogRequest& req, bool save)
{
    QFileDialog dlg(ownerWindow(), req.title, req.initialDir);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QString filter = Qt_File_Filter(req.filter);
    if (!filter.isEmpty()) dlg.setNameFilter(filter);
    if (!req.fileName.isEmpty()) dlg.selectFile(req.fileName);
    if (save && !req.confirmOverwrite) dlg.setOption(QFileDialog::DontConfirmOverwrite);
    if (execAnswered(dlg) != QDialog::Accepted) return QString();
    const QStringList files = dlg.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

QString QtPrompts::openFile(const FileDialogRequest& req)
{
    return runFileDialog(req, false);
}

QString QtPrompts::saveFile(const FileDialogRequest& req)
{
    return runFileDialog(req, true);
}

bool QtPrompts::chooseColor(QColor& colour)
{
    QColorDialog dlg(colour, ownerWindow());
    if (execAnswered(dlg) != QDialog::Accepted) return false;
    colour = dlg.selectedColor();
    return true;
}

int MsgBoxOver(QWidget* window, const QString& text, int style, const QString& title)
{
    g_blocksOnly = window;
    const int answer = MsgBox(text, style, title);
    // Prompts that show no box leave it.
    g_blocksOnly = nullptr;
    return answer;
}

bool In_Modal_Loop(const QWidget* window)
{
    return window && g_modal.contains(window);
}

bool Run_Modal_Loop(QWidget* window)
{
    if (!window) return false;
    if (In_Modal_Loop(window)) {
        WindowHelpers::bringToFront(window);
        return false;
    }
    if (window->isVisible()) window->hide();
    g_modal.append(window);
    const bool byUser = runBox(window, nullptr);
    g_modal.removeOne(window);
    if (byUser) UserInput::answeredByUser();
    return true;
}

void QtPrompts::showModal(QWidget* window)
{
    Run_Modal_Loop(window);
}
