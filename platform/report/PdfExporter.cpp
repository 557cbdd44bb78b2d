/*
 * Writes a prepared report to PDF by painting every page through PagePainter onto a QPdfWriter.
 */
#include "reportengine/engine/PdfExporter.h"

#include "platform/Exceptions.h"
#include "reportengine/engine/PagePainter.h"
#include "reportengine/engine/PreparedReport.h"

#include <QPainter>
#include <QPdfWriter>

namespace report {

void PdfExporter::write(const PreparedReport &report, const QString &fileName)
{
    QPdfWriter writer(fileName);
    writer.setPageLayout(report.pageSetup.pageLayout());
    // The resolution sets how many device units the painter gets per inch.
    writer.setResolution(1200);
    writer.setTitle(report.pageSetup.documentName);
    writer.setCreator(QStringLiteral("Sistema Tarvelo"));
    QPainter painter;
    // begin fails when the writer cannot open the file.
    if (!painter.begin(&writer))
        throw EInOutError(QStringLiteral("Cannot create file \"%1\".").arg(fileName));
    PagePainter::paintPages(report, painter, writer);
    // end completes the file, so a failure here means it was not fully written.
    if (!painter.end())
        throw EInOutError(QStringLiteral("Cannot write file \"%1\".").arg(fileName));
}

} // namespace report
