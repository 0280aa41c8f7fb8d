#pragma once
// Writing to a file's descriptor with the system's own reason for a failure. A write that the
// disk or a size limit cuts short succeeds in part and sets no error; only the next one tells
// why, so the rest is written until it is all there or a write fails.

#include <QString>
#include <QtGlobal>

namespace FileWrite {

// Writes size bytes of data to descriptor. False when they could not all be written: why is
// the system's description of the write that failed. written counts the bytes stored either way.
bool writeAll(int descriptor, const char* data, qint64 size, qint64& written, QString& why);

} // namespace FileWrite
