#pragma once
// The file and product version a program file carries in its version note, read without
// running the file. Every offset and size of the ELF file is checked before it is used.

#include <QByteArray>
#include <QString>
#include <cstdint>

// Layout of the version note, shared with the plug-ins that carry it. A note (SHT_NOTE section
// in a PT_NOTE segment) survives strip.
namespace ProgramVersionNote {
constexpr char Owner[] = "ZTCHAT"; // with its NUL: namesz 7, padded to 8
constexpr std::uint32_t Type = 1;
constexpr std::uint32_t Format = 1;

struct Desc
{
    std::uint32_t format;
    std::uint32_t fileMajor, fileMinor, fileBuild;
    std::uint32_t productMajor, productMinor, productBuild;
};

struct Note
{
    std::uint32_t namesz, descsz, type;
    char name[8];
    Desc desc;
};

constexpr Note make(std::uint16_t fileMajor, std::uint16_t fileMinor, std::uint16_t fileBuild,
                    std::uint16_t productMajor, std::uint16_t productMinor, std::uint16_t productBuild)
{
    return Note{sizeof(Owner),
                sizeof(Desc),
                Type,
                {'Z', 'T', 'C', 'H', 'A', 'T', 0, 0},
                {Format, fileMajor, fileMinor, fileBuild, productMajor, productMinor, productBuild}};
}
} // namespace ProgramVersionNote

struct VersionNumber
{
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t build = 0;

    QString toString() const; // "1.99.0035"
    bool operator==(const VersionNumber&) const = default;
};

struct ProgramVersion
{
    enum class Status
    {
        Found,     // the note is there: fileVersion and productVersion hold it
        NoVersion, // not an ELF file, or an ELF file without the note
        Malformed, // unreadable, truncated or inconsistent file; error says why
    };

    Status status = Status::NoVersion;
    VersionNumber fileVersion;
    VersionNumber productVersion;
    QString error;
};

// Reads the version note of the file at path (ELF32 and ELF64, either byte order).
ProgramVersion Read_Program_Version(const QString& path);
// The same for a whole file image already in memory.
ProgramVersion Read_Program_Version_From_Image(const QByteArray& image);
