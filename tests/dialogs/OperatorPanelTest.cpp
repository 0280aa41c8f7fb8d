// Operator and administrator modes, the operator panel from a real "OPERPANEL" and its option
// list read as the panel has always read it, and the message of the day.

#include "dialogs/OperatorOptions.h"
#include "dialogs/frmOperator.h"
#include "support/ShownTip.h"
#include "window/PeerConnectedWindow.h"
#include "window/ServerConnectedWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <algorithm>

namespace {

// Tests the operator side of the chat client at three levels. A table of strings goes straight
// into parseOperatorOptionList, with no window. OperatorModeTest runs the main window against a
// server started with "me" as operator, and OperatorPanelKeysTest lets a peer stand where the
// server would be, so that it can send keys of its own choosing. The window tests put in menu
// actions, clicks or server messages and read back the widgets, the global G and what the other
// end received. Answers arrive through the event loop, so a wait comes before the checks that
// depend on them.
struct ListCase
{
    const char* name;
    QString list;
    std::vector<OperatorOption> expected;
};

// Expected result for a record whose key was read: hasKey is true even when the caption is empty.
OperatorOption opt(const char* caption, const char* key, bool ticked)
{
    return {QString::fromLatin1(caption), true, QString::fromLatin1(key), ticked};
}

// Expected result when a caption was found but no complete key and value followed: the key is
// empty and the tick is off.
OperatorOption captionOnly(const char* caption)
{
    return {QString::fromLatin1(caption), false, {}, false};
}

// Compares the parser with hand-written results. A record reads caption, bar, key, ">", value,
// "+", and the tick is on for exactly "True", so "true" leaves it off.
TEST(OperatorOptionListTest, RecordsAreReadAsThePanelReadsThem)
{
    // Builds "Option 1|K1>True+" up to "Option 13|K13>True+". The expected list stops at 12, so
    // the parser has to drop the last record although it is well formed.
    QString thirteen;
    for (int i = 1; i <= 13; ++i)
        thirteen += QStringLiteral("Option %1|K%1>True+").arg(i);
    std::vector<OperatorOption> twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.push_back({QStringLiteral("Option %1").arg(i), true, QStringLiteral("K%1").arg(i), true});

    // Two kinds of damage end differently. In "A|K1True+B|K2>False+" the first record lacks its
    // ">", so A keeps its caption and reading goes on with B. In "A|K1>True+B|K2>True" the last
    // record lacks its "+", so B loses key and tick although both are there. In "A|K>True>x+" the
    // value is "True>x", which is not "True".
    const std::vector<ListCase> cases = {
        {"empty", QString(), {}},
        {"true and lower-case true",
         "First|ONE>True+Second|TWO>true+",
         {opt("First", "ONE", true), opt("Second", "TWO", false)}},
        {"thirteenth ignored", thirteen, twelve},
        // A bar right after a "+" is no caption's end: the caption runs to the next bar.
        {"empty caption after a record",
         "A|K1>True+|K2>False+C|K3>True+",
         {opt("A", "K1", true), opt("|K2>False+C", "K3", true)}},
        {"empty caption first", "|K1>True+", {opt("", "K1", true)}},
        {"no > sets the caption only", "A|K1True+B|K2>False+", {captionOnly("A"), opt("B", "K2", false)}},
        {"no + ends the list", "A|K1>True+B|K2>True", {opt("A", "K1", true), captionOnly("B")}},
        {"no bar", "just text", {}},
        {"value after the first >", "A|K>True>x+", {opt("A", "K", false)}},
    };
    for (const ListCase& c : cases) {
        const std::vector<OperatorOption> got = parseOperatorOptionList(c.list);
        // This must stop the test: the loop below runs over the parsed list, and a longer one
        // would index past the end of the expected one.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].caption, c.expected[i].caption) << c.name << " " << i;
            EXPECT_EQ(got[i].hasKey, c.expected[i].hasKey) << c.name << " " << i;
            EXPECT_EQ(got[i].key, c.expected[i].key) << c.name << " " << i;
            EXPECT_EQ(got[i].ticked, c.expected[i].ticked) << c.name << " " << i;
        }
    }
}

