#include "help/ChmArchive.h"

#include "platform/Cp1252.h"
#include "platform/OpenToRead.h"

#include <QtEndian>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mspack.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kFrameBytes = 32768; // an LZX frame
// The sizes libmspack insists on for the compressed section's control data
// and the header of its reset table, and the largest table it reads.
constexpr qint64 kControlDataBytes = 0x1C;
constexpr qint64 kResetTableHeaderBytes = 0x28;
constexpr qint64 kMaxResetTableBytes = 1000000;
// libmspack asks for a directory chunk, the file list, a reset table or an
// LZX window (2 MB at most): anything far beyond comes from a damaged file.
constexpr size_t kMaxAllocation = size_t(16) << 20;
// The names by which libmspack asks our file layer for the help file and for
// the object being read.
const char kInputName[] = "help file";
const char kOutputName[] = "object";

// The header's second GUID as libmspack insists on it. chmcmd writes the
// first GUID twice; the GUIDs carry nothing that is used, so such a file is
// shown to libmspack with this one in its place.
constexpr qint64 kSecondGuidAt = 0x28;
const unsigned char kFirstGuid[16] = {0x10, 0xFD, 0x01, 0x7C, 0xAA, 0x7B, 0xD0, 0x11,
                                      0x9E, 0x0C, 0x00, 0xA0, 0xC9, 0x22, 0xE6, 0xEC};
const unsigned char kSecondGuid[16] = {0x11, 0xFD, 0x01, 0x7C, 0xAA, 0x7B, 0xD0, 0x11,
                                       0x9E, 0x0C, 0x00, 0xA0, 0xC9, 0x22, 0xE6, 0xEC};

quint32 le32(const QByteArray &bytes, qsizetype at) { return qFromLittleEndian<quint32>(bytes.constData() + at); }
qint64 le64(const QByteArray &bytes, qsizetype at) { return qFromLittleEndian<qint64>(bytes.constData() + at); }

} // namespace

// The file layer libmspack reads and writes through: the help file is read
// within its size as found when opened, and an object is written into memory
// up to the length the directory gives it.
struct ChmArchive::System
{
    mspack_system base; // first, so libmspack's system pointer is ours
    int fd = -1;
    qint64 size = 0;
    bool secondGuidReplaced = false;
    QByteArray *sink = nullptr;
    qint64 sinkLimit = 0;
    mschm_decompressor *directoryReader = nullptr;
    mschmd_header *header = nullptr;

    struct Handle
    {
        System *system;
        bool output;
        qint64 position;
    };

    System()
    {
        base = {&openFile, &closeFile, &readFile, &writeFile, &seekFile, &tellFile,
                &message,  &allocate,  &release,  &copy,      nullptr};
    }
    ~System()
    {
        if (header)
            directoryReader->close(directoryReader, header);
        if (directoryReader)
            mspack_destroy_chm_decompressor(directoryReader);
        if (fd >= 0)
            ::close(fd);
    }

    static Handle *handle(mspack_file *file) { return reinterpret_cast<Handle *>(file); }

    static mspack_file *openFile(mspack_system *self, const char *filename, int mode)
    {
        auto *s = reinterpret_cast<System *>(self);
        Handle *h = nullptr;
        if (mode == MSPACK_SYS_OPEN_READ && std::strcmp(filename, kInputName) == 0)
            h = new (std::nothrow) Handle{s, false, 0};
        else if (mode == MSPACK_SYS_OPEN_WRITE && std::strcmp(filename, kOutputName) == 0 && s->sink)
            h = new (std::nothrow) Handle{s, true, 0};
        return reinterpret_cast<mspack_file *>(h);
    }

    static void closeFile(mspack_file *file) { delete handle(file); }

