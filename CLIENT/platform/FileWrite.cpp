/*
 * Repeats write() until the whole buffer is stored or a call fails; written doubles as the offset
 * of the next chunk.
 */
#include "platform/FileWrite.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace FileWrite {

bool writeAll(int descriptor, const char* data, qint64 size, qint64& written, QString& why)
{
    written = 0;
    while (written < size) {
        const ssize_t n = ::write(descriptor, data + written, size_t(size - written));
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A return of 0 sets no errno, so strerror could describe an unrelated earlier error.
        why = n < 0 ? QString::fromLocal8Bit(std::strerror(errno))
                    : QStringLiteral("The file took no more bytes after %1.").arg(written);
        return false;
    }
    return true;
}

} // namespace FileWrite
