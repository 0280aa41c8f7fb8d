/*
 * Edits the shared alias table through an edit line and a list that mirrors its non-empty places.
 * Key presses in the edit line pass through the event filter to the key handler, which either
 * changes the key or adds the entry. Adding appends to the table and the list together; removing
 * empties the table place without moving the others, so list rows and table places need not
 * correspond and entries are looked up by text.
 */
#include "dialogs/frmNicknames.h"

#include "dialogs/DialogKit.h"
#include "dialogs/MessagingKit.h"
#include "platform/Blanks.h"
#include "platform/Prompts.h"
#include "platform/Step.h"
#include "platform/WindowHelpers.h"
#include "settings/Globals.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <algorithm>

using namespace DialogKit;

namespace {

// The highest table place in use here; places are counted from 1, so this is also the largest
// count.
constexpr int kLastAlias = 999;

void warn(const QString& text, const QString& title)
{
    MsgBox(text, Mb::OKOnly | Mb::Exclamation, title);
}

void invalidAlias()
{
    warn(QStringLiteral("You have entered an invalid alias.  The proper format "
                        "for an alias is to type the alias itself, followed by "
                        "a blank space, followed by the user nickname that the "
                        "alias represents."),
         QStringLiteral("Invalid alias"));
}

// The alias of an entry, for comparing: before its first blank, trimmed, upper case; none
// (empty) for an entry without a blank.
QString aliasOf(const QString& entry)
{
    const qsizetype blank = entry.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : trimBlanks(entry.left(blank)).toUpper();
}

int usedAliases()
{
    // Keeps every loop inside the table whatever the count holds: 1200 gives 999 and -3 gives 0.
    return std::clamp<int>(G.UserAliasCount, 0, kLastAlias);
}

// Tells the user's choice of a line (a click, a key inside the list) apart from the current
// line moving by itself: after a removal, a refill, or the focus entering the list.
class ChoiceList : public QListWidget
{
public:
    using QListWidget::QListWidget;
    // True only while a key or mouse handler of the list runs. The current-item signal is emitted
    // inside that handler, so a slot can ask during the signal.
    bool choosing() const { return choosing_; }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // The rollback restores the flag on every way out of the handler.
        const QScopedValueRollback<bool> user(choosing_, true);
        QListWidget::keyPressEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        const QScopedValueRollback<bool> user(choosing_, true);
        QListWidget::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        const QScopedValueRollback<bool> user(choosing_, true);
        QListWidget::mouseMoveEvent(e);
    }

private:
    bool choosing_ = false;
};

} // namespace

frmNicknames::frmNicknames()
{
    MessagingKit::setUpWindow(this, "frmNicknames", QStringLiteral("User Aliases"), 4560, 3300, false);
    fraAliases = new QGroupBox(QStringLiteral("Edit User Aliases"), this);
    fraAliases->setObjectName(QStringLiteral("fraAliases"));
    place(fraAliases, 120, 60, 4320, 2580);
    cboNicknames = new QLineEdit(fraAliases);
    cboNicknames->setObjectName(QStringLiteral("cboNicknames"));
    place(cboNicknames, 120, 270, 4080, 315);
    auto* list = new ChoiceList(fraAliases);
    cboNicknamesList = list;
    cboNicknamesList->setObjectName(QStringLiteral("cboNicknamesList"));
    place(cboNicknamesList, 120, 600, 4080, 1860);
    cmdRemove = MessagingKit::button(this, "cmdRemove", QStringLiteral("R&emove Alias"));
    place(cmdRemove, 120, 2760, 1695, 375);
    cmdReturn = MessagingKit::button(this, "cmdReturn", QStringLiteral("&Return"));
    place(cmdReturn, 2745, 2760, 1695, 375);

    // The filter sees each key before the edit line does, which lets it replace or swallow the
    // key.
    cboNicknames->installEventFilter(this);
    // Needed beside the signal below: clicking the line that is already current changes no current
    // item, yet should still fill the edit line.
    connect(cboNicknamesList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { cboNicknames->setText(item->text()); });
    connect(cboNicknamesList, &QListWidget::currentItemChanged, this, [this, list](QListWidgetItem* item) {
        // The item is null when the list is left without a current line.
        if (item && list->choosing()) cboNicknames->setText(item->text());
    });
    connect(cmdRemove, &QPushButton::clicked, this, [this] { cmdRemove_Click(); });
    connect(cmdReturn, &QPushButton::clicked, this, [this] { cmdReturn_Click(); });
}

