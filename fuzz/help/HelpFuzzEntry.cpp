#include "HelpFuzzEntry.h"

#include "fuzz/MemoryFile.h"

#include "help/ChmArchive.h"
#include "help/ChmFile.h"
#include "help/Sitemap.h"

#include <QString>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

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
    const MemoryFile input("help", data, size);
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