    static int readFile(mspack_file *file, void *buffer, int bytes)
    {
        Handle *h = handle(file);
        if (h->output || bytes < 0)
            return -1;
        const qint64 wanted = std::min<qint64>(bytes, std::max<qint64>(0, h->system->size - h->position));
        auto *to = static_cast<char *>(buffer);
        qint64 done = 0;
        while (done < wanted) {
            const ssize_t n = ::pread(h->system->fd, to + done, size_t(wanted - done), off_t(h->position + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return -1;
            if (n == 0)
                break;
            done += n;
        }
        if (h->system->secondGuidReplaced) {
            const qint64 from = std::max(h->position, kSecondGuidAt);
            const qint64 to = std::min(h->position + done, kSecondGuidAt + qint64(sizeof kSecondGuid));
            for (qint64 at = from; at < to; ++at)
                static_cast<unsigned char *>(buffer)[at - h->position] = kSecondGuid[at - kSecondGuidAt];
        }
        h->position += done;
        return int(done);
    }

    static int writeFile(mspack_file *file, void *buffer, int bytes)
    {
        Handle *h = handle(file);
        QByteArray *out = h->system->sink;
        if (!h->output || bytes < 0 || bytes > h->system->sinkLimit - out->size())
            return -1;
        out->append(static_cast<const char *>(buffer), bytes);
        return bytes;
    }

    static int seekFile(mspack_file *file, off_t offset, int mode)
    {
        Handle *h = handle(file);
        const qint64 size = h->output ? h->system->sink->size() : h->system->size;
        qint64 from = 0;
        switch (mode) {
        case MSPACK_SYS_SEEK_START: from = 0; break;
        case MSPACK_SYS_SEEK_CUR: from = h->position; break;
        case MSPACK_SYS_SEEK_END: from = size; break;
        default: return -1;
        }
        // Nothing lies outside the file: a damaged offset fails here.
        if (from < 0 || from > size || offset > size - from || offset < -from)
            return -1;
        h->position = from + offset;
        return 0;
    }

    static off_t tellFile(mspack_file *file) { return off_t(handle(file)->position); }

    static void message(mspack_file *, const char *, ...) {}

    static void *allocate(mspack_system *, size_t bytes)
    {
        return bytes > kMaxAllocation ? nullptr : std::malloc(std::max<size_t>(bytes, 1));
    }

    static void release(void *p) { std::free(p); }

    static void copy(void *from, void *to, size_t bytes) { std::memmove(to, from, bytes); }
};

// The LZX-compressed section, as far as it was found sound.
struct ChmArchive::CompressedSection
{
    qint64 uncompressedLength = 0;
    qint64 resetInterval = 0; // bytes, a whole number of frames
    qint64 contentLength = 0; // compressed bytes
    QByteArray resetTable;
    qint64 entryCount = 0, entrySize = 0, tableOffset = 0;

    // Whether the reset table holds the point, at or before the uncompressed
    // offset, where decoding starts, at a compressed offset inside the
    // content. libmspack looks the point up the same way; without it, it
    // would search the directory's index chunks, whose links it does not
    // guard against cycles.
    bool hasResetPointFor(qint64 offset) const
    {
        const qint64 frame = offset / resetInterval * (resetInterval / kFrameBytes);
        if (frame >= entryCount)
            return false;
        const qint64 at = tableOffset + frame * entrySize;
        if (at > resetTable.size() - entrySize)
            return false;
        const qint64 compressed = entrySize == 4 ? qint64(le32(resetTable, at)) : le64(resetTable, at);
        return compressed >= 0 && compressed <= contentLength;
    }
};

std::unique_ptr<ChmArchive> ChmArchive::open(const QString &path)
{
    int selfTest = MSPACK_ERR_OK;
    MSPACK_SYS_SELFTEST(selfTest);
    if (selfTest != MSPACK_ERR_OK)
        return nullptr;

    std::unique_ptr<ChmArchive> archive(new ChmArchive);
    archive->m_system = std::make_unique<System>();
    System &sys = *archive->m_system;
    // A pipe or device named as the help file neither blocks nor streams.
    struct stat st;
    sys.fd = rtl::openToRead(path, st);
    if (sys.fd < 0 || !S_ISREG(st.st_mode))
        return nullptr;
    sys.size = st.st_size;
    unsigned char secondGuid[16];
    sys.secondGuidReplaced = ::pread(sys.fd, secondGuid, sizeof secondGuid, kSecondGuidAt) == sizeof secondGuid
                             && std::memcmp(secondGuid, kFirstGuid, sizeof secondGuid) == 0;

    sys.directoryReader = mspack_create_chm_decompressor(&sys.base);
    if (!sys.directoryReader)
        return nullptr;
    // The full directory read walks the listing chunks in file order and so
    // always ends; libmspack's quick lookup follows chunk links and is never
    // used.
    sys.header = sys.directoryReader->open(sys.directoryReader, kInputName);
    if (!sys.header || sys.header->sec0.offset < 0 || sys.header->sec0.offset > sys.size)
        return nullptr;
    archive->indexDirectory();
    archive->checkCompressedSection();
    return archive;
}

ChmArchive::~ChmArchive() = default;

void ChmArchive::indexDirectory()
{
    const auto add = [this](const mschmd_file *entry, bool listed) {
        const QString name = cp1252::toQString(entry->filename);
        const QString key = name.toLower();
        if (m_entries.contains(key))
            return;
        m_entries.insert(key, entry);
        if (listed)
            m_names.append(name);
    };
    for (const mschmd_file *f = m_system->header->files; f; f = f->next)
        add(f, true);
    for (const mschmd_file *f = m_system->header->sysfiles; f; f = f->next)
        add(f, false);
}

bool ChmArchive::contains(const QString &name) const { return m_entries.contains(name.toLower()); }

std::optional<QByteArray> ChmArchive::read(const QString &name) const
{
    const mschmd_file *entry = m_entries.value(name.toLower());
    if (!entry || !entry->section || entry->offset < 0 || entry->length < 0 || entry->length > MaxObjectBytes)
        return std::nullopt;
    if (entry->length == 0)
        return QByteArray();
    switch (entry->section->id) {
    case 0: return readUncompressed(*entry);
    case 1: return readCompressed(*entry);
    default: return std::nullopt;
    }
}

bool ChmArchive::readAt(qint64 offset, char *to, qint64 length) const
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(m_system->fd, to + done, size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool ChmArchive::insideFile(const mschmd_file &entry) const
{
    const qint64 room = m_system->size - m_system->header->sec0.offset;
    return entry.offset >= 0 && entry.length >= 0 && entry.offset <= room && entry.length <= room - entry.offset;
}

std::optional<QByteArray> ChmArchive::readUncompressed(const mschmd_file &entry) const
{
    if (!insideFile(entry))
        return std::nullopt;
    QByteArray bytes(qsizetype(entry.length), Qt::Uninitialized);
    if (!readAt(m_system->header->sec0.offset + entry.offset, bytes.data(), entry.length))
        return std::nullopt;
    return bytes;
}

void ChmArchive::checkCompressedSection()
{
    const mschmd_header &h = *m_system->header;
    const mschmd_file *content = h.sec1.content, *control = h.sec1.control, *table = h.sec1.rtable;
    if (!content || !control || !table)
        return;
    // libmspack reads all three as uncompressed objects where the directory
    // puts them.
    for (const mschmd_file *f : {content, control, table})
        if (!f->section || f->section->id != 0 || !insideFile(*f))
            return;

    if (control->length != kControlDataBytes)
        return;
    const std::optional<QByteArray> controlData = readUncompressed(*control);
    if (!controlData || le32(*controlData, 4) != 0x43585A4Cu) // "LZXC"
        return;
    qint64 resetInterval = le32(*controlData, 0x0C), windowSize = le32(*controlData, 0x10);
    switch (le32(*controlData, 8)) {
    case 1: break;
    case 2:
        resetInterval *= kFrameBytes;
        windowSize *= kFrameBytes;
        break;
    default: return;
    }
    // libmspack keeps the interval and the offsets derived from it in an int.
    if (resetInterval <= 0 || resetInterval % kFrameBytes != 0 || resetInterval > INT_MAX)
        return;
    if (windowSize < 0x8000 || windowSize > 0x200000 || (windowSize & (windowSize - 1)) != 0)
        return;

    if (table->length < kResetTableHeaderBytes || table->length > kMaxResetTableBytes)
        return;
    std::optional<QByteArray> resetTable = readUncompressed(*table);
    if (!resetTable || le32(*resetTable, 0x20) != kFrameBytes)
        return;
    const qint64 uncompressedLength = le64(*resetTable, 0x10);
    const qint64 entrySize = le32(*resetTable, 0x08);
    if (uncompressedLength <= 0 || uncompressedLength > INT_MAX || (entrySize != 4 && entrySize != 8))
        return;

    auto section = std::make_unique<CompressedSection>();
    section->uncompressedLength = uncompressedLength;
    section->resetInterval = resetInterval;
    section->contentLength = content->length;
    section->entryCount = le32(*resetTable, 0x04);
    section->entrySize = entrySize;
    section->tableOffset = le32(*resetTable, 0x0C);
    section->resetTable = std::move(*resetTable);
    m_compressed = std::move(section);
}

std::optional<QByteArray> ChmArchive::readCompressed(const mschmd_file &entry) const
{
    const CompressedSection *section = m_compressed.get();
    if (!section || entry.offset > section->uncompressedLength - entry.length
        || !section->hasResetPointFor(entry.offset))
        return std::nullopt;

    // A decoder of its own for each object: it starts at the reset point
    // nearest the object and keeps no state that a damaged object could spoil.
    mschm_decompressor *decoder = mspack_create_chm_decompressor(&m_system->base);
    if (!decoder)
        return std::nullopt;
    QByteArray bytes;
    m_system->sink = &bytes;
    m_system->sinkLimit = entry.length;
    const int error = decoder->extract(decoder, const_cast<mschmd_file *>(&entry), kOutputName);
    mspack_destroy_chm_decompressor(decoder);
    m_system->sink = nullptr;
    if (error != MSPACK_ERR_OK || bytes.size() != entry.length)
        return std::nullopt;
    return bytes;
}
