#pragma once

#include "platform/report/ReportExporter.h"

namespace report {

// PDF written straight from the prepared pages: texts placed as the page
// painter places them (same shaping, same top-left alignment, clipped to their
// boxes when they do not fit), fonts embedded as subsets, text searchable,
// pictures kept losslessly.
class PdfExporter final : public ReportExporter
{
public:
    void write(const PreparedReport &report, const QString &fileName) override;

    // zlib level of the page, font and picture streams; see the .cpp.
    static constexpr int CompressionLevel = 1;
};

} // namespace report