void frmNicknames::showWindow()
{
    frmNicknames& window = Forms::get<frmNicknames>();
    window.show();
    WindowHelpers::bringToFront(&window);
}

void frmNicknames::Form_Load()
{
    step([this] { DialogKit::centreOnMainWindow(this); });
    const int used = usedAliases();
    // Emptied places are skipped, so the third row may well come from place 5.
    for (int i = 1; i <= used; ++i)
        if (!trimBlanks(G.UserAlias[i]).isEmpty()) cboNicknamesList->addItem(G.UserAlias[i]);
    SpaceTyped = false;
}

bool frmNicknames::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != cboNicknames || e->type() != QEvent::KeyPress) return Form::eventFilter(watched, e);
    const auto* ke = static_cast<QKeyEvent*>(e);
    int key = 0;
    if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
        key = 13;
    else if (ke->text() == QLatin1String(" "))
        key = 32;
    else
        return Form::eventFilter(watched, e);
    // The handler reports through the key it was given. A first blank comes back as 32 and goes on
    // to the edit line; a second comes back as "_" and is inserted here instead; Enter comes back
    // as 0, so nothing is inserted and the event ends here.
    const int typed = key;
    cboNicknames_KeyPress(key);
    if (key == typed && key != 13) return false; // typed as it is
    if (key != 0) cboNicknames->insert(QString(QChar(key)));
    return true;
}

void frmNicknames::cboNicknames_KeyPress(int& keyAscii)
{
    if (keyAscii == 32) {
        // The first blank separates alias and nickname, later ones belong to the nickname: typing
        // "bob Some One" gives "bob Some_One".
        if (SpaceTyped)
            keyAscii = '_';
        else
            SpaceTyped = true;
        return;
    }
    if (keyAscii != 13) return;
    keyAscii = 0;
    addAlias();
}

void frmNicknames::addAlias()
{
    if (!SpaceTyped || trimBlanks(cboNicknames->text()).isEmpty()) {
        invalidAlias();
        return;
    }
    const QString text = trimBlanks(cboNicknames->text());
    cboNicknames->setText(text);
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    // A blank may have been typed and then trimmed off: "bob " becomes "bob", which has no
    // nickname.
    if (blank < 0) {
        invalidAlias();
        return;
    }
    const QString alias = text.left(blank).toUpper();
    const int used = usedAliases();
    for (int i = 1; i <= used; ++i) {
        // The comparison ignores case, so "Bob x" is refused while "BOB y" exists. An emptied
        // place yields an empty alias and matches nothing.
        if (aliasOf(G.UserAlias[i]) != alias) continue;
        warn(QStringLiteral("You already have an alias '") + alias +
                 QStringLiteral("'.  Please enter an alias that has not already been used."),
             QStringLiteral("Alias in use"));
        SpaceTyped = false;
        return;
    }
    // Emptied places count until the next start, when the saved table closes up.
    if (used >= kLastAlias) {
        warn(QStringLiteral(
                 "All 999 alias places have been used in this run.  Restart the program to add more "
                 "aliases."),
             QStringLiteral("Alias table full"));
        SpaceTyped = false;
        return;
    }
    cboNicknamesList->addItem(text);
    // The new entry goes behind the last counted place, even when an earlier one is empty: with a
    // count of 4 it takes place 5.
    G.UserAliasCount = static_cast<int16_t>(used + 1);
    G.UserAlias[used + 1] = text;
    cboNicknames->clear();
    SpaceTyped = false;
}

void frmNicknames::cmdRemove_Click()
{
    const QString text = cboNicknames->text();
    for (int row = 0; row < cboNicknamesList->count(); ++row) {
        // The edit line must equal a row exactly, case included; otherwise nothing is removed.
        if (cboNicknamesList->item(row)->text() != text) continue;
        const int used = usedAliases();
        for (int i = 1; i <= used; ++i) {
            if (G.UserAlias[i].compare(text, Qt::CaseInsensitive) != 0) continue;
            // Only the text is cleared. The count stays, so the entries behind it keep their
            // places.
            G.UserAlias[i].clear();
            break;
        }
        // Taking the item out hands its ownership to the caller, hence the delete. The current
        // line may move by itself here, which leaves the edit line unchanged.
        delete cboNicknamesList->takeItem(row);
        return;
    }
}

void frmNicknames::cmdReturn_Click()
{
    Forms::unloadForm(this);
}
