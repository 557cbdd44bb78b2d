#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <functional>
#include <optional>

// Facts about the machine the about box shows. The figures are 64-bit: a
// machine may well have more than 2 GB of memory free.
class SystemInfo final
{
public:
    // The physical memory available to programs now, in bytes: the kernel's
    // MemAvailable, or the free pages when the kernel does not report it.
    // Read afresh at each call; 0 when nothing can be read.
    qint64 MemPhysFree() const;

    // MemAvailable of a /proc/meminfo text, in bytes; nothing when absent or
    // malformed.
    static std::optional<qint64> parseMemAvailable(const QByteArray &meminfo);

    // Replaces the machine's figure (tests); an empty function restores it.
    using MemorySource = std::function<qint64()>;
    static void setMemorySource(MemorySource source);
};
