#pragma once
// The plug-in host's tests: the main window loaded over a scratch program folder, with helpers
// to put programs there (copies of the built plug-ins, or small ELF files with or without the
// version note) and to read the captions of the Plugins menu.

#include "platform/ProgramVersion.h"
#include "platform/RichTextBox.h"
#include "support/FreePorts.h"
#include "window/MainWindowTestSupport.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QtEndian>
#include <cstring>
#include <elf.h>
#include <optional>
#include <string>

class PluginHostTest : public MainWindowTest
{
protected:
    // A small 64-bit ELF program: one PT_NOTE segment with the version note when a product
    // version is given, none otherwise.
    static QByteArray tinyProgram(std::optional<VersionNumber> product)
    {
        QByteArray note;
        if (product) {
            note = QByteArray(sizeof(ProgramVersionNote::Note), '\0');
            const std::uint32_t words[] = {sizeof(ProgramVersionNote::Owner),
                                           sizeof(ProgramVersionNote::Desc), ProgramVersionNote::Type};
            for (int i = 0; i < 3; ++i)
                qToLittleEndian(words[i], note.data() + 4 * i);
            std::memcpy(note.data() + 12, ProgramVersionNote::Owner, sizeof(ProgramVersionNote::Owner));
            const std::uint32_t desc[] = {ProgramVersionNote::Format,
                                          product->major,
                                          product->minor,
                                          product->build,
                                          product->major,
                                          product->minor,
                                          product->build};
            for (int i = 0; i < 7; ++i)
                qToLittleEndian(desc[i], note.data() + 20 + 4 * i);
        }
        QByteArray image(sizeof(Elf64_Ehdr) + sizeof(Elf64_Phdr), '\0');
        std::memcpy(image.data(), ELFMAG, SELFMAG);
        image[EI_CLASS] = ELFCLASS64;
        image[EI_DATA] = ELFDATA2LSB;
        image[EI_VERSION] = EV_CURRENT;
        auto put16 = [&](qsizetype at, std::uint16_t v) { qToLittleEndian(v, image.data() + at); };
        auto put64 = [&](qsizetype at, std::uint64_t v) { qToLittleEndian(v, image.data() + at); };
        put16(offsetof(Elf64_Ehdr, e_type), ET_EXEC);
        put64(offsetof(Elf64_Ehdr, e_phoff), sizeof(Elf64_Ehdr));
        put16(offsetof(Elf64_Ehdr, e_phentsize), sizeof(Elf64_Phdr));
        put16(offsetof(Elf64_Ehdr, e_phnum), 1);
        const qsizetype ph = sizeof(Elf64_Ehdr);
        qToLittleEndian<std::uint32_t>(product ? PT_NOTE : PT_NULL,
                                       image.data() + ph + offsetof(Elf64_Phdr, p_type));
        put64(ph + offsetof(Elf64_Phdr, p_offset), std::uint64_t(image.size()));
        put64(ph + offsetof(Elf64_Phdr, p_filesz), std::uint64_t(note.size()));
        put64(ph + offsetof(Elf64_Phdr, p_align), 4);
        return image + note;
    }

    // Writes a program file into the scratch folder, executable unless told otherwise.
    QString addProgram(const QString& name, const QByteArray& bytes, bool executable = true)
    {
        const QString path = writeScratchFile(name, bytes);
        QFile::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (executable) p |= QFileDevice::ExeOwner;
        QFile::setPermissions(path, p);
        return path;
    }
    QString addPlugin(const QString& name) { return addProgram(name, tinyProgram(VersionNumber{1, 99, 7})); }

    QByteArray scratchBytes(const QString& name) const
    {
        QFile f(scratchFile(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }

    frmClient& loadClient()
    {
        localPort = freeUdpPort();
        writeIni({QStringLiteral("LocalPort=%1").arg(localPort)});
        return load();
    }
    // The "Port=" line of the input files the loaded client writes.
    std::string portLine() const { return "Port=" + std::to_string(localPort) + "\r\n"; }

    // The Plugins menu's entries after the separator, as captions; "-" for a disabled entry.
    static QStringList menuEntries(const frmClient& w)
    {
        QStringList entries;
        bool afterDashes = false;
        for (QAction* a : w.mnuPlugins->actions()) {
            if (a == w.mnuPluginDashes) {
                afterDashes = true;
                continue;
            }
            if (afterDashes) entries << (a->isEnabled() ? a->text() : QStringLiteral("-") + a->text());
        }
        return entries;
    }

    // The "MESSAGE" notice path draws in the selected tab; without it, notices cannot be seen.
    uint16_t localPort = 0;
};
