/*
 * Reads the version record of a 64-bit ELF program file. The file is mapped, its section headers
 * are walked, and the first section named kVersionSection is read as a VersionResource. Every
 * offset and length is checked against the file size before use, and any failure gives nothing.
 */
#include "platform/FileVersion.h"

#include "platform/VersionResource.h"

#include <QFile>
#include <cstring>
#include <elf.h>

namespace fileversion {

std::optional<std::array<quint16, 4>> read(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    if (size < qint64(sizeof(Elf64_Ehdr)))
        return std::nullopt;
    const uchar *data = file.map(0, size);
    if (!data)
        return std::nullopt;
    // Written as len <= size - off so that a huge offset cannot overflow a sum.
    auto inside = [size](quint64 off, quint64 len) { return off <= quint64(size) && len <= quint64(size) - off; };

    Elf64_Ehdr eh;
    std::memcpy(&eh, data, sizeof eh);
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64
        || eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shstrndx >= eh.e_shnum
        || !inside(eh.e_shoff, quint64(eh.e_shnum) * sizeof(Elf64_Shdr)))
        return std::nullopt;
    auto section = [&](int i) {
        Elf64_Shdr sh;
        // Copied out, as section headers may sit at any offset of the mapping.
        std::memcpy(&sh, data + eh.e_shoff + quint64(i) * sizeof sh, sizeof sh);
        return sh;
    };
    const Elf64_Shdr names = section(eh.e_shstrndx);
    if (!inside(names.sh_offset, names.sh_size))
        return std::nullopt;
    // The terminating zero is compared too, so a longer name that merely begins with
    // kVersionSection does not match.
    const size_t wantLen = std::strlen(kVersionSection) + 1;
    for (int i = 0; i < eh.e_shnum; ++i) {
        const Elf64_Shdr sh = section(i);
        if (sh.sh_name >= names.sh_size || names.sh_size - sh.sh_name < wantLen)
            continue;
        if (std::memcmp(data + names.sh_offset + sh.sh_name, kVersionSection, wantLen) != 0)
            continue;
        if (sh.sh_size < sizeof(VersionResource) || !inside(sh.sh_offset, sizeof(VersionResource)))
            return std::nullopt;
        VersionResource rec;
        std::memcpy(&rec, data + sh.sh_offset, sizeof rec);
        if (rec.signature != kVersionSignature)
            return std::nullopt;
        // fileVersionMS 0x00020005 and fileVersionLS 0x00010007 give 2, 5, 1, 7.
        return std::array<quint16, 4>{quint16(rec.fileVersionMS >> 16), quint16(rec.fileVersionMS & 0xFFFF),
                                      quint16(rec.fileVersionLS >> 16), quint16(rec.fileVersionLS & 0xFFFF)};
    }
    return std::nullopt;
}

} // namespace fileversion
