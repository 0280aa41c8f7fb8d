// Fuzz target for Client.INI: any bytes read as the file, then written and read again. Writing
// what was read is a fixed point: write(read(write(read(x)))) == write(read(x)). A plain
// read-write-read would not hold on valid files, since blank entries count when read and the
// writer leaves them out.

#include "platform/Ansi.h"
#include "settings/Globals.h"
#include "settings/SettingsFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QString writtenAfterReading(const QString& text)
{
    Reset_Globals();
    G.PluginRuleCount = 0;
    Read_Settings_Text(text);
    return Settings_File_Text();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = Ansi::decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QString once = writtenAfterReading(text);
    const QString twice = writtenAfterReading(once);
    if (once != twice) std::abort();
    // What is written goes out one byte a character and comes back the same.
    if (Ansi::decode(Ansi::encode(once)) != once) std::abort();
    return 0;
}
