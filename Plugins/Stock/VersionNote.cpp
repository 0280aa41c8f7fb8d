// The version record of the program, read by the client without running it.
#include "StockVersion.h"
#include "platform/ProgramVersion.h"

namespace {
__attribute__((section(".note.ztchat.version"), aligned(4), used))
const ProgramVersionNote::Note versionNote =
    ProgramVersionNote::make(StockVersion::Major, StockVersion::Minor, StockVersion::Build,
                             StockVersion::Major, StockVersion::Minor, StockVersion::Build);
} // namespace
