// The version note reader: the built plug-ins, a stripped copy, files without a note or
// without ELF at all, and truncated or damaged files, which must give an error, never a crash.
#include "platform/ProgramVersion.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>
#include <elf.h>
#include <gtest/gtest.h>

namespace {

using Status = ProgramVersion::Status;

// Path of a built plug-in. The tests that strip, cut or damage a file all start from "verse" found
// here.
QString program(const char* name)
{
    return QStringLiteral(ZT_BIN_DIR "/") + QLatin1String(name);
}

// Gives an empty array when the file cannot be opened, so callers that search or cut the image
// check its size or contents first.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates, so that one name can be used again for shorter contents. The file is closed on
// return, which flushes it before the reader opens it.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    return path;
}

// Overwrites sizeof(T) bytes in little-endian order, with no bounds check. Callers must name T: a
// plain 0 would be an int and write four bytes over a two-byte Elf64_Half and its neighbour.
template <class T> void put(QByteArray& image, qsizetype at, T value)
{
    qToLittleEndian(value, image.data() + at);
}

TEST(ProgramVersion, BuiltPluginsCarryProductVersionOneNinetyNine)
{
    const struct
    {
        const char* name;
        std::uint16_t build;
    } plugins[] = {{"verse", 35}, {"stock", 20}, {"weather", 15}};
    for (const auto& p : plugins) {
        const ProgramVersion v = Read_Program_Version(program(p.name));
        ASSERT_EQ(v.status, Status::Found) << p.name << ": " << v.error.toStdString();
        EXPECT_EQ(v.productVersion, (VersionNumber{1, 99, p.build})) << p.name;
        EXPECT_EQ(v.fileVersion, (VersionNumber{1, 99, p.build})) << p.name;
        // Reading by path and reading from memory must agree.
        EXPECT_EQ(Read_Program_Version_From_Image(readAll(program(p.name))).productVersion, v.productVersion);
    }
    EXPECT_EQ((VersionNumber{1, 99, 35}).toString(), QStringLiteral("1.99.0035"));
}

TEST(ProgramVersion, StrippedCopyKeepsTheNote)
{
    const QString strip = QStandardPaths::findExecutable(QStringLiteral("strip"));
    ASSERT_FALSE(strip.isEmpty()) << "no strip: it comes with the compiler's binutils";
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("verse"));
    ASSERT_TRUE(QFile::copy(program("verse"), copy));
    // The copy takes over the permissions of the original, and strip must be able to write to it.
    QFile::setPermissions(copy, QFile::permissions(copy) | QFile::WriteOwner);
    QProcess p;
    p.start(strip, {QStringLiteral("--strip-all"), copy});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0);
    // Unless the file shrank, strip removed nothing and the checks below would prove nothing.
    ASSERT_LT(QFileInfo(copy).size(), QFileInfo(program("verse")).size());

    const ProgramVersion v = Read_Program_Version(copy);
    ASSERT_EQ(v.status, Status::Found) << v.error.toStdString();
    EXPECT_EQ(v.productVersion, (VersionNumber{1, 99, 35}));

    // Without any section headers the note segment still holds it.
    QByteArray image = readAll(copy);
    put<Elf64_Off>(image, offsetof(Elf64_Ehdr, e_shoff), 0);
    put<Elf64_Half>(image, offsetof(Elf64_Ehdr, e_shnum), 0);
    EXPECT_EQ(Read_Program_Version_From_Image(image).productVersion, (VersionNumber{1, 99, 35}));
}

TEST(ProgramVersion, NoVersionWithoutANote)
{
    QTemporaryDir dir;
    // "short" is one byte less than the ELF magic, so it counts as no ELF file; with the fourth
    // byte it would be a truncated one. Its literal is split because E is a hex digit and would
    // join the \x7f escape.
    const QString files[] = {
        writeFile(dir, QStringLiteral("empty"), {}),
        writeFile(dir, QStringLiteral("text"), "Port=3201\r\nData=john 3:16\r\n"),
        writeFile(dir, QStringLiteral("script"), "#!/bin/sh\necho hi\n"),
        writeFile(dir, QStringLiteral("short"),
                  "\x7f"
                  "EL"),
        QStringLiteral("/proc/self/exe"), // an ELF program without the note
        dir.filePath(QStringLiteral("missing")),
        dir.path(),
    };
    for (const QString& f : files)
        EXPECT_EQ(Read_Program_Version(f).status, Status::NoVersion) << f.toStdString();
}

