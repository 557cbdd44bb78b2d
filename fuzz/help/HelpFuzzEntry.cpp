#include "HelpFuzzEntry.h"

#include "help/ChmArchive.h"
#include "help/ChmFile.h"
#include "help/Sitemap.h"

#include <QString>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// An in-memory file with a path the reader can open.
class MemoryFile
{
public:
    MemoryFile(const std::uint8_t *data, std::size_t size)
    {
        m_fd = ::memfd_create("help", MFD_CLOEXEC);
        if (m_fd < 0)
            std::abort();
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = ::write(m_fd, data + done, size - done);
            if (n <= 0)
                std::abort();
            done += std::size_t(n);
        }
    }
    ~MemoryFile() { ::close(m_fd); }
    QString path() const { return QStringLiteral("/proc/self/fd/%1").arg(m_fd); }

private:
    int m_fd = -1;
};

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// What the reader gave for one object; its size is checked against the limit.
void readObject(const ChmFile &file, const QString &topic)
{
    const std::optional<QByteArray> bytes = file.read(topic);
    check(!bytes || bytes->size() <= ChmArchive::MaxObjectBytes);
    if (bytes && bytes->size() < 65536)
        decodeHelpText(*bytes);
}

} // namespace

int helpFuzzOneInput(const std::uint8_t *data, std::size_t size)
{
    const MemoryFile input(data, size);
    const ChmFile file(input.path());
    if (!file.isOpen()) {
        check(!file.read(QStringLiteral("/#SYSTEM")) && file.contents().isEmpty() && !file.topicForContext(110));
        return 0;
    }
    file.title();
    readObject(file, file.defaultTopic());
    for (const quint32 context : {0u, 110u, 120u, 0xFFFFFFFFu})
        if (const std::optional<QString> topic = file.topicForContext(context))
            readObject(file, *topic);
    // The pages a user can reach from the panes, a bounded number of them.
    int pages = 0;
    for (const QList<SitemapEntry> &pane : {file.contents(), file.index()})
        for (const SitemapEntry &e : pane)
            if (!e.local.isEmpty() && file.containsTopic(e.local) && ++pages <= 32)
                readObject(file, ChmFile::objectPath(e.local.section(QLatin1Char('#'), 0, 0)));

    // Every object, so the decoder meets each of the file's offsets.
    const std::unique_ptr<ChmArchive> archive = ChmArchive::open(input.path());
    check(archive != nullptr);
    int objects = 0;
    for (const QString &name : archive->names()) {
        if (++objects > 256)
            break;
        check(archive->contains(name));
        const std::optional<QByteArray> bytes = archive->read(name);
        check(!bytes || bytes->size() <= ChmArchive::MaxObjectBytes);
    }
    return 0;
}
