#pragma once

#include "reportengine/engine/ReportExporter.h"

#include <QByteArray>

namespace report {

// One HTML page holding every report page as a sheet of paper: texts as
// absolutely placed blocks in millimetres and points, rules and boxes in an
// SVG layer, pictures embedded as PNG data. Prints page by page from a browser.
class HtmlExporter final : public ReportExporter
{
public:
    void write(const PreparedReport &report, const QString &fileName) override;
    static QByteArray toHtml(const PreparedReport &report);
};

} // namespace report
