#pragma once

#include "reportengine/engine/ReportExporter.h"

namespace report {

// PDF through the page painter: the same drawing as the preview and printer,
// fonts embedded, text searchable.
class PdfExporter final : public ReportExporter
{
public:
    void write(const PreparedReport &report, const QString &fileName) override;
};

} // namespace report