// Fixture whose main window is already in operator mode when a test body starts, because the
// server is told to treat "me" as an operator.
class OperatorModeTest : public ServerConnectedWindowTest
{
protected:
    QStringList serverArguments() const override
    {
        return {QStringLiteral("--operator"), QStringLiteral("me")};
    }

    // Opens the panel the way a user does. The menu entry asks the server, and the panel appears
    // when the option list comes back.
    frmOperator& openPanel()
    {
        w().mnuOperPanel->trigger();
        // Waits for a visible panel, not just an existing one, since a message of the day can
        // create the form while it stays hidden.
        EXPECT_TRUE(Pump::waitFor(
            [] { return Forms::find<frmOperator>() && Forms::find<frmOperator>()->isVisible(); }));
        return *Forms::find<frmOperator>();
    }
};

TEST_F(OperatorModeTest, OperatorModeShowsItsEntriesAndAnOtherOperatorWordEndsIt)
{
    EXPECT_TRUE(G.IsOperator);
    EXPECT_EQ(w().panelText(5), QStringLiteral("OPERATOR"));
    EXPECT_TRUE(w().mnuKick->isVisible() && w().mnuKick->isEnabled());
    for (QAction* a : {w().mnuSendToPublic, w().mnuBanish, w().mnuVoice, w().mnuOper->menuAction()})
        EXPECT_TRUE(a->isVisible()) << a->objectName().toStdString();
    // This button is enabled in operator mode and is checked again after the mode has ended: it
    // must not follow the operator entries.
    EXPECT_TRUE(w().Toolbar1Button(24)->isEnabled());

    // "true" in lower case is not "TRUE".
    w().mnuAll->setChecked(true);
    // Any word other than "TRUE" ends the mode. The number passed along equals the length of the
    // text, 4 for "true". mnuAll was ticked just before, so that its clearing can be seen below.
    w().Handle_Server_Message(QStringLiteral("OPERATOR"), 4, QStringLiteral("true"));
    EXPECT_FALSE(G.IsOperator);
    EXPECT_TRUE(w().panelText(5).isEmpty());
    EXPECT_FALSE(w().mnuKick->isVisible() || w().mnuKick->isEnabled());
    for (QAction* a : {w().mnuSendToPublic, w().mnuBanish, w().mnuVoice, w().mnuOper->menuAction()})
        EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
    EXPECT_FALSE(w().mnuAll->isChecked());
    EXPECT_TRUE(w().Toolbar1Button(24)->isEnabled());
    // Leaving the mode does more than untick mnuAll here: the server is told as well.
    EXPECT_TRUE(server->waitForOutput(QStringLiteral("MONALLOFF")));
}

// Checks the place of a panel wider than its owner when the owner touches the screen's left edge:
// it is moved in to start at the same edge.
TEST_F(OperatorModeTest, ThePanelOpensOnTheScreenWithTheMainWindowAtItsLeftEdge)
{
    const QRect screen = w().screen()->availableGeometry();
    w().show();
    w().move(screen.left(), screen.top() + 40);
    // Wider than the main window: centred on it, it would begin left of the screen.
    frmOperator& panel = openPanel();
    const QRect frame = panel.frameGeometry();
    EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y();
    EXPECT_EQ(frame.left(), screen.left());
    // The button's own position is relative to its parent, so it is mapped to screen coordinates
    // before the comparison.
    const QRect motd(panel.cmdWelcome->mapToGlobal(QPoint(0, 0)), panel.cmdWelcome->size());
    EXPECT_TRUE(screen.contains(motd));
}

// Operator and administrator are separate flags that share one status field. Ending operator mode
// empties the field and hides the operator entries, but G.IsAdministrator stays set.
TEST_F(OperatorModeTest, AdministratorModeStaysWhenOperatorModeEnds)
{
    // Gives the send box something to lose, since entering administrator mode empties it.
    w().txtSend->setPlainText(QStringLiteral("half typed"));
    w().Handle_Server_Message(QStringLiteral("ADMIN"), 0, QString());
    EXPECT_TRUE(G.IsAdministrator);
    EXPECT_EQ(w().panelText(5), QStringLiteral("ADMINISTRATOR"));
    EXPECT_TRUE(w().txtSend->toPlainText().isEmpty());
    w().Handle_Server_Message(QStringLiteral("OPERATOR"), 5, QStringLiteral("FALSE"));
    EXPECT_TRUE(w().panelText(5).isEmpty());
    EXPECT_FALSE(w().mnuKick->isVisible());
    EXPECT_TRUE(G.IsAdministrator);
}

