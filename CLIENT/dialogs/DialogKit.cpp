/*
 * Gives dialogs their shared parts: placement in twips, centring, labels, sorted insertion and
 * keyboard behaviour. The keyboard rules are event filters that a set-up function creates and
 * parents to the window or box served, so Qt deletes them together and the caller keeps no
 * pointer. The default-button filter watches the whole application and picks out its own window's
 * keys, while the other filters sit on one box. Both addSorted overloads use one binary search,
 * which needs the rows to be in order already.
 */
#include "dialogs/DialogKit.h"

#include "platform/Screen.h"
#include "platform/WindowHelpers.h"
#include "settings/SmallHelpers.h"
#include "window/frmClient.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTextEdit>

namespace DialogKit {
namespace {

bool isEnter(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

bool isMultiLine(const QObject* o)
{
    return qobject_cast<const QPlainTextEdit*>(o) || qobject_cast<const QTextEdit*>(o);
}

// Enter acts where the user is. An open pop-up menu or drop-down list is a window of its own
// and runs or picks with its own Enter; only a key aimed at one of this window's controls
// presses the default button. Watching the application rather than each child covers the
// controls and menus made after the window was set up.
class DefaultButtonFilter : public QObject
{
public:
    DefaultButtonFilter(QWidget* window, QPushButton* button) : QObject(window), window_(window), button_(button)
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Key events also pass through objects that are not widgets, so this test must come before
        // the cast on the next line.
        if (e->type() != QEvent::KeyPress || !o->isWidgetType()) return false;
        if (!window_ || static_cast<QWidget*>(o)->window() != window_) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (!isEnter(k)) return false;
        // The keypad's Enter carries KeypadModifier; left in, it would fail the NoModifier test
        // below and never press the button.
        const auto mods = k->modifiers() & ~Qt::KeypadModifier;
        if (isMultiLine(o) && mods == Qt::ControlModifier) {
            // A read-only box takes no typed text, a line break included.
            if (auto* p = qobject_cast<QPlainTextEdit*>(o); p && !p->isReadOnly())
                p->insertPlainText(QStringLiteral("\n"));
            if (auto* t = qobject_cast<QTextEdit*>(o); t && !t->isReadOnly())
                t->insertPlainText(QStringLiteral("\n"));
            // Consumed even when the box is read-only, so Ctrl+Enter there does nothing at all.
            return true;
        }
        // Shift+Enter, or Ctrl+Enter in a single-line box, stays with the control itself.
        if (mods != Qt::NoModifier) return false;
        QPushButton* target = qobject_cast<QPushButton*>(o);
        if (!target) target = button_;
        if (target && target->isEnabled() && target->isVisible()) target->click();
        // Consumed even when the button is disabled or hidden, so plain Enter never adds a line
        // break to a multi-line box.
        return true;
    }

private:
    QPointer<QWidget> window_;
    QPointer<QPushButton> button_;
};

// Judges the character a key produces, not its key code, so keyboard layout does not matter.
// Returning true drops the key before the box sees it.
class KeyRuleFilter : public QObject
{
public:
    enum Rule
    {
        Underscore,
        Digits
    };
    KeyRuleFilter(QLineEdit* box, Rule rule) : QObject(box), rule_(rule) {}

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress) return false;
        auto* box = qobject_cast<QLineEdit*>(o);
        const QString text = static_cast<QKeyEvent*>(e)->text();
        // Arrows, Home and similar keys produce no text and pass through untouched.
        if (!box || text.size() != 1) return false;
        const QChar c = text[0];
        if (rule_ == Underscore) {
            if (c != QLatin1Char(' ')) return false;
            // insert() replaces any selection and puts the text at the cursor, as typing would.
            box->insert(QStringLiteral("_"));
            return true;
        }
        // Compares with "0" to "9" rather than using isDigit(), which would also accept the digits
        // of other scripts.
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('\b')) return false;
        QApplication::beep();
        return true;
    }

private:
    Rule rule_;
};

class FocusSelectFilter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn && o->isWidgetType()) Select_All_Text(static_cast<QWidget*>(o));
        // The event is only observed; the box must still get it to handle its focus.
        return false;
    }
};

// Where a text goes among sorted rows: after every row that is not greater.
template <class RowText> int sortedPosition(int count, RowText rowText, const QString& text)
{
    // Rows before lo are not greater than the text, and rows from hi on are greater. For "BOB"
    // among "Ann", "bob", "Cid": mid 1 is equal, so lo is 2; mid 2 is greater, so hi is 2, and the
    // new row follows "bob". No rows gives 0.
    int lo = 0, hi = count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (QString::compare(rowText(mid), text, Qt::CaseInsensitive) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

} // namespace

int px(int twips)
{
    return Screen::px(twips);
}

int py(int twips)
{
    return Screen::py(twips);
}

void place(QWidget* w, int left, int top, int width, int height)
{
    Screen::placeChildTwips(w, left, top, width, height);
}

void fixInnerSize(QWidget* window, int width, int height)
{
    window->setFixedSize(px(width), py(height));
}

void centreOnMainWindow(QWidget* window)
{
    const frmClient* main = Forms::find<frmClient>();
    // Without a main window the dialog stays where it is.
    if (!main || !window) return;
    WindowHelpers::centreIn(window, main->frameGeometry(), main);
}

void centreOnScreen(QWidget* window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !window) return;
    WindowHelpers::centreIn(window, screen->availableGeometry(), Forms::find<frmClient>());
}

QLabel* plainLabel(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    // Qt's default would guess from the content whether to render it as markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, const QString& tip)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    if (!tip.isEmpty()) c->setToolTip(tip);
    return c;
}

void setDefaultButton(QWidget* window, QPushButton* button)
{
    new DefaultButtonFilter(window, button);
}

void blankToUnderscore(QLineEdit* box)
{
    box->installEventFilter(new KeyRuleFilter(box, KeyRuleFilter::Underscore));
}

void digitsOnly(QLineEdit* box)
{
    box->installEventFilter(new KeyRuleFilter(box, KeyRuleFilter::Digits));
    // The key filter sees only typing; the validator covers pasted text. The pattern also matches
    // an empty box, so it can be cleared.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
}

void maskWithStars(QLineEdit* box)
{
    box->setEchoMode(QLineEdit::Password);
    // 42 is the character code of "*". This replaces any style sheet set on the box earlier.
    box->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
}

void selectAllOnFocus(QWidget* box)
{
    box->installEventFilter(new FocusSelectFilter(box));
}

// The returned row holds only until another row is inserted at or above it.
int addSorted(QListWidget* list, const QString& text)
{
    const int row = sortedPosition(
        list->count(), [list](int i) { return list->item(i)->text(); }, text);
    list->insertItem(row, text);
    return row;
}

int addSorted(QComboBox* combo, const QString& text)
{
    const int row = sortedPosition(
        combo->count(), [combo](int i) { return combo->itemText(i); }, text);
    combo->insertItem(row, text);
    return row;
}

QFont fixedPitchFont()
{
    QFont f(QStringLiteral("Courier New"));
    // Guides the choice of a substitute font where Courier New is not installed.
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPointSizeF(8.25);
    return f;
}

QString padCut(const QString& text, int width)
{
    // The last argument turns on cutting: at width 5 "Ann" gets two blanks and "Annabel" becomes
    // "Annab".
    return text.leftJustified(width, QLatin1Char(' '), true);
}

} // namespace DialogKit
