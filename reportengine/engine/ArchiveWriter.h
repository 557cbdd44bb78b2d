#pragma once

#include "reportengine/engine/ReportExporter.h"

#include <QByteArray>

namespace report {

// The archive device: the prepared report itself, every page and primitive
// with its fonts, colours and pictures, in a file of the engine's own format
// (".raf", described in ArchiveFormat.md). ArchiveReader gives the very same
// pages back, which then preview, print and export as the original would.
class ArchiveWriter final : public ReportExporter
{
public:
    // Raises EInOutError when the file cannot be written; an existing file
    // stays as it was then.
    void write(const PreparedReport &report, const QString &fileName) override;

    static QByteArray toBytes(const PreparedReport &report, const Progress &progress = {});
};

} // namespace report
