#pragma once

#include "reportengine/engine/ReportExporter.h"

namespace report {

// PDF written straight from the prepared pages: texts placed as the page
// painter places them (same shaping, same top-left alignment, clipped to their
// boxes when they do not fit), fonts embedded as subsets, text searchable,
// pictures kept losslessly.
class PdfExporter final : public ReportExporter
{
public:
    void write(const PreparedReport &report, const QString &fileName) override;

    // zlib level of the page, font and picture streams. Measured on the
    // 334-page spreadsheet (bench_report, layout included, best of 3, shared
    // machine): level 1 0.45 s 2.34 MB, 3 0.45-0.50 s 2.15 MB, 4 0.47-0.50 s
    // 2.08 MB, 6 0.57-0.60 s 1.95 MB, 9 0.87-0.95 s 1.91 MB. Level 4 is the
    // last that buys size at almost no time.
    static constexpr int CompressionLevel = 4;
};

} // namespace report
