// The version record of the program, read by the client without running it.
#include "WeatherVersion.h"
#include "platform/ProgramVersion.h"

namespace {
__attribute__((section(".note.ztchat.version"), aligned(4), used))
const ProgramVersionNote::Note versionNote =
    ProgramVersionNote::make(WeatherVersion::Major, WeatherVersion::Minor, WeatherVersion::Build,
                             WeatherVersion::Major, WeatherVersion::Minor, WeatherVersion::Build);
} // namespace
