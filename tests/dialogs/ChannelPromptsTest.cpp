// The channel name, find, page and topic prompts, typed into and clicked.

#include "dialogs/ChannelTestSupport.h"
#include "dialogs/frmCreateChannel.h"
#include "dialogs/frmPage.h"
#include "dialogs/frmTopic.h"
#include "dialogs/frmUser.h"
#include "platform/RichTextBox.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

using ChannelPromptsTest = ChannelClientTest;

// ---- Channel name prompt ----

TEST_F(ChannelPromptsTest, CreateFromTheMenuRemembersTheChannelOfTabsTwoToSix)
{
    frmClient& w = loadAimedAtPeer();
    // Tab 4 makes the prompt store its result in `G.FourthChannel` and `G.FourthChannelPw`.
    w.selectTab(4);
    // Caption and starting name are handed over through `G`, so they are set before the form is
    // loaded.
    G.CreateButtonCaption = QStringLiteral("&Create");
    G.NewChannelName.clear();
    G.NewChannelPassword.clear();
    whileModal<frmCreateChannel>(QStringLiteral("frmCreateChannel"), [&](frmCreateChannel& d) {
        EXPECT_EQ(d.cmdCreate->text(), QStringLiteral("&Create"));
        // The button depends on the name; an empty password does not hold it back.
        EXPECT_FALSE(d.cmdCreate->isEnabled());
        d.txtChannelName->setFocus();
        QTest::keyClicks(d.txtChannelName, QStringLiteral("my chan"));
        // A blank typed into the name becomes "_" at once, while the password below keeps its
        // blank.
        EXPECT_EQ(d.txtChannelName->text(), QStringLiteral("my_chan"));
        EXPECT_TRUE(d.cmdCreate->isEnabled());
        d.txtPassword->setFocus();
        QTest::keyClicks(d.txtPassword, QStringLiteral("a b"));
        EXPECT_EQ(G.NewChannelPassword, QStringLiteral("a b")); // stored as typed, at once
        EXPECT_EQ(d.txtPassword->displayText(), QStringLiteral("***"));
        // Return in the password box does the same as clicking the button.
        QTest::keyClick(d.txtPassword, Qt::Key_Return);
        EXPECT_FALSE(d.isVisible());
    });
    // `showModal()` returns when the prompt has closed, so the handler above had to be registered
    // first and the results can be read right after it.
    Forms::get<frmCreateChannel>().showModal();
    EXPECT_EQ(G.NewChannelName, QStringLiteral("my_chan"));
    EXPECT_EQ(G.FourthChannel, QStringLiteral("my_chan"));
    EXPECT_EQ(G.FourthChannelPw, QStringLiteral("a b"));
    EXPECT_EQ(w.cursor().shape(), Qt::BusyCursor); // until the server answers
    EXPECT_TRUE(nothingSent());                    // the caller sends the request
}

TEST_F(ChannelPromptsTest, JoinFromTabOneChangesNoChannelSetting)
{
    loadAimedAtPeer();
    G.CreateButtonCaption = QStringLiteral("&Join");
    G.NewChannelName = QStringLiteral("A very long channel name");
    whileModal<frmCreateChannel>(QStringLiteral("frmCreateChannel"), [](frmCreateChannel& d) {
        EXPECT_EQ(d.cmdCreate->text(), QStringLiteral("&Join"));
        // The name is cut to 15 characters: "A very long channel name" becomes "A very long cha".
        // Its blanks stay, as they were set by the program and not typed.
        EXPECT_EQ(d.txtChannelName->text(), QStringLiteral("A very long cha"));
        EXPECT_EQ(d.txtChannelName->cursorPosition(), 15);
        EXPECT_TRUE(d.cmdCreate->isEnabled());
        QTest::mouseClick(d.cmdCreate, Qt::LeftButton);
    });
    Forms::get<frmCreateChannel>().showModal();
    EXPECT_EQ(G.NewChannelName, QStringLiteral("A very long cha"));
    // These five belong to tabs two to six. Tab one has no setting of its own, so a join from it
    // must leave them all empty.
    for (const QString* s :
         {&G.SecondaryChannel, &G.TertiaryChannel, &G.FourthChannel, &G.FifthChannel, &G.SixthChannel})
        EXPECT_TRUE(s->isEmpty());
}

