/*
 * Starts the test binary again with a filter for the running test alone and an X display in its
 * environment, then fails the running test unless that child passed. The marker set for the child
 * is what onTestDisplay() looks for, so a test can tell whether to do the checks or to launch the
 * run that does.
 */
#include "support/RunOnDisplay.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

bool onTestDisplay(const char* marker)
{
    return qEnvironmentVariableIsSet(marker);
}

void runThisTestOnDisplay(const QString& display, const char* marker)
{
    const ::testing::TestInfo* self = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QLatin1String(marker), QStringLiteral("1"));
    // It runs this one test, whatever this run was told to shard or write.
    for (const char* name : {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_OUTPUT"})
        env.remove(QLatin1String(name));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=%1.%2").arg(self->test_suite_name(), self->name())});
    ASSERT_TRUE(run.waitForStarted(5000));
    const bool ended = run.waitForFinished(90000);
    if (!ended) run.kill();
    const QString output = QString::fromLocal8Bit(run.readAll());
    ASSERT_TRUE(ended) << output.toStdString();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << output.toStdString();
    // Exit code 0 is not enough: GoogleTest also returns it when the filter selects no test or the
    // test is skipped, and its PASSED line then counts 0 tests.
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    // It ran this very test, and to its end.
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test."))) << output.toStdString();
}