TEST(ProgramVersion, TruncatedFilesAreErrors)
{
    const QByteArray image = readAll(program("verse"));
    ASSERT_GT(image.size(), 10000);
    QTemporaryDir dir;
    // 4 is the bare magic, 63 is one byte less than the 64-byte ELF header, and 64 is that header
    // with nothing after it. The last length loses a single byte.
    for (qsizetype length : {qsizetype(4), qsizetype(10), qsizetype(63), qsizetype(64), qsizetype(1000),
                             image.size() / 2, image.size() - 1}) {
        const ProgramVersion fromFile =
            Read_Program_Version(writeFile(dir, QStringLiteral("cut"), image.left(length)));
        EXPECT_EQ(fromFile.status, Status::Malformed) << length;
        EXPECT_FALSE(fromFile.error.isEmpty()) << length;
        EXPECT_EQ(Read_Program_Version_From_Image(image.left(length)).status, Status::Malformed) << length;
    }
}

TEST(ProgramVersion, DamagedHeadersAndNotesAreErrors)
{
    const QByteArray image = readAll(program("verse"));
    // The explicit length of 7 keeps the closing NUL in the search.
    const qsizetype name = image.indexOf(QByteArray("ZTCHAT\0", 7));
    ASSERT_GT(name, 12);
    // Three 32-bit words precede the owner's name in a note: name size, description size and type.
    const qsizetype note = name - 12;

    // Each change gets its own copy, which detaches on the first write, so damage never adds up.
    auto damaged = [&](auto change) {
        QByteArray copy = image;
        change(copy);
        return Read_Program_Version_From_Image(copy).status;
    };
    // An offset this near the top of 64 bits wraps when a size is added: with one 56-byte program
    // header the end comes out as 47, which looks inside the file.
    EXPECT_EQ(
        damaged([](QByteArray& c) { put<Elf64_Off>(c, offsetof(Elf64_Ehdr, e_phoff), ~Elf64_Off(0) - 8); }),
        Status::Malformed);
    EXPECT_EQ(damaged([](QByteArray& c) { put<Elf64_Half>(c, offsetof(Elf64_Ehdr, e_phentsize), 8); }),
              Status::Malformed);
    // Ten bytes remain after this offset, too few for one 64-byte section header.
    EXPECT_EQ(damaged([](QByteArray& c) { put<Elf64_Off>(c, offsetof(Elf64_Ehdr, e_shoff), c.size() - 10); }),
              Status::Malformed);
    EXPECT_EQ(damaged([](QByteArray& c) { c[EI_CLASS] = 7; }), Status::Malformed);
    // Four bytes of description hold the format word but no version numbers.
    EXPECT_EQ(damaged([&](QByteArray& c) { put<std::uint32_t>(c, note + 4, 4); }), Status::Malformed);
    // In 32-bit arithmetic this name size plus 12 bytes of header and 28 of description wraps to
    // 24.
    EXPECT_EQ(damaged([&](QByteArray& c) { put<std::uint32_t>(c, note, 0xFFFFFFF0u); }), Status::Malformed);
    EXPECT_EQ(damaged([&](QByteArray& c) { put<std::uint32_t>(c, note + 4, 0xFFFFFFF0u); }),
              Status::Malformed);
    // The seven-byte name is padded to eight, so the description, with the format as its first
    // word, starts at name + 8.
    EXPECT_EQ(damaged([&](QByteArray& c) { put<std::uint32_t>(c, name + 8, 2); }),
              Status::Malformed); // format
    // Another owner's note is not ours.
    EXPECT_EQ(damaged([&](QByteArray& c) { c[name] = 'Y'; }), Status::NoVersion);

    // Whatever the damage, an answer and no crash.
    QRandomGenerator random(7);
    // The ELF header, the program headers and the note steer the reader; random bytes elsewhere
    // would seldom matter to it.
    const qsizetype hot[] = {
        0, qsizetype(qFromLittleEndian<Elf64_Off>(image.constData() + offsetof(Elf64_Ehdr, e_phoff))), note};
    for (int round = 0; round < 3000; ++round) {
        QByteArray copy = image;
        for (int k = 0; k < 1 + round % 4; ++k) {
            const qsizetype at = hot[random.bounded(3)] + random.bounded(64);
            copy[at] = char(random.bounded(256));
        }
        const ProgramVersion v = Read_Program_Version_From_Image(copy);
        // Found is allowed, as a changed byte may leave a readable note. A malformed result must
        // explain itself.
        EXPECT_TRUE(v.status == Status::Found || v.status == Status::NoVersion || !v.error.isEmpty());
    }
}