TEST_F(ChannelPromptsTest, CancelAndTheCloseBoxBothReturnNoName)
{
    loadAimedAtPeer();
    for (const bool closeBox : {false, true}) {
        // Set anew in each round, because the first way of closing has already changed these
        // globals.
        G.CreateButtonCaption = QStringLiteral("&Join");
        G.NewChannelName = QStringLiteral("Lobby");
        G.NewChannelPassword.clear();
        whileModal<frmCreateChannel>(QStringLiteral("frmCreateChannel"), [closeBox](frmCreateChannel& d) {
            d.txtChannelName->setFocus();
            d.txtChannelName->selectAll();
            // Emptying a name that was filled in switches the button off again.
            QTest::keyClick(d.txtChannelName, Qt::Key_Backspace);
            EXPECT_FALSE(d.cmdCreate->isEnabled());
            QTest::keyClicks(d.txtChannelName, QStringLiteral("Other"));
            d.txtPassword->setFocus();
            QTest::keyClicks(d.txtPassword, QStringLiteral("pw"));
            if (closeBox)
                d.close();
            else
                QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
        });
        Forms::get<frmCreateChannel>().showModal();
        // Runs pending events from the closed prompt before the next round asks for the form
        // again.
        Pump::events();
        // An empty name is the sign of a cancel, even though "Other" had been typed. The password
        // is no such sign: it is stored with each key and stays "pw".
        EXPECT_EQ(G.NewChannelName, QString()) << (closeBox ? "close box" : "Cancel");
        EXPECT_EQ(G.NewChannelPassword, QStringLiteral("pw"));
    }
}

// ---- Find a User ----

TEST_F(ChannelPromptsTest, FindStoresTheNameExactlyAsTypedOnlyWhenFound)
{
    loadAimedAtPeer();
    G.FindUserName.clear();
    whileModal<frmUser>(QStringLiteral("frmUser"), [](frmUser& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Find a User"));
        EXPECT_FALSE(d.cmdFind->isEnabled());
        d.txtUser->setFocus();
        // The outer blanks are meant to survive: the name is neither trimmed nor changed on its
        // way to `G.FindUserName`.
        QTest::keyClicks(d.txtUser, QStringLiteral(" bob "));
        EXPECT_TRUE(d.cmdFind->isEnabled());
        // The Enter key of the number pad, which must work like the Find button.
        QTest::keyClick(d.txtUser, Qt::Key_Enter);
    });
    Forms::get<frmUser>().showModal();
    EXPECT_EQ(G.FindUserName, QStringLiteral(" bob "));

    Pump::events();
    G.FindUserName.clear();
    whileModal<frmUser>(QStringLiteral("frmUser"), [](frmUser& d) {
        QTest::keyClicks(d.txtUser, QStringLiteral("carol"));
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    });
    Forms::get<frmUser>().showModal();
    // "carol" was typed but never stored; this prompt writes its global when Find is used and not
    // on each key.
    EXPECT_EQ(G.FindUserName, QString());
    EXPECT_TRUE(nothingSent());
}

// ---- Page a User ----

TEST_F(ChannelPromptsTest, PageButtonNeedsBothANameAndAMessage)
{
    loadAimedAtPeer();
    // A selection made of blanks gives an empty name box.
    G.SelectedNames = QStringLiteral("  ");
    // Shown without a modal loop, so the test can drive the form step by step from here.
    frmPage& d = Forms::get<frmPage>();
    d.show();
    EXPECT_EQ(d.txtUser->text(), QString());
    EXPECT_FALSE(d.cmdPage->isEnabled());
    QTest::keyClicks(d.txtMessage, QStringLiteral("hello"));
    EXPECT_FALSE(d.cmdPage->isEnabled()) << "a page to nobody would be dropped silently";
    // Blanks alone do not count as a name. The next keys are added behind them, and the name with
    // its leading blanks is accepted.
    QTest::keyClicks(d.txtUser, QStringLiteral("   "));
    EXPECT_FALSE(d.cmdPage->isEnabled());
    QTest::keyClicks(d.txtUser, QStringLiteral("anna"));
    EXPECT_TRUE(d.cmdPage->isEnabled());
    d.txtMessage->clear();
    // The message is judged the same way: two blanks are as good as none.
    QTest::keyClicks(d.txtMessage, QStringLiteral("  "));
    EXPECT_FALSE(d.cmdPage->isEnabled());
    QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    EXPECT_FALSE(Forms::isLoaded<frmPage>());
    EXPECT_TRUE(nothingSent());
}

