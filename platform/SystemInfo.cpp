/*
 * Finds the memory available now. It uses a replacement set by setMemorySource, else MemAvailable
 * from /proc/meminfo, else free physical pages times the page size, else 0.
 */
#include "platform/SystemInfo.h"

#include <QFile>
#include <limits>
#include <unistd.h>

namespace {

SystemInfo::MemorySource &memorySource()
{
    // One source for the whole process, shared by every SystemInfo and built on first use.
    static SystemInfo::MemorySource source;
    return source;
}

qint64 freePagesBytes()
{
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 when it cannot tell.
    if (pages < 0 || pageSize < 0)
        return 0;
    return qint64(pages) * qint64(pageSize);
}

} // namespace

std::optional<qint64> SystemInfo::parseMemAvailable(const QByteArray &meminfo)
{
    for (const QByteArray &line : meminfo.split('\n')) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        // "MemAvailable:   16236404 kB"; the kernel's kB are 1024 bytes.
        const QList<QByteArray> parts = line.mid(13).simplified().split(' ');
        bool ok = false;
        const qint64 kib = parts.value(0).toLongLong(&ok);
        // The bound keeps kib * 1024 within qint64.
        if (!ok || kib < 0 || kib > std::numeric_limits<qint64>::max() / 1024)
            return std::nullopt;
        // A missing unit is read as kB.
        if (parts.size() > 1 && parts[1] != "kB")
            return std::nullopt;
        return kib * 1024;
    }
    return std::nullopt;
}

qint64 SystemInfo::MemPhysFree() const
{
    if (memorySource())
        return memorySource()();
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly)) {
        // /proc files report a size of 0, so read to the end rather than by size.
        if (const auto bytes = parseMemAvailable(meminfo.readAll()))
            return *bytes;
    }
    return freePagesBytes();
}

void SystemInfo::setMemorySource(MemorySource source) { memorySource() = std::move(source); }
