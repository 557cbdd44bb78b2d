#pragma once

#include "reportengine/engine/ReportExporter.h"

#include <QByteArray>

namespace report {

// A rich-text document with one page per report page: each text in a frame
// placed on the page in twips, rules and boxes as drawing objects, pictures
// as embedded PNG.
class RtfExporter final : public ReportExporter
{
public:
    void write(const PreparedReport &report, const QString &fileName) override;
    static QByteArray toRtf(const PreparedReport &report);
};

} // namespace report
