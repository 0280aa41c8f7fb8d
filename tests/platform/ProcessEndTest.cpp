// Following a process by its id until it ends: one started detached, which is not our child, one
// already gone, and no id at all.

#include "platform/ProcessEnd.h"

#include "support/Pump.h"

#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>

TEST(ProcessEndTest, ADetachedProgramIsFollowedUntilItEnds)
{
    qint64 id = 0;
    ASSERT_TRUE(QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("600")}, QString(), &id));
    ProcessEnd end(id);
    int ended = 0;
    QObject::connect(&end, &ProcessEnd::ended, [&] { ++ended; });
    EXPECT_FALSE(end.hasEnded());
    Pump::events(5);
    EXPECT_EQ(ended, 0);

    ASSERT_EQ(::kill(pid_t(id), SIGKILL), 0);
    ASSERT_TRUE(Pump::waitFor([&] { return ended > 0; }, 10000));
    Pump::events(5);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(end.hasEnded());
}

TEST(ProcessEndTest, AProcessAlreadyGoneOrNoneHasEnded)
{
    QProcess child;
    child.start(QStringLiteral("true"), {});
    ASSERT_TRUE(child.waitForStarted());
    const qint64 id = child.processId();
    ASSERT_TRUE(child.waitForFinished());
    for (qint64 gone : {id, qint64(0), qint64(-1)}) {
        ProcessEnd end(gone);
        EXPECT_TRUE(end.hasEnded()) << gone;
    }
}