TEST_F(OperatorModeTest, ThePanelShowsTheServersOptionsAndOneClickSendsOneCommand)
{
    frmOperator& panel = openPanel();
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Operator Menu"));
    // A box carries its option's key as its tooltip and the caption as its text.
    EXPECT_EQ(panel.chkOption[0]->toolTip(), QStringLiteral("NEWCHANNELS"));
    EXPECT_TRUE(panel.chkOption[0]->isChecked());
    // The "&" of a caption is shown as it is.
    EXPECT_EQ(panel.chkOption[2]->text(), QStringLiteral("Pages && sticky messages"));
    // Unticked and disabled are different states: box 3 is off but can be clicked, box 4 cannot be
    // used at all.
    EXPECT_FALSE(panel.chkOption[3]->isChecked());
    EXPECT_TRUE(panel.chkOption[3]->isEnabled());
    EXPECT_EQ(panel.chkOption[4]->text(), QStringLiteral("Unused"));
    EXPECT_FALSE(panel.chkOption[4]->isEnabled());
    // Filling the boxes sent nothing.
    EXPECT_FALSE(server->output().contains(QStringLiteral(" set ")));

    // The click lands 6 pixels from the left, on the tick itself, because a check box ignores
    // clicks to the right of its label.
    QTest::mouseClick(panel.chkOption[3], Qt::LeftButton, {}, QPoint(6, panel.chkOption[3]->height() / 2));
    ASSERT_TRUE(server->waitForOutput(QStringLiteral("me set LOGREQUESTS True")));
    EXPECT_EQ(server->output().count(QStringLiteral("COMMAND")), 1);

    // Refresh puts back the stored ticks without telling the server.
    QTest::mouseClick(panel.cmdRefresh, Qt::LeftButton);
    // The server has been told True for this option, but Refresh goes by the list received
    // earlier, in which it was off.
    EXPECT_FALSE(panel.chkOption[3]->isChecked());
    EXPECT_EQ(server->output().count(QStringLiteral("COMMAND")), 1);

    // A new answer shows the open panel without reapplying it.
    panel.chkOption[0]->setChecked(false);
    // A tick changed from code sends a command too, so filling and refreshing the boxes need their
    // own guard against sending.
    ASSERT_TRUE(server->waitForOutput(QStringLiteral("me set NEWCHANNELS False")));
    w().mnuOperPanel->trigger();
    // The panel is already visible, so its visibility would prove nothing; the stored list is
    // watched for the new answer instead.
    ASSERT_TRUE(Pump::waitFor([] { return G.OperPanelData.contains(QStringLiteral("NEWCHANNELS>False")); }));
    EXPECT_EQ(Forms::find<frmOperator>(), &panel);
    EXPECT_FALSE(panel.chkOption[0]->isChecked());
}

