// Any bytes through the frame parser, as a datagram and as its text; what it takes apart must be
// built again into a frame that parses to the same fields, and a whole frame into the same bytes.

#include "connection/DatagramFrame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool fourDigits(const QByteArray& field)
{
    if (field.size() != DatagramFrame::LengthWidth) return false;
    for (char c : field)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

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

    // A whole frame: only blanks after the type, four digits telling the exact data length.
    // Anything else ("CHAT X", "12ab", bytes after the data) parses by design into fields that
    // frame differently.
    const bool whole = datagram.size() >= HeaderSize && f.typeField == fitted(f.type, TypeWidth) &&
                       fourDigits(f.lengthField) && f.length == datagram.size() - HeaderSize;
    if (whole && build(f.type, f.name, f.data) != datagram) std::abort();
    if (whole != (f.wellFormed && f.typeField == fitted(f.type, TypeWidth) && fourDigits(f.lengthField) &&
                  f.data.size() == datagram.size() - HeaderSize))
        std::abort();
    return 0;
}
