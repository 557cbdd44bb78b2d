#pragma once

#include "reportengine/engine/ReportExporter.h"

namespace report {

// A spreadsheet (XLSX) of the report's texts: columns from the left edges of
// the texts over all pages, rows from their top edges, page after page down
// one sheet. A data text that was a number is written as a number with the
// display format as its number format; rules, boxes and pictures are left out.
class XlsxExporter final : public ReportExporter
{
public:
    void write(const PreparedReport &report, const QString &fileName) override;
};

} // namespace report
