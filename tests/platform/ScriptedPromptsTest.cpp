/*
 * Checks the scripted prompts: a test queues expectations on script(), then opens a box or form as
 * ordinary code would, and the queued entry supplies the answer or an action to run while the
 * window is open. Expectations have to be queued first, because the call comes back only once the
 * prompt is answered. A prompt that matches nothing raises a non-fatal failure but still returns,
 * which EXPECT_NONFATAL_FAILURE captures here.
 */
#include "platform/Blocking.h"
#include "platform/Forms.h"
#include "support/ZtTest.h"

#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <gtest/gtest-spi.h>

namespace {

class frmAsk : public Form
{
    Q_OBJECT
public:
    frmAsk()
    {
        cmdOK = new QPushButton(QStringLiteral("OK"), this);
        connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    }
    void cmdOK_Click()
    {
        answered = true;
        Forms::unloadForm(this);
    }
    QPushButton* cmdOK;
    bool answered = false;
};

using ScriptedPromptsTest = ZtTest;

TEST_F(ScriptedPromptsTest, AnswersAndRecordsExpectedBoxes)
{
    // The expected text need only be part of the prompt: "quit" sits inside the longer question,
    // and "Name" matches "Name:".
    script().expectMsgBox("quit", Mb::Yes).title("Exit");
    script().expectInputBox("Name", "bob");
    EXPECT_EQ(MsgBox("Are you sure you want to quit?  ", Mb::YesNo + Mb::Question, "Exit"), Mb::Yes);
    EXPECT_EQ(prompts().inputBox("Name:", "Who", "x"), QLatin1String("bob"));
    ASSERT_EQ(script().records().size(), 2u);
    const PromptRecord& r = script().records()[0];
    // The call passes buttons and icon as one sum; the record holds them split apart again.
    EXPECT_EQ(r.buttons, Mb::YesNo);
    EXPECT_EQ(r.icon, Mb::Question);
    EXPECT_EQ(r.title, QLatin1String("Exit"));
}

TEST_F(ScriptedPromptsTest, UnexpectedPromptFailsAtOnceWithTheNegativeAnswer)
{
    int answer = 0;
    EXPECT_NONFATAL_FAILURE(answer = MsgBox("Port in use", Mb::YesNo, "Oops"), "Port in use");
    EXPECT_EQ(answer, Mb::No);

    // This expectation doesn't match "Connection Failed", so it stays queued and verifyAllUsed()
    // reports it below.
    script().expectMsgBox("something else");
    EXPECT_NONFATAL_FAILURE(answer = MsgBox("Connection Failed", Mb::OKCancel), "Connection Failed");
    EXPECT_EQ(answer, Mb::Cancel);
    EXPECT_NONFATAL_FAILURE(script().verifyAllUsed(), "never came");
}

TEST_F(ScriptedPromptsTest, ActionRunsWhileTheBoxIsOpenInsideALoop)
{
    // Lower than any real loop level, so the final comparison also fails if the action never runs.
    int levelInside = -1;
    script().expectMsgBox("wait").during([&] { levelInside = QThread::currentThread()->loopLevel(); });
    MsgBox("wait here");
    EXPECT_GT(levelInside, QThread::currentThread()->loopLevel());
}

TEST_F(ScriptedPromptsTest, ModalWindowActionClicksAndTheWindowCloses)
{
    QPointer<frmAsk> f = &Forms::get<frmAsk>();
    bool shownDuringAction = false;
    script().expectModal("frmAsk", [&](QWidget* w) {
        // Must be read before the click: click() runs cmdOK_Click() synchronously, and that
        // unloads the form.
        shownDuringAction = w->isVisible() && Blocking::isBox(w);
        static_cast<frmAsk*>(w)->cmdOK->click();
    });
    f->showModal();
    EXPECT_TRUE(shownDuringAction);
    ASSERT_FALSE(f.isNull()); // destroyed only once the test's loop turns
    EXPECT_TRUE(f->answered);
    EXPECT_FALSE(Forms::isLoaded<frmAsk>());
}

TEST_F(ScriptedPromptsTest, UnexpectedModalWindowIsClosedNotHung)
{
    Forms::get<frmAsk>();
    EXPECT_NONFATAL_FAILURE(Forms::get<frmAsk>().showModal(), "frmAsk");
    EXPECT_FALSE(Forms::isLoaded<frmAsk>());
}

TEST_F(ScriptedPromptsTest, AutoAnswerGivesDefaultsWithoutFailing)
{
    script().setAutoAnswer(true);
    // DefaultButton2 picks the second button, No; without such a flag the first button, OK, is the
    // default.
    EXPECT_EQ(MsgBox("x", Mb::YesNo + Mb::DefaultButton2), Mb::No);
    EXPECT_EQ(MsgBox("x", Mb::OKCancel), Mb::OK);
    EXPECT_EQ(prompts().inputBox("p", "t", "dflt"), QLatin1String("dflt"));
    EXPECT_EQ(script().records().size(), 3u);
}

} // namespace

#include "ScriptedPromptsTest.moc"
