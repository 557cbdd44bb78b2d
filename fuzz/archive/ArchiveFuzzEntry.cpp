/*
 * Fuzz entry for the report archive. It reads the input and writes it out again, then reads that
 * output and writes it a second time; the two outputs must be equal bytes. It also checks each
 * page read lazily from the output against the same page of the first read, and draws page 0. A
 * damaged archive ends quietly through EArchiveLoadError.
 */
#include "ArchiveFuzzEntry.h"

#include "reportengine/engine/ArchiveReader.h"
#include "reportengine/engine/ArchiveWriter.h"
#include "reportengine/engine/PagePainter.h"

#include <QByteArray>
#include <cstdlib>

namespace {

QByteArray pageBytes(const report::PreparedReport &report, int index)
{
    // The page is wrapped in a one-page report with the same page setup, so two pages can be
    // compared as bytes.
    return report::ArchiveWriter::toBytes(
        report::PreparedReport(report.pageSetup, std::vector<report::PreparedPage>{*report.page(index)}));
}

} // namespace

int archiveFuzzOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const report::PreparedReport report = report::ArchiveReader::fromBytes(bytes, QStringLiteral("fuzz.raf"));
        // A readable archive with no pages counts as a failure.
        if (report.pageCount() < 1)
            std::abort();
        const QByteArray written = report::ArchiveWriter::toBytes(report);
        const QByteArray again =
            report::ArchiveWriter::toBytes(report::ArchiveReader::fromBytes(written, QStringLiteral("again.raf")));
        if (written != again)
            std::abort();
        // Pages are decoded when asked for: asked for last to first, each is
        // the page the writer read first to last.
        const report::PreparedReport fromWritten =
            report::ArchiveReader::fromBytes(written, QStringLiteral("again.raf"));
        // Goes from the last page to the first, the opposite of the order in which the writer
        // produced them.
        for (int i = report.pageCount() - 1; i >= 0; --i)
            if (pageBytes(fromWritten, i) != pageBytes(report, i))
                std::abort();
        report::PagePainter::render(report, 0, 4.0);
    } catch (const EArchiveLoadError &) {
        // A damaged archive: expected.
    }
    return 0;
}
