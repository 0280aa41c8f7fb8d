// The alias editor driven by typed keys: the first blank separates, later ones become "_",
// the boxes for malformed and repeated aliases, removing, and "/W" with a new alias.

#include "dialogs/frmNicknames.h"
#include "window/ServerConnectedWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Types and clicks in the alias editor as a user would, then compares the edit line, the list and
// the global table `G.UserAlias` with its counter. Tests that need stored aliases put them into
// `G` before opening the form, since the list is checked straight after. An expected message box
// is queued before the key that raises it. The last test takes a new alias on to the input line of
// a connected window and a second user.
const QString kInvalid =
    QStringLiteral("You have entered an invalid alias.  The proper format for an alias is to "
                   "type the alias itself, followed by a blank space, followed by the user "
                   "nickname that the alias represents.");

class AliasEditorTest : public ZtTest
{
protected:
    // `showWindow()` has to come first: the result of `find()` is dereferenced at once and relies
    // on the form being loaded.
    frmNicknames& open()
    {
        frmNicknames::showWindow();
        return *Forms::find<frmNicknames>();
    }
    // Sends real key events, because the form tells the separating blank from later ones while
    // they are typed. The keys add to what the box already holds, so after a refusal a test clears
    // the box first. Return submits the line.
    static void typeLine(frmNicknames& f, const char* text)
    {
        QTest::keyClicks(f.cboNicknames, QString::fromLatin1(text));
        QTest::keyClick(f.cboNicknames, Qt::Key_Return);
    }
    void expectBox(const QString& title, const QString& text) { script().expectMsgBox(text).title(title); }
    // The click goes to the viewport, since `visualItemRect()` gives viewport coordinates. The row
    // must exist, or `item()` returns null.
    static void clickRow(frmNicknames& f, int row)
    {
        QListWidget* list = f.cboNicknamesList;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
};

TEST_F(AliasEditorTest, TypedAliasesAreStoredWithUnderscoresAndRepeatsAreRefused)
{
    G.UserAlias[1] = QStringLiteral("bo Bob");
    // An empty slot inside the counted range gets no row, which is why the count of 2 gives a list
    // of one.
    G.UserAlias[2] = QString(); // a removed one
    G.UserAliasCount = 2;
    frmNicknames& f = open();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("User Aliases"));
    ASSERT_EQ(f.cboNicknamesList->count(), 1);

    typeLine(f, "jo John Smith");
    EXPECT_EQ(G.UserAliasCount, 3);
    // The new alias goes to slot 3, behind the counted range; the hole in slot 2 is not filled.
    EXPECT_EQ(G.UserAlias[3], QStringLiteral("jo John_Smith"));
    EXPECT_EQ(f.cboNicknamesList->item(1)->text(), QStringLiteral("jo John_Smith"));
    EXPECT_TRUE(f.cboNicknames->text().isEmpty());
    // Cleared after a success, so that the first blank of the next alias separates again.
    EXPECT_FALSE(f.SpaceTyped);

    expectBox(QStringLiteral("Alias in use"),
              QStringLiteral(
                  "You already have an alias 'JO'.  Please enter an alias that has not already been used."));
    // The alias part is compared without regard to case: "JO" collides with the "jo" just stored
    // in slot 3. The refused text stays in the box.
    typeLine(f, "JO Joan");
    EXPECT_EQ(f.cboNicknames->text(), QStringLiteral("JO Joan"));
    EXPECT_EQ(G.UserAliasCount, 3);
    EXPECT_EQ(script().last()->icon, Mb::Exclamation);
}

TEST_F(AliasEditorTest, MalformedTextIsRefusedAsAnInvalidAlias)
{
    frmNicknames& f = open();
    // Pasted text: no blank was typed.
    f.cboNicknames->setText(QStringLiteral("al Alice"));
    // "al Alice" looks well formed, but its blank came without a key press, so it does not count
    // as a separator.
    expectBox(QStringLiteral("Invalid alias"), kInvalid);
    QTest::keyClick(f.cboNicknames, Qt::Key_Return);
    EXPECT_EQ(G.UserAliasCount, 0);

    // A leading blank is the separating one: the later blank is "_" and trimming leaves none.
    f.cboNicknames->clear();
    // The typed blank must find this flag false to be taken as the separator.
    f.SpaceTyped = false;
    expectBox(QStringLiteral("Invalid alias"), kInvalid);
    typeLine(f, " al Alice");
    EXPECT_EQ(f.cboNicknames->text(), QStringLiteral("al_Alice"));
    EXPECT_EQ(G.UserAliasCount, 0);
    EXPECT_TRUE(f.SpaceTyped); // kept for the correction
}

TEST_F(AliasEditorTest, RemovedAliasesFreeTheirNameAndRemoveMatchesCaseExactly)
{
    G.UserAlias[1] = QStringLiteral("jo John");
    G.UserAliasCount = 1;
    frmNicknames& f = open();

    f.cboNicknames->setText(QStringLiteral("JO John"));
    // Remove needs the exact text: "JO John" does not match "jo John", so both the list and the
    // table stay as they are.
    QTest::mouseClick(f.cmdRemove, Qt::LeftButton);
    EXPECT_EQ(f.cboNicknamesList->count(), 1);
    EXPECT_EQ(G.UserAlias[1], QStringLiteral("jo John"));

    // Clicking the row puts its exact text into the edit line, which makes the next Remove match.
    clickRow(f, 0);
    EXPECT_EQ(f.cboNicknames->text(), QStringLiteral("jo John"));
    QTest::mouseClick(f.cmdRemove, Qt::LeftButton);
    EXPECT_EQ(f.cboNicknamesList->count(), 0);
    EXPECT_TRUE(G.UserAlias[1].isEmpty());
    // Removing empties the slot but keeps the count, which marks the last slot used and not the
    // number of live aliases.
    EXPECT_EQ(G.UserAliasCount, 1);

    f.cboNicknames->clear();
    typeLine(f, "jo Joan");
    // "jo" is free again, yet it goes to slot 2: the emptied slot 1 stays empty.
    EXPECT_EQ(G.UserAliasCount, 2);
    EXPECT_EQ(G.UserAlias[2], QStringLiteral("jo Joan"));
}

