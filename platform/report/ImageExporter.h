#pragma once

#include "reportengine/engine/ReportExporter.h"

#include <QStringList>

namespace report {

// PNG pictures, one per page. A one-page report goes to fileName itself;
// pages of a longer one to "<name>_<n>.<ext>" beside it, n from 1.
class ImageExporter final : public ReportExporter
{
public:
    explicit ImageExporter(double dpi = 200.0) : m_dpi(dpi) {}
    void write(const PreparedReport &report, const QString &fileName) override;

    // The file names write() uses for a report of pageCount pages.
    static QStringList pageFileNames(const QString &fileName, int pageCount);

private:
    double m_dpi;
};

} // namespace report