// A minimal 32-bit, big-endian ELF file with one PT_NOTE segment.
QByteArray bigEndianElf32(std::uint32_t productBuild)
{
    QByteArray noteBytes(sizeof(ProgramVersionNote::Note), '\0');
    const std::uint32_t words[] = {sizeof(ProgramVersionNote::Owner), sizeof(ProgramVersionNote::Desc),
                                   ProgramVersionNote::Type};
    for (int i = 0; i < 3; ++i)
        qToBigEndian(words[i], noteBytes.data() + 4 * i);
    std::memcpy(noteBytes.data() + 12, ProgramVersionNote::Owner, sizeof(ProgramVersionNote::Owner));
    // After the format come the file version 2.3.4 and the product version 1.99.productBuild,
    // unequal so that a mix-up of the two shows.
    const std::uint32_t desc[] = {ProgramVersionNote::Format, 2, 3, 4, 1, 99, productBuild};
    for (int i = 0; i < 7; ++i)
        qToBigEndian(desc[i], noteBytes.data() + 20 + 4 * i);

    QByteArray image(sizeof(Elf32_Ehdr) + sizeof(Elf32_Phdr), '\0');
    std::memcpy(image.data(), ELFMAG, SELFMAG);
    image[EI_CLASS] = ELFCLASS32;
    image[EI_DATA] = ELFDATA2MSB;
    image[EI_VERSION] = EV_CURRENT;
    // The parameter type fixes how many bytes are written, so sizeof values narrow to the width of
    // the field.
    auto be16 = [&](qsizetype at, std::uint16_t v) { qToBigEndian(v, image.data() + at); };
    auto be32 = [&](qsizetype at, std::uint32_t v) { qToBigEndian(v, image.data() + at); };
    be16(offsetof(Elf32_Ehdr, e_type), ET_EXEC);
    be32(offsetof(Elf32_Ehdr, e_phoff), sizeof(Elf32_Ehdr));
    be16(offsetof(Elf32_Ehdr, e_phentsize), sizeof(Elf32_Phdr));
    be16(offsetof(Elf32_Ehdr, e_phnum), 1);
    const qsizetype ph = sizeof(Elf32_Ehdr);
    be32(ph + offsetof(Elf32_Phdr, p_type), PT_NOTE);
    // The note is appended right behind the headers on return, so its offset is the present size:
    // 52 + 32 = 84.
    be32(ph + offsetof(Elf32_Phdr, p_offset), std::uint32_t(image.size()));
    be32(ph + offsetof(Elf32_Phdr, p_filesz), std::uint32_t(noteBytes.size()));
    be32(ph + offsetof(Elf32_Phdr, p_align), 4);
    return image + noteBytes;
}

TEST(ProgramVersion, ThirtyTwoBitAndBigEndian)
{
    const ProgramVersion v = Read_Program_Version_From_Image(bigEndianElf32(42));
    ASSERT_EQ(v.status, Status::Found) << v.error.toStdString();
    EXPECT_EQ(v.fileVersion, (VersionNumber{2, 3, 4}));
    EXPECT_EQ(v.productVersion, (VersionNumber{1, 99, 42}));
    // 70000 does not fit in 16 bits; it must be refused, not cut down to 4464.
    EXPECT_EQ(Read_Program_Version_From_Image(bigEndianElf32(70000)).status, Status::Malformed);
}

} // namespace
