#include "support/RunAgain.h"

#include "support/Leftovers.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

QString currentTestFilter()
{
    const ::testing::TestInfo* self = ::testing::UnitTest::GetInstance()->current_test_info();
    return self ? QStringLiteral("%1.%2").arg(self->test_suite_name(), self->name()) : QString();
}

void runTestsAgain(const QString& filter, const QProcessEnvironment& changes, int timeoutMs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // They run as selected here, whatever this run was told to shard or write.
    for (const char* name : {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_OUTPUT"})
        env.remove(QLatin1String(name));
    env.insert(changes);
    // Its temporary files go where this process removes them, whatever becomes of the run.
    const ScratchFolder temporary;
    ASSERT_TRUE(temporary.isValid());
    env.insert(QStringLiteral("TMPDIR"), temporary.path());
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    // Cut short, it ends with whatever it started in its group.
    endsWithThisProcess(run);
    // Uncoloured, whatever GTEST_COLOR says: the summary lines are read below.
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=") + filter, QStringLiteral("--gtest_color=no")});
    ASSERT_TRUE(run.waitForStarted(5000));
    const bool ended = run.waitForFinished(timeoutMs);
    if (!ended) endHelperProcess(run);
    const QString output = QString::fromLocal8Bit(run.readAll());
    const std::string shown = output.toStdString();
    ASSERT_TRUE(ended) << "not ended within " << timeoutMs << " ms:\n" << shown;
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << shown;
    // Left behind by a run that ended of itself: the same fault in it as in a test run here.
    QStringList left;
    for (QDirIterator it(temporary.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
         it.hasNext();)
        left << it.next().mid(temporary.path().size() + 1);
    if (run.exitStatus() == QProcess::NormalExit) {
        EXPECT_TRUE(left.isEmpty()) << "the run left in its temporary folder: "
                                    << left.join(QStringLiteral(", ")).toStdString();
    }
    EXPECT_EQ(run.exitCode(), 0) << shown;
    // Every one it started ran to its end, passed, and none was skipped.
    const QRegularExpressionMatch ran =
        QRegularExpression(QStringLiteral("\\[==========\\] (\\d+) tests? from .* ran\\.")).match(output);
    ASSERT_TRUE(ran.hasMatch()) << shown;
    const int count = ran.captured(1).toInt();
    EXPECT_GT(count, 0) << shown;
    EXPECT_TRUE(
        output.contains(QStringLiteral("[  PASSED  ] %1 test%2.").arg(count).arg(count == 1 ? "" : "s")))
        << shown;
    EXPECT_FALSE(output.contains(QLatin1String("[  SKIPPED ]"))) << shown;
}

void runThisTestOnDisplay(const QString& display, const char* marker, int timeoutMs)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QLatin1String(marker), QStringLiteral("1"));
    runTestsAgain(currentTestFilter(), env, timeoutMs);
}
