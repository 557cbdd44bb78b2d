#include "ArchiveFuzzEntry.h"

#include "reportengine/engine/ArchiveReader.h"
#include "reportengine/engine/ArchiveWriter.h"
#include "reportengine/engine/PagePainter.h"

#include <QByteArray>
#include <cstdlib>

int archiveFuzzOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const report::PreparedReport report = report::ArchiveReader::fromBytes(bytes, QStringLiteral("fuzz.raf"));
        if (report.pageCount() < 1)
            std::abort();
        const QByteArray written = report::ArchiveWriter::toBytes(report);
        const QByteArray again =
            report::ArchiveWriter::toBytes(report::ArchiveReader::fromBytes(written, QStringLiteral("again.raf")));
        if (written != again)
            std::abort();
        report::PagePainter::render(report, 0, 4.0);
    } catch (const EArchiveLoadError &) {
        // A damaged archive: expected.
    }
    return 0;
}