// Only the user's choice of a line fills the edit line: the line that becomes current after a
// removal, or when the focus enters the list, must not, or a second Remove deletes a neighbour.
TEST_F(AliasEditorTest, OnlyTheUsersChoiceOfALineFillsTheEditLine)
{
    G.UserAlias[1] = QStringLiteral("aa Ann");
    G.UserAlias[2] = QStringLiteral("bb Bob");
    G.UserAlias[3] = QStringLiteral("cc Cid");
    G.UserAliasCount = 3;
    frmNicknames& f = open();
    // Keyboard focus follows the active window; without this the focus check after Tab could fail.
    QApplication::setActiveWindow(&f);
    ASSERT_EQ(f.cboNicknamesList->count(), 3);

    // Tabbing from the edit line into the list keeps what was typed.
    f.cboNicknames->setFocus();
    QTest::keyClicks(f.cboNicknames, QStringLiteral("dd"));
    QTest::keyClick(f.cboNicknames, Qt::Key_Tab);
    ASSERT_TRUE(f.cboNicknamesList->hasFocus());
    EXPECT_EQ(f.cboNicknames->text(), QStringLiteral("dd"));

    // The arrow keys inside the list choose.
    QTest::keyClick(f.cboNicknamesList, Qt::Key_Down);
    // Down moves from row 0 to row 1, so row 0 was already current when the focus arrived,
    // although its text had not been copied.
    EXPECT_EQ(f.cboNicknames->text(), QStringLiteral("bb Bob"));
    QTest::keyClick(f.cboNicknamesList, Qt::Key_Up);
    EXPECT_EQ(f.cboNicknames->text(), QStringLiteral("aa Ann"));

    clickRow(f, 2);
    EXPECT_EQ(f.cboNicknames->text(), QStringLiteral("cc Cid"));
    clickRow(f, 0);
    ASSERT_EQ(f.cboNicknames->text(), QStringLiteral("aa Ann"));
    QTest::mouseClick(f.cmdRemove, Qt::LeftButton);
    // "bb Bob" has moved up to row 0, but the edit line still names the removed alias, so the
    // second Remove finds nothing to delete.
    EXPECT_EQ(f.cboNicknames->text(), QStringLiteral("aa Ann"));
    QTest::mouseClick(f.cmdRemove, Qt::LeftButton);

    ASSERT_EQ(f.cboNicknamesList->count(), 2);
    EXPECT_EQ(f.cboNicknamesList->item(0)->text(), QStringLiteral("bb Bob"));
    EXPECT_EQ(f.cboNicknamesList->item(1)->text(), QStringLiteral("cc Cid"));
    // The neighbours keep their slots 2 and 3; nothing moves down to fill slot 1.
    EXPECT_TRUE(G.UserAlias[1].isEmpty());
    EXPECT_EQ(G.UserAlias[2], QStringLiteral("bb Bob"));
    EXPECT_EQ(G.UserAlias[3], QStringLiteral("cc Cid"));
}

TEST_F(AliasEditorTest, AFullTableRefusesWithABox)
{
    // Each slot is empty, yet the table counts as full: the limit is judged by the count and not
    // by free slots.
    for (int i = 1; i <= 999; ++i)
        G.UserAlias[i] = QString();
    G.UserAliasCount = 999;
    frmNicknames& f = open();
    expectBox(
        QStringLiteral("Alias table full"),
        QStringLiteral("All 999 alias places have been used in this run.  Restart the program to add more "
                       "aliases."));
    typeLine(f, "jo John");
    EXPECT_EQ(G.UserAliasCount, 999);
    EXPECT_EQ(f.cboNicknames->text(), QStringLiteral("jo John"));
}

class AliasWhisperTest : public ServerConnectedWindowTest
{
};

TEST_F(AliasWhisperTest, ANewAliasWhispersThroughTheInputLine)
{
    // The nickname has the underscore that the editor puts in place of the second typed blank, so
    // the stored alias names exactly this user.
    PeerUser john("John_Smith");
    ASSERT_TRUE(login(john));
    w().mnuNicknames->trigger();
    frmNicknames* f = Forms::find<frmNicknames>();
    ASSERT_TRUE(f);
    QTest::keyClicks(f->cboNicknames, QStringLiteral("jo John Smith"));
    QTest::keyClick(f->cboNicknames, Qt::Key_Return);
    // The whisper below depends on this entry, so the test stops here if it is missing.
    ASSERT_EQ(G.UserAlias[1], QStringLiteral("jo John_Smith"));

    G.ChatTextColor[1] = QStringLiteral("00000000");
    w().txtSend->setPlainText(QStringLiteral("/W jo hi"));
    QTest::keyClick(w().txtSend, Qt::Key_Return);
    // John can receive this only if "jo" was replaced by "John_Smith" on the way out.
    const auto whisper = john.waitFor("WHISPER", "me");
    ASSERT_TRUE(whisper);
    // Compares the end alone, leaving open what precedes the text in the data.
    EXPECT_TRUE(whisper->data.endsWith("hi")) << whisper->data.constData();
}

} // namespace
