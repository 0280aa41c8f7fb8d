// The message history: the last 100 incoming lines with their arrival times, newest first.

#include "connection/DatagramFrame.h"
#include "connection/ServerLink.h"
#include "platform/Clock.h"
#include "settings/Globals.h"
#include "window/ChatRenderer.h"
#include "window/MainWindowTestSupport.h"

namespace {

// Feeds lines to the renderer and reads them back from two parallel global arrays, where one index
// holds a line and its arrival time. One test adds lines directly under a set clock; the other
// goes through the chat display path, where RecordHistory decides whether a line is stored.
class HistoryTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        writeIni({QStringLiteral("Autosave=False")});
        load();
    }
    ChatRenderer& renderer() { return main->chatRenderer(); }
};

} // namespace

TEST_F(HistoryTest, HundredSlotsNewestFirstWithTwelveHourTimes)
{
    const QDateTime start(QDate(2024, 3, 1), QTime(13, 5, 9));
    // One line more than there are slots, a second apart, so line i arrives i - 1 seconds after
    // the start.
    for (int i = 1; i <= 101; ++i) {
        Clock::setForTest(start.addSecs(i - 1));
        renderer().Add_To_History(QStringLiteral("line %1").arg(i));
    }
    // The 101st pushed the first out.
    EXPECT_EQ(G.MessageHistory[0], QStringLiteral("line 101"));
    EXPECT_EQ(G.MessageHistory[99], QStringLiteral("line 2"));
    EXPECT_EQ(G.MessageTimes[99], QStringLiteral("01:05:10 pm"));
    EXPECT_EQ(G.MessageTimes[0], QStringLiteral("01:06:49 pm"));
    EXPECT_EQ(main->LastIncomingMessage, QStringLiteral("line 101"));

    // Equal lines take a slot each; a morning time carries "am".
    Clock::setForTest(QDateTime(QDate(2024, 3, 2), QTime(0, 0, 1)));
    renderer().Add_To_History(QStringLiteral("line 101"));
    EXPECT_EQ(G.MessageHistory[0], G.MessageHistory[1]);
    // Hour 0 is written as 12, not 00.
    EXPECT_EQ(G.MessageTimes[0], QStringLiteral("12:00:01 am"));
}

TEST_F(HistoryTest, ChatLinesAreRecordedAsReceivedOnlyWhileRecording)
{
    main->serverLink().DatagramName = DatagramFrame::nameCell(QStringLiteral("bob"));
    renderer().Display_Chat_Message(QStringLiteral("00000255[b]hi[/b] :)"), QStringLiteral("NORMAL"), 1);
    // The eight colour digits and the name's padding are gone, while tags and smiley stay
    // unconverted.
    EXPECT_EQ(G.MessageHistory[0], QStringLiteral("bob>[b]hi[/b] :)"));
    EXPECT_EQ(main->LastIncomingMessage, G.MessageHistory[0]);

    // While the last line is repeated, nothing is recorded.
    main->RecordHistory = false;
    renderer().Display_Chat_Message(QStringLiteral("00000255again"), QStringLiteral("WHISPER"), 1);
    main->RecordHistory = true;
    EXPECT_EQ(G.MessageHistory[0], QStringLiteral("bob>[b]hi[/b] :)"));
    // A recorded whisper would have pushed bob's line down into this slot.
    EXPECT_TRUE(G.MessageHistory[1].isEmpty());
}
