// Any bytes through the frame parser, as a datagram and as its text; what it takes apart must be
// built again into a frame that parses to the same fields.

#include "connection/DatagramFrame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    using namespace DatagramFrame;
    const QByteArray datagram(reinterpret_cast<const char*>(bytes), qsizetype(size));

    const Fields f = parse(datagram);
    if (f.length < 0 || f.length > MaxDataLength || f.data.size() > f.length) std::abort();
    if (f.typeField.size() > TypeWidth || f.name.size() > NameWidth) std::abort();
    if (f.type.contains(' ')) std::abort();

    const TextFields t = parseText(QString::fromLatin1(datagram));
    if (t.length != f.length || t.data.size() != f.data.size()) std::abort();

    const Fields again = parse(build(f.type, f.name, f.data));
    if (!again.wellFormed || again.data != f.data || again.type != f.type) std::abort();
    if (again.name != nameCell(f.name)) std::abort();
    return 0;
}
