#include "dialogs/frmFindText.h"

#include "dialogs/DialogKit.h"
#include "platform/RichTextBox.h"
#include "platform/Step.h"
#include "platform/WindowHelpers.h"
#include "settings/SmallHelpers.h"
#include "window/frmClient.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWindow>
#include <algorithm>

using namespace DialogKit;

frmFindText::frmFindText()
{
    setObjectName(QStringLiteral("frmFindText"));
    setWindowTitle(QStringLiteral("Find Text"));
    // A fixed dialog border, no minimise or maximise box, no task-bar button.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont f = font();
    f.setPointSizeF(8.25);
    setFont(f);
    fixInnerSize(this, 5745, 1860);

    fraFind = new QGroupBox(QStringLiteral("Enter the text string that you would like to find "), this);
    fraFind->setObjectName(QStringLiteral("fraFind"));
    place(fraFind, 120, 60, 5505, 735);
    txtFindText = new QLineEdit(fraFind);
    txtFindText->setObjectName(QStringLiteral("txtFindText"));
    place(txtFindText, 120, 300, 5265, 285);

    chkCaseSensitive = new QCheckBox(QStringLiteral("Case Sensitive"), this);
    chkCaseSensitive->setObjectName(QStringLiteral("chkCaseSensitive"));
    place(chkCaseSensitive, 120, 960, 1650, 285);
    cmdFindNext = new QPushButton(QStringLiteral("Find Next"), this);
    cmdFindNext->setObjectName(QStringLiteral("cmdFindNext"));
    place(cmdFindNext, 1830, 915, 1200, 375);
    cmdFindPrevious = new QPushButton(QStringLiteral("Find Previous"), this);
    cmdFindPrevious->setObjectName(QStringLiteral("cmdFindPrevious"));
    place(cmdFindPrevious, 3090, 915, 1275, 375);
    cmdExit = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    place(cmdExit, 4425, 915, 1200, 375);

    lblNotFound = plainLabel(this, QStringLiteral("Search string was not found..."));
    lblNotFound->setObjectName(QStringLiteral("lblNotFound"));
    QFont bold = lblNotFound->font();
    bold.setPointSize(12);
    bold.setBold(true);
    lblNotFound->setFont(bold);
    place(lblNotFound, 120, 1410, 5505, 375);

    // The buttons leave the focus in the search box, so the hit stays the pane's only change.
    for (QPushButton* b : {cmdFindNext, cmdFindPrevious})
        b->setFocusPolicy(Qt::NoFocus);

    connect(txtFindText, &QLineEdit::textChanged, this, [this] { txtFindText_Change(); });
    connect(cmdFindNext, &QPushButton::clicked, this, [this] { cmdFindNext_Click(); });
    connect(cmdFindPrevious, &QPushButton::clicked, this, [this] { cmdFindPrevious_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    setDefaultButton(this, cmdFindNext);
}

void frmFindText::Form_Load()
{
    SearchStart = 0;
    cmdFindNext->setEnabled(false);
    cmdFindPrevious->setEnabled(false);
    lblNotFound->setVisible(false);
    step([&] { Set_Always_On_Top(this, true); });
    // Under the main window, 100 twips in from its left edge, or as near as the screen allows.
    step([&] {
        if (const frmClient* main = Forms::find<frmClient>()) {
            const QRect m = main->frameGeometry();
            WindowHelpers::moveInsideScreen(this, {m.x() + px(100), m.y() + m.height()}, main);
        }
    });
    // Owned by the main window, not by the program's group: a window manager keeps a window of the
    // group above every other window of it, the boxes and modal windows owned by the main window too.
    step([&] {
        if (const frmClient* main = Forms::find<frmClient>(); main && main->windowHandle()) {
            winId();
            windowHandle()->setTransientParent(main->windowHandle());
        }
    });
    step([&] {
        WindowHelpers::showInFront(this);
        txtFindText->setFocus();
    });
}

void frmFindText::txtFindText_Change()
{
    const bool any = !txtFindText->text().isEmpty();
    cmdFindNext->setEnabled(any);
    cmdFindPrevious->setEnabled(any);
}

int32_t frmFindText::Find_In_Text(const QString& text, const QString& what, int32_t from, bool forward,
                                  bool caseSensitive)
{
    const qsizetype n = what.size();
    const qsizetype length = text.size();
    if (n == 0 || n > length) return 0;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The last position where the whole string fits, 0-based.
    const qsizetype last = length - n;
    // Qt's search folds case a UTF-16 unit at a time, where a comparison folds a surrogate pair
    // as one character: for a string without surrogates both find the same.
    const bool surrogates = std::any_of(what.cbegin(), what.cend(), [](QChar c) { return c.isSurrogate(); });
    if (!surrogates || caseSensitive) {
        qsizetype at = -1;
        if (forward) {
            const qsizetype start = std::max<qsizetype>(from, 1) - 1;
            if (start <= last) at = QStringView(text).indexOf(what, start, cs);
        } else {
            // Stretches before the start, each searched forwards (several times quicker than
            // lastIndexOf without regard to case), nearest first; the last hit in one wins.
            constexpr qsizetype kStretch = 4096;
            for (qsizetype hi = std::min<qsizetype>(from - 1, last); hi >= 0 && at < 0;) {
                const qsizetype lo = std::max<qsizetype>(0, hi - kStretch);
                const QStringView stretch = QStringView(text).mid(lo, hi - lo + n);
                for (qsizetype p = stretch.indexOf(what, 0, cs); p >= 0; p = stretch.indexOf(what, p + 1, cs))
                    at = lo + p;
                hi = lo - 1;
            }
        }
        return static_cast<int32_t>(at + 1);
    }
    auto matchesAt = [&](qsizetype p) { return QStringView(text).mid(p - 1, n).compare(what, cs) == 0; };
    if (forward) {
        for (qsizetype p = std::max<qsizetype>(from, 1); p <= last + 1; ++p)
            if (matchesAt(p)) return static_cast<int32_t>(p);
    } else {
        for (qsizetype p = std::min<qsizetype>(from, last + 1); p >= 1; --p)
            if (matchesAt(p)) return static_cast<int32_t>(p);
    }
    return 0;
}

int32_t frmFindText::Find_In_Pane(RichTextBox& pane, const QString& what, int32_t lastHit, bool forward,
                                  bool caseSensitive)
{
    // The client's own count: a line break is two characters, a picture one.
    const QString text = pane.Text();
    int32_t from = 0;
    if (forward)
        from = lastHit > 0 ? lastHit + 1 : 1;
    else
        from = lastHit > 0 ? lastHit - 1 : static_cast<int32_t>(text.size());
    const int32_t hit = Find_In_Text(text, what, from, forward, caseSensitive);
    if (hit > 0) {
        pane.setSelStart(hit - 1);
        pane.setSelLength(static_cast<int>(what.size()));
        return hit;
    }
    pane.setSelStart(static_cast<int>(text.size()));
    pane.setSelLength(0);
    return 0;
}

void frmFindText::search(bool forward)
{
    lblNotFound->setVisible(false);
    frmClient* main = Forms::find<frmClient>();
    if (!main) return;
    RichTextBox* pane = main->txtMessages[main->selectedTab()];
    SearchStart =
        Find_In_Pane(*pane, txtFindText->text(), SearchStart, forward, chkCaseSensitive->isChecked());
    if (SearchStart == 0) lblNotFound->setVisible(true);
}

void frmFindText::cmdFindNext_Click()
{
    search(true);
}

void frmFindText::cmdFindPrevious_Click()
{
    search(false);
}

void frmFindText::cmdExit_Click()
{
    Forms::unloadForm(this);
}
