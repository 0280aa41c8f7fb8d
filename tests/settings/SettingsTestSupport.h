#pragma once
// The settings tests' fixture: the shared one (fresh Globals, scratch program folder,
// strict prompts) with Client.INI helpers and no window-place hook.

#include "platform/Ansi.h"
#include "platform/AppPath.h"
#include "settings/Globals.h"
#include "settings/SettingsFile.h"
#include "support/ZtTest.h"

#include <QDir>
#include <QFile>
#include <utility>

// The window places, each with its key as the file spells it.
inline const std::pair<const char*, int32_t Globals::*> kWindowPlaces[] = {
    {"WindowTop", &Globals::WindowTop},
    {"WindowLeft", &Globals::WindowLeft},
    {"WindowHeight", &Globals::WindowHeight},
    {"WindowWidth", &Globals::WindowWidth},
    {"OnTopWindowTop", &Globals::OnTopWindowTop},
    {"onTopWindowLeft", &Globals::OnTopWindowLeft},
    {"onTopWindowHeight", &Globals::OnTopWindowHeight},
    {"onTopWindowWidth", &Globals::OnTopWindowWidth},
};

class SettingsTest : public ZtTest
{
protected:
    void SetUp() override
    {
        ZtTest::SetUp();
        Capture_Window_Places = nullptr;
    }
    void TearDown() override
    {
        Capture_Window_Places = nullptr;
        ZtTest::TearDown();
    }

    QString iniPath() const { return scratchFile("Client.INI"); }

    // Writes Client.INI from lines joined by CR LF (the last one too).
    void writeIni(const QStringList& lines) { writeIniBytes(Ansi::encode(lines.join("\r\n") + "\r\n")); }
    void writeIniBytes(const QByteArray& bytes) { writeScratchFile("Client.INI", bytes); }
    QByteArray iniBytes() const
    {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};
