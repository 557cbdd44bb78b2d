#pragma once

#include "reportengine/engine/OutputDevice.h"

#include <QString>
#include <memory>

namespace report {

struct PreparedReport;

// A file device: writes every page of a prepared report to a file. Each
// format implements this one interface.
class ReportExporter
{
public:
    virtual ~ReportExporter() = default;
    // Raises EInOutError when the file cannot be written.
    virtual void write(const PreparedReport &report, const QString &fileName) = 0;

    // The exporter of a file device; nullptr for the printer.
    static std::unique_ptr<ReportExporter> create(OutputDevice device);
};

} // namespace report
