/*
 * Decides whether a test that needs a real display can go on, and runs such a test again in a
 * child process there. The child is this same executable with a filter for the current test,
 * judged by how it ends and what it prints. Both functions report through gtest macros that return
 * from the function alone, so the calling test must check the outcome itself.
 */
#include "support/DesktopTools.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <gtest/gtest.h>

void requireDesktopTools(std::initializer_list<const char*> programs)
{
    QStringList missing;
    for (const char* p : programs)
        if (QStandardPaths::findExecutable(QLatin1String(p)).isEmpty()) missing << QLatin1String(p);
    if (missing.isEmpty()) return;
    const std::string what = "not installed: " + missing.join(QStringLiteral(", ")).toStdString();
    if (qEnvironmentVariable("CI") == QLatin1String("true")) FAIL() << what << " (the set-up installs it)";
    GTEST_SKIP() << what;
}

void runThisTestOnDisplay(const QString& display, const char* flag)
{
    const ::testing::TestInfo* self = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QLatin1String(flag), QStringLiteral("1"));
    // It runs this one test, whatever this run was told to shard or write.
    for (const char* name : {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_OUTPUT"})
        env.remove(QLatin1String(name));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=%1.%2").arg(self->test_suite_name(), self->name())});
    ASSERT_TRUE(run.waitForStarted(5000));
    const bool ended = run.waitForFinished(60000);
    // What the child wrote before the kill can still be read, so the assertion below shows how far
    // it came.
    if (!ended) run.kill();
    const QString output = QString::fromLocal8Bit(run.readAll());
    ASSERT_TRUE(ended) << output.toStdString();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << output.toStdString();
    // Zero alone proves little: gtest also exits with 0 when the test skipped itself or the filter
    // matched nothing, which the check of the summary line below catches.
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    // It ran this very test, and to its end.
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test."))) << output.toStdString();
}