TEST_F(OperatorModeTest, TheMessageOfTheDayIsFetchedEditedAndSentWithCrLf)
{
    frmOperator& panel = openPanel();
    EXPECT_TRUE(panel.txtMOTD->isReadOnly());
    // Before the server's text is in the box, Update would replace it with nothing: it is off, and
    // a click sends nothing. The server answers in order, so the answer below still holds its text.
    EXPECT_FALSE(panel.cmdUpdateMotd->isEnabled());
    QTest::mouseClick(panel.cmdUpdateMotd, Qt::LeftButton);
    QTest::mouseClick(panel.cmdWelcome, Qt::LeftButton);
    // An empty box marks the text as not yet arrived, which works because the server's message is
    // not empty.
    ASSERT_TRUE(Pump::waitFor([&] { return !panel.txtMOTD->toPlainText().isEmpty(); }));
    EXPECT_EQ(panel.txtMOTD->toPlainText(), QStringLiteral("Welcome to the chat server."));
    EXPECT_FALSE(server->output().contains(QLatin1String(" UPDATEMOTD "))) << server->output().toStdString();
    EXPECT_FALSE(panel.txtMOTD->isReadOnly());
    EXPECT_TRUE(panel.cmdUpdateMotd->isEnabled());

    panel.txtMOTD->setPlainText(QStringLiteral("Line one\nLine two"));
    QTest::mouseClick(panel.cmdUpdateMotd, Qt::LeftButton);
    ASSERT_TRUE(server->waitForOutput(QStringLiteral("updated the message of the day")));
    // The request as the server logged its bytes: the line break went as CR LF. The read-back
    // below cannot tell, since the box shows a bare LF the same way.
    const QStringList log = server->output().split(QLatin1Char('\n'));
    const auto update = std::find_if(log.begin(), log.end(), [](const QString& line) {
        return line.contains(QLatin1String(" UPDATEMOTD "));
    });
    ASSERT_NE(update, log.end()) << server->output().toStdString();
    // 0018 is the length of the text: 8 characters, 2 for CR LF, and 8 more. With a bare LF it
    // would be 17.
    EXPECT_TRUE(update->endsWith(QLatin1String("|0018|Line one\\x0d\\x0aLine two"))) << update->toStdString();
    // Without this the wait below would succeed at once on the text typed above.
    panel.txtMOTD->clear();
    QTest::mouseClick(panel.cmdWelcome, Qt::LeftButton);
    ASSERT_TRUE(Pump::waitFor([&] { return !panel.txtMOTD->toPlainText().isEmpty(); }));
    EXPECT_EQ(panel.txtMOTD->toPlainText(), QStringLiteral("Line one\nLine two"));
    // Two blocks mean that CR LF came back as one line break, with no blank line between.
    EXPECT_EQ(panel.txtMOTD->document()->blockCount(), 2);
}

TEST_F(OperatorModeTest, AMessageOfTheDayForAClosedPanelCreatesItHidden)
{
    // Goes straight to the message handler with no request before it, while no panel exists.
    w().Handle_Server_Message(QStringLiteral("SHOWMOTD"), 5, QStringLiteral("Hello"));
    frmOperator* panel = Forms::find<frmOperator>();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->txtMOTD->toPlainText(), QStringLiteral("Hello"));
    // Editing is unlocked by the arrival of the text, whether or not the panel is showing.
    EXPECT_FALSE(panel->txtMOTD->isReadOnly());
    EXPECT_TRUE(panel->cmdUpdateMotd->isEnabled());
    openPanel();
    // Opening the panel afterwards must show the form that already exists; a fresh one would have
    // lost the text.
    EXPECT_EQ(Forms::find<frmOperator>(), panel);
    EXPECT_EQ(panel->txtMOTD->toPlainText(), QStringLiteral("Hello"));
}

class OperatorPanelKeysTest : public PeerConnectedWindowTest
{
};

// The keys are the server's text: their tooltips show them literally, and a click sends each
// back as it came.
TEST_F(OperatorPanelKeysTest, AKeyThatLooksLikeMarkupShowsLiterallyAndGoesBackUnchanged)
{
    // Read as rich text, "A&lt;B" would show as "A<B" and the runs of blanks would shrink. NOFLOOD
    // is the ordinary case beside them.
    const QStringList keys = {QStringLiteral("A&lt;B"), QStringLiteral("<!DOCTYPE KEY"),
                              QStringLiteral("  two  blanks"), QStringLiteral("NOFLOOD")};
    QString list;
    for (const QString& key : keys)
        list += QStringLiteral("Option|") + key + QStringLiteral(">True+");
    // The list arrives without having been asked for, and the panel opens on it all the same.
    peer.sendFrame("SERVER", "OPERPANEL", list.toLatin1());
    ASSERT_TRUE(Pump::waitFor([] { return Forms::find<frmOperator>() && Forms::find<frmOperator>()->isVisible(); }));
    frmOperator& panel = *Forms::find<frmOperator>();
    for (int i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i].toStdString());
        EXPECT_EQ(shownTip(panel.chkOption[i]->toolTip()), keys[i]);
        // Forgets earlier frames, so that the check below can be met only by this click.
        peer.clear();
        QTest::mouseClick(panel.chkOption[i], Qt::LeftButton, {}, QPoint(6, panel.chkOption[i]->height() / 2));
        // Every box starts ticked from ">True", so one click turns it off and sends the key, a
        // blank and "False".
        EXPECT_TRUE(sent("COMMAND", keys[i] + QStringLiteral(" False")));
    }
}

} // namespace
