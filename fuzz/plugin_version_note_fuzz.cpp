// The version note reader on any bytes: a damaged program file gives an error, never a crash.
#include "platform/ProgramVersion.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Read_Program_Version_From_Image(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
