#pragma once
// Base fixture of the client's tests: fresh Globals, a scratch program folder (removed after
// the test however it ends), strict scripted prompts, recording sound and desktop, the real
// clock, and every window destroyed at the end.

#include "support/Leftovers.h"
#include "support/Pump.h"
#include "support/RecordingDesktop.h"
#include "support/RecordingSoundSink.h"
#include "support/ScriptedPrompts.h"

#include <QString>
#include <gtest/gtest.h>

class ZtTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    ScriptedPrompts& script() { return ScriptedPrompts::instance(); }
    // The scratch program folder (App_Path during the test) and a path inside it.
    QString scratch() const { return dir_.path(); }
    QString scratchFile(const QString& name) const { return dir_.filePath(name); }
    // Copies a built program from the build's program folder into the scratch folder
    // (a real copy, executable); returns its path there, or empty on failure.
    QString copyProgramToScratch(const QString& name);
    // Writes bytes to a file of the scratch folder; returns its path.
    QString writeScratchFile(const QString& name, const QByteArray& bytes);

    RecordingSoundSink sounds;
    RecordingDesktop desktop;

private:
    ScratchFolder dir_;
};
