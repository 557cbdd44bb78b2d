#pragma once

#include "reportengine/engine/ReportExporter.h"

#include <QByteArray>
#include <functional>

namespace report {

// One HTML page holding every report page as a sheet of paper: texts as
// absolutely placed blocks in millimetres and points, rules and boxes in an
// SVG layer, pictures embedded as PNG data. Prints page by page from a browser.
class HtmlExporter final : public ReportExporter
{
public:
    void write(const PreparedReport &report, const QString &fileName) override;
    static QByteArray toHtml(const PreparedReport &report, const Progress &progress = {});

private:
    // The document in parts, a page to a part, each handed to put as made.
    static void writeHtml(const PreparedReport &report, const std::function<void(const QByteArray &)> &put,
                          const Progress &progress);
};

} // namespace report
