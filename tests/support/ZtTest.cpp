/*
 * Puts the process-wide state that tests share into a known condition before each test and takes
 * the test's hooks out again afterwards. SetUp resets the settings, points the program folder at
 * the scratch folder and installs the scripted prompts and the recorders. TearDown checks the
 * script first, then unloads the windows while prompts still have an answer, and only then
 * detaches the sound and desktop recorders, which end with the fixture.
 */
#include "support/ZtTest.h"

#include "platform/AppPath.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Forms.h"
#include "platform/Screen.h"
#include "platform/Sound.h"
#include "platform/Timer.h"
#include "platform/WaitHook.h"
#include "settings/Globals.h"

#include <QFile>

#ifndef ZT_BIN_DIR
#define ZT_BIN_DIR ""
#endif

void ZtTest::SetUp()
{
    // A failure here leaves SetUp at once; GoogleTest then skips the test body but still runs
    // TearDown.
    ASSERT_TRUE(dir_.isValid());
    Timer::setTestMode(true);
    Reset_Globals();
    Set_App_Path_For_Test(dir_.path());
    script().reset();
    Set_Prompts(&script());
    sounds.clear();
    Sound::setSink(&sounds);
    desktop.clear();
    Desktop::setOpener(&desktop);
    Clock::setForTest(QDateTime());
    Screen::setSystemFontHeightForTest(-1);
    WaitHook::clear();
}

void ZtTest::TearDown()
{
    script().verifyAllUsed();
    // Windows may still prompt while they unload: answer without failing now.
    script().setAutoAnswer(true);
    Forms::destroyAllForTest();
    Pump::events(2);
    script().reset();
    WaitHook::clear();
    Sound::setSink(nullptr);
    Desktop::setOpener(nullptr);
    Clock::setForTest(QDateTime());
    Screen::setSystemFontHeightForTest(-1);
    Set_App_Path_For_Test(QString());
    Reset_Globals();
}

QString ZtTest::copyProgramToScratch(const QString& name)
{
    const QString from = QStringLiteral(ZT_BIN_DIR) + QLatin1Char('/') + name;
    const QString to = scratchFile(name);
    // QFile::copy refuses to overwrite, so an earlier copy has to go first.
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        ADD_FAILURE() << "cannot copy " << from.toStdString() << " to the scratch folder";
        return {};
    }
    QFile::setPermissions(to, QFile::permissions(from) | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    return to;
}

QString ZtTest::writeScratchFile(const QString& name, const QByteArray& bytes)
{
    const QString path = scratchFile(name);
    QFile f(path);
    // A short write counts as a failure too.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return {};
    }
    return path;
}