TEST_F(ChannelPromptsTest, PageSendsTheNameCellAndTheTextWithItsLineBreaksAndPrintsANotice)
{
    frmClient& w = loadAimedAtPeer();
    // A padded cell, as the user lists store it; the box shows the trimmed name with the cursor
    // behind its fourth letter.
    G.SelectedNames = QStringLiteral("anna            ");
    frmPage& d = Forms::get<frmPage>();
    d.show();
    // The form must be active for `setFocus()` to take effect on the message box.
    QApplication::setActiveWindow(&d);
    EXPECT_EQ(d.txtUser->text(), QStringLiteral("anna"));
    EXPECT_EQ(d.txtUser->cursorPosition(), 4);
    EXPECT_FALSE(d.cmdPage->isEnabled());
    d.txtMessage->setFocus();
    QTest::keyClicks(d.txtMessage, QStringLiteral("line one"));
    // With Control held, Return adds a line break to the message; without it, the key sends the
    // page.
    QTest::keyClick(d.txtMessage, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(d.txtMessage, QStringLiteral("line two"));
    QTest::keyClick(d.txtMessage, Qt::Key_Return); // the default button
    // The line break goes out as carriage return and line feed, whatever the edit box uses inside.
    EXPECT_TRUE(expectRequest("PAGE", cell("anna") + "line one\r\nline two"));
    EXPECT_FALSE(Forms::isLoaded<frmPage>());
    EXPECT_TRUE(
        w.txtMessages[1]->toPlainText().contains(QStringLiteral("Your page was sent to anna            ")));
}

TEST_F(ChannelPromptsTest, PageToALongNameSendsItsFirstSixteenCharacters)
{
    loadAimedAtPeer();
    G.SelectedNames = QStringLiteral("abcdefghijklmnopqrst");
    frmPage& d = Forms::get<frmPage>();
    d.show();
    QTest::keyClicks(d.txtMessage, QStringLiteral("hi"));
    QTest::mouseClick(d.cmdPage, Qt::LeftButton);
    // The name cell takes 16 of the 20 characters, "a" to "p", and the message "hi" follows
    // without a separator.
    EXPECT_TRUE(expectRequest("PAGE", "abcdefghijklmnophi"));
}

// ---- Set Channel Topic ----

TEST_F(ChannelPromptsTest, TopicAnswerOpensThePromptWhichSendsTheUpperCasedChannelAndTheText)
{
    frmClient& w = loadAimedAtPeer();
    // The prompt takes the channel from the caption of the tab; "Lobby" is sent as "LOBBY".
    w.setTabCaption(1, QStringLiteral("Lobby"));
    // Registered before the answer is sent, since the answer itself opens the prompt.
    whileModal<frmTopic>(QStringLiteral("frmTopic"), [&](frmTopic& d) {
        EXPECT_EQ(d.txtTopic->text(), QStringLiteral("old topic"));
        EXPECT_EQ(d.txtTopic->selectedText(), QStringLiteral("old topic"));
        EXPECT_EQ(QApplication::focusWidget(), d.txtTopic);
        QTest::keyClick(d.txtTopic, Qt::Key_Return); // no default button
        EXPECT_TRUE(d.isVisible());
        QTest::keyClicks(d.txtTopic, QStringLiteral("hello")); // typing replaces the selection
        QTest::mouseClick(d.cmdSet, Qt::LeftButton);
    });
    answer("TOPIC", "old topic");
    // The prompt opens while events are being pumped, so the request is checked after the handler
    // has been used.
    ASSERT_TRUE(Pump::waitFor([&] { return !script().pendingExpectations(); }));
    // The channel name is not padded in this request, so a bar marks where the topic begins.
    EXPECT_TRUE(expectRequest("SETTOPIC", "LOBBY|hello"));
    // Setting a topic does not write the new text back; this still holds what the server answered.
    EXPECT_EQ(G.TopicData, QStringLiteral("old topic"));
}

TEST_F(ChannelPromptsTest, TopicIsCutToEightyAndAnEmptyBoxStillSetsIt)
{
    frmClient& w = loadAimedAtPeer();
    w.setTabCaption(1, QStringLiteral("Lobby"));
    // 100 characters, of which the box keeps the first 80; those are then sent without further
    // typing.
    G.TopicData = QString(100, QLatin1Char('t'));
    whileModal<frmTopic>(QStringLiteral("frmTopic"), [](frmTopic& d) {
        EXPECT_EQ(d.txtTopic->text().size(), 80);
        QTest::mouseClick(d.cmdSet, Qt::LeftButton);
    });
    Forms::get<frmTopic>().showModal();
    EXPECT_TRUE(expectRequest("SETTOPIC", "LOBBY|" + QByteArray(80, 't')));

    Pump::events();
    G.TopicData.clear();
    whileModal<frmTopic>(QStringLiteral("frmTopic"),
                         [](frmTopic& d) { QTest::mouseClick(d.cmdSet, Qt::LeftButton); });
    Forms::get<frmTopic>().showModal();
    // An empty topic is still sent: the data ends right after the bar.
    EXPECT_TRUE(expectRequest("SETTOPIC", "LOBBY|"));

    Pump::events();
    whileModal<frmTopic>(QStringLiteral("frmTopic"),
                         [](frmTopic& d) { QTest::mouseClick(d.cmdCancel, Qt::LeftButton); });
    Forms::get<frmTopic>().showModal();
    // The requests before this were taken by their own checks, so anything found here would come
    // from Cancel.
    EXPECT_TRUE(nothingSent());
}

} // namespace
