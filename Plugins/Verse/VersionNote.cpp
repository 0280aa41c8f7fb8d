// The version record of the program, read by the client without running it.
#include "VerseVersion.h"
#include "platform/ProgramVersion.h"

namespace {
__attribute__((section(".note.ztchat.version"), aligned(4), used))
const ProgramVersionNote::Note versionNote =
    ProgramVersionNote::make(VerseVersion::Major, VerseVersion::Minor, VerseVersion::Build,
                             VerseVersion::Major, VerseVersion::Minor, VerseVersion::Build);
} // namespace
