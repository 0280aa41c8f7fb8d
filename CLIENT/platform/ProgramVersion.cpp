/*
 * Digs a version note out of an ELF image without loading or running it. The two public readers
 * wrap a file or a byte array in a Source, and readFrom checks the magic, byte order and class
 * before choosing the 32-bit or 64-bit parseElf. That gathers note regions from the program and
 * section headers and hands them to scanNotes until one yields a version or an error. Data that is
 * not ELF, or has no such note, ends as NoVersion; broken structure ends as Malformed with a
 * reason.
 */
#include "ProgramVersion.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cstring>
#include <elf.h>
#include <vector>

namespace {

// Nothing this reader needs is anywhere near these sizes; larger tables mean a broken file.
constexpr quint64 MaxTableBytes = 4u << 20;
// A note region above this is skipped in parseElf, not reported as malformed.
constexpr quint64 MaxNoteRegionBytes = 1u << 20;

class Source
{
public:
    virtual ~Source() = default;
    virtual quint64 size() const = 0;
    // Reads exactly len bytes at offset; false on a short or failed read.
    virtual bool read(quint64 offset, quint64 len, QByteArray& out) = 0;
};

// Keeps a reference to the caller's array, so the array must outlive this object.
class ImageSource : public Source
{
public:
    explicit ImageSource(const QByteArray& image) : image_(image) {}
    quint64 size() const override { return quint64(image_.size()); }
    bool read(quint64 offset, quint64 len, QByteArray& out) override
    {
        // Testing offset first keeps the subtraction from wrapping. With size 100, offset 96 and
        // len 8, 8 > 4 refuses the read, and no sum of offset and len can overflow.
        if (offset > size() || len > size() - offset) return false;
        out = image_.mid(qsizetype(offset), qsizetype(len));
        return true;
    }

private:
    const QByteArray& image_;
};

// The size is taken once, at construction, so later bounds tests agree with each other; a file
// that shrinks afterwards shows up as a short read.
class FileSource : public Source
{
public:
    explicit FileSource(QFile& file) : file_(file), size_(quint64(file.size())) {}
    quint64 size() const override { return size_; }
    bool read(quint64 offset, quint64 len, QByteArray& out) override
    {
        if (offset > size_ || len > size_ - offset) return false;
        if (!file_.seek(qint64(offset))) return false;
        out = file_.read(qint64(len));
        // A failed read gives an empty array and a truncated one a short array; comparing lengths
        // catches both.
        return quint64(out.size()) == len;
    }

private:
    QFile& file_;
    quint64 size_;
};

// The same wrap-free test as in the sources, for ranges that are checked without being read.
bool inFile(quint64 offset, quint64 len, quint64 fileSize)
{
    return offset <= fileSize && len <= fileSize - offset;
}

// Rounds up to a multiple of alignment, which must not be zero; scanNotes gets 4 or 8. For 19 and
// 4: 22 / 4 is 5, times 4 gives 20.
quint64 alignUp(quint64 value, quint64 alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

ProgramVersion malformed(const QString& why)
{
    ProgramVersion v;
    v.status = ProgramVersion::Status::Malformed;
    v.error = why;
    return v;
}

// Lets one parseElf serve both classes: the field widths and offsets come from the structs named
// here.
struct Elf32Types
{
    using Ehdr = Elf32_Ehdr;
    using Phdr = Elf32_Phdr;
    using Shdr = Elf32_Shdr;
};

struct Elf64Types
{
    using Ehdr = Elf64_Ehdr;
    using Phdr = Elf64_Phdr;
    using Shdr = Elf64_Shdr;
};

// Reads one field of an <elf.h> struct out of raw bytes in the file's byte order; the caller
// has checked that the whole struct lies in the buffer.
template <class S, class T> T field(const QByteArray& bytes, qsizetype base, T S::*member, bool little)
{
    // The probe exists to turn a member pointer into a byte offset. The value itself is read from
    // the raw bytes, which need not be aligned for T.
    static const S probe{};
    const auto offset =
        reinterpret_cast<const char*>(&(probe.*member)) - reinterpret_cast<const char*>(&probe);
    const char* p = bytes.constData() + base + offset;
    return little ? qFromLittleEndian<T>(p) : qFromBigEndian<T>(p);
}

std::uint32_t word(const QByteArray& bytes, quint64 at, bool little)
{
    const char* p = bytes.constData() + at;
    return little ? qFromLittleEndian<std::uint32_t>(p) : qFromBigEndian<std::uint32_t>(p);
}

// NotHere lets the search go on to the next region; Found and Broken both end it, with the result
// filled in.
enum class NoteResult
{
    NotHere,
    Found,
    Broken
};

// Walks the notes of one SHT_NOTE section or PT_NOTE segment.
NoteResult scanNotes(const QByteArray& region, quint64 alignment, bool little, ProgramVersion& result)
{
    const quint64 size = quint64(region.size());
    quint64 pos = 0;
    // pos stays at or below size, so the subtraction cannot wrap. Fewer than 12 bytes left cannot
    // hold a note header and are ignored.
    while (size - pos >= 12) {
        const quint64 namesz = word(region, pos, little);
        const quint64 descsz = word(region, pos + 4, little);
        const std::uint32_t type = word(region, pos + 8, little);
        pos += 12;
        if (namesz > size - pos) {
            result = malformed(QStringLiteral("a note runs past the end of its section"));
            return NoteResult::Broken;
        }
        const quint64 nameAt = pos;
        // Padding aligns offsets within the section (8-byte notes pad the name to 16).
        const quint64 descAt = alignUp(nameAt + namesz, alignment);
        // For a name of 7 bytes in the first note, the name starts at 12 and ends at 19, so the
        // descriptor starts at 20 with alignment 4 and at 24 with alignment 8.
        if (descAt > size || descsz > size - descAt) {
            result = malformed(QStringLiteral("a note runs past the end of its section"));
            return NoteResult::Broken;
        }
        // The length is compared first, so memcmp stays within Owner; the NUL counts in it.
        const bool ours = namesz == sizeof(ProgramVersionNote::Owner) && type == ProgramVersionNote::Type &&
                          std::memcmp(region.constData() + nameAt, ProgramVersionNote::Owner, namesz) == 0;
        if (ours) {
            // A longer descriptor is accepted and its extra bytes are ignored.
            if (descsz < sizeof(ProgramVersionNote::Desc)) {
                result = malformed(QStringLiteral("the version note is too short"));
                return NoteResult::Broken;
            }
            std::uint32_t v[7];
            for (int i = 0; i < 7; ++i)
                v[i] = word(region, descAt + 4 * quint64(i), little);
            if (v[0] != ProgramVersionNote::Format) {
                result = malformed(QStringLiteral("the version note has an unknown format"));
                return NoteResult::Broken;
            }
            // Checked before the narrowing below, where 65536 would turn into 0. Index 0 is the
            // format, tested above.
            for (int i = 1; i < 7; ++i) {
                if (v[i] > 0xFFFF) {
                    result = malformed(QStringLiteral("a version number is out of range"));
                    return NoteResult::Broken;
                }
            }
            result = ProgramVersion{};
            result.status = ProgramVersion::Status::Found;
            result.fileVersion = {std::uint16_t(v[1]), std::uint16_t(v[2]), std::uint16_t(v[3])};
            result.productVersion = {std::uint16_t(v[4]), std::uint16_t(v[5]), std::uint16_t(v[6])};
            return NoteResult::Found;
        }
        const quint64 next = alignUp(descAt + descsz, alignment);
        if (next > size) break; // the last note may lack its padding
        pos = next;
    }
    return NoteResult::NotHere;
}

// A stretch of the file to scan for notes; alignment is 4 or 8.
struct Region
{
    quint64 offset, size, alignment;
};

template <class E> ProgramVersion parseElf(Source& src, bool little)
{
    using Ehdr = typename E::Ehdr;
    using Phdr = typename E::Phdr;
    using Shdr = typename E::Shdr;
    const quint64 fileSize = src.size();

    QByteArray eh;
    if (!src.read(0, sizeof(Ehdr), eh)) return malformed(QStringLiteral("the ELF header is truncated"));
    const quint64 phoff = field(eh, 0, &Ehdr::e_phoff, little);
    const quint64 shoff = field(eh, 0, &Ehdr::e_shoff, little);
    const quint64 phentsize = field(eh, 0, &Ehdr::e_phentsize, little);
    const quint64 shentsize = field(eh, 0, &Ehdr::e_shentsize, little);
    quint64 phnum = field(eh, 0, &Ehdr::e_phnum, little);
    quint64 shnum = field(eh, 0, &Ehdr::e_shnum, little);

    // Extended numbering keeps the real counts in section header 0.
    if (shoff != 0 && (shnum == 0 || phnum == PN_XNUM)) {
        QByteArray sh0;
        // The header table's real length is not known yet, so just entry 0 is read here.
        if (shentsize < sizeof(Shdr) || !src.read(shoff, sizeof(Shdr), sh0))
            return malformed(QStringLiteral("the section header table lies outside the file"));
        if (shnum == 0) shnum = field(sh0, 0, &Shdr::sh_size, little);
        if (phnum == PN_XNUM) phnum = field(sh0, 0, &Shdr::sh_info, little);
    }

    std::vector<Region> notes;
    std::vector<Region> noteSections;

    if (phnum > 0) {
        // Dividing the limit bounds the count before it is multiplied, so phnum * phentsize below
        // cannot overflow. The first test also rules out a zero divisor.
        if (phentsize < sizeof(Phdr) || phnum > MaxTableBytes / phentsize)
            return malformed(QStringLiteral("the program header table is inconsistent"));
        QByteArray table;
        if (!inFile(phoff, phnum * phentsize, fileSize) || !src.read(phoff, phnum * phentsize, table))
            return malformed(QStringLiteral("the program header table lies outside the file"));
        for (quint64 i = 0; i < phnum; ++i) {
            // Steps by the entry size the file states, which may be larger than the struct.
            const qsizetype base = qsizetype(i * phentsize);
            const auto type = field(table, base, &Phdr::p_type, little);
            const quint64 offset = field(table, base, &Phdr::p_offset, little);
            const quint64 filesz = field(table, base, &Phdr::p_filesz, little);
            const quint64 align = field(table, base, &Phdr::p_align, little);
            if (type == PT_NULL) continue;
            // Applies to segments of other types too, so a truncated file is malformed even if its
            // note is intact.
            if (!inFile(offset, filesz, fileSize))
                return malformed(QStringLiteral("a segment lies outside the file"));
            // Any stated alignment other than 8, including 0 or 1, is treated as 4.
            if (type == PT_NOTE) notes.push_back({offset, filesz, align == 8 ? 8u : 4u});
        }
    }

    if (shoff != 0 && shnum > 0) {
        if (shentsize < sizeof(Shdr) || shnum > MaxTableBytes / shentsize)
            return malformed(QStringLiteral("the section header table is inconsistent"));
        QByteArray table;
        if (!inFile(shoff, shnum * shentsize, fileSize) || !src.read(shoff, shnum * shentsize, table))
            return malformed(QStringLiteral("the section header table lies outside the file"));
        for (quint64 i = 0; i < shnum; ++i) {
            const qsizetype base = qsizetype(i * shentsize);
            const auto type = field(table, base, &Shdr::sh_type, little);
            const quint64 offset = field(table, base, &Shdr::sh_offset, little);
            const quint64 size = field(table, base, &Shdr::sh_size, little);
            const quint64 align = field(table, base, &Shdr::sh_addralign, little);
            // NOBITS sections occupy no file bytes, so their size may exceed the file. A null
            // entry 0 may hold the extended section count in its size field. Both must be skipped
            // before the range test.
            if (type == SHT_NULL || type == SHT_NOBITS) continue;
            if (!inFile(offset, size, fileSize))
                return malformed(QStringLiteral("a section lies outside the file"));
            if (type == SHT_NOTE) noteSections.push_back({offset, size, align == 8 ? 8u : 4u});
        }
    }

    // Segments first (they are there even without section headers), then the sections.
    notes.insert(notes.end(), noteSections.begin(), noteSections.end());
    // A note covered by both a segment and a section is listed twice; the first region that gives
    // Found or Broken decides.
    for (const Region& r : notes) {
        if (r.size > MaxNoteRegionBytes) continue;
        QByteArray region;
        if (!src.read(r.offset, r.size, region)) return malformed(QStringLiteral("the file cannot be read"));
        ProgramVersion result;
        const NoteResult found = scanNotes(region, r.alignment, little, result);
        if (found != NoteResult::NotHere) return result;
    }
    return ProgramVersion{};
}

ProgramVersion readFrom(Source& src)
{
    QByteArray ident;
    // A file shorter than the magic also lands here as NoVersion; once the magic has matched,
    // truncation counts as malformed.
    if (!src.read(0, SELFMAG, ident) || std::memcmp(ident.constData(), ELFMAG, SELFMAG) != 0)
        return ProgramVersion{}; // not an ELF file: no version
    // Read again from offset 0, so the EI_ indexes apply directly.
    if (!src.read(0, EI_NIDENT, ident)) return malformed(QStringLiteral("the ELF header is truncated"));
    const int elfClass = ident[EI_CLASS];
    const int data = ident[EI_DATA];
    if (data != ELFDATA2LSB && data != ELFDATA2MSB)
        return malformed(QStringLiteral("unknown ELF byte order"));
    if (ident[EI_VERSION] != EV_CURRENT) return malformed(QStringLiteral("unknown ELF version"));
    const bool little = data == ELFDATA2LSB;
    if (elfClass == ELFCLASS64) return parseElf<Elf64Types>(src, little);
    if (elfClass == ELFCLASS32) return parseElf<Elf32Types>(src, little);
    return malformed(QStringLiteral("unknown ELF class"));
}

} // namespace

QString VersionNumber::toString() const
{
    // Four digits is a minimum width: build 35 gives 0035, while 12345 is printed in full.
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(build, 4, 10, QLatin1Char('0'));
}

ProgramVersion Read_Program_Version(const QString& path)
{
    const QFileInfo info(path);
    QFile file(path);
    // isFile turns away directories before an open is tried.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        // As with a file that carries no version information at all.
        ProgramVersion none;
        // The status stays NoVersion; the error text is what tells this case from a file without a
        // note.
        none.error = QStringLiteral("cannot open %1").arg(path);
        return none;
    }
    // Borrows the open file, which is declared earlier and so outlives it.
    FileSource src(file);
    return readFrom(src);
}

ProgramVersion Read_Program_Version_From_Image(const QByteArray& image)
{
    ImageSource src(image);
    return readFrom(src);
}
