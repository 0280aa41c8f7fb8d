// The version note reader on any bytes: a damaged program file gives an error, never a crash.
#include "platform/ProgramVersion.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ProgramVersion v =
        Read_Program_Version_From_Image(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    // A malformed file says why; a version found or missing has nothing to say.
    if ((v.status == ProgramVersion::Status::Malformed) == v.error.isEmpty()) std::abort();
    return 0;
}
