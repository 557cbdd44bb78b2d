/*
 * Renders each page of a prepared report at the exporter's dpi and saves it as PNG, under the
 * names pageFileNames gives.
 */
#include "reportengine/engine/ImageExporter.h"

#include "platform/Exceptions.h"
#include "reportengine/engine/PagePainter.h"
#include "reportengine/engine/PreparedReport.h"

#include <QFileInfo>
#include <QImage>

namespace report {

QStringList ImageExporter::pageFileNames(const QString &fileName, int pageCount)
{
    // Zero pages also returns one name, but write then saves nothing.
    if (pageCount <= 1)
        return {fileName};
    const QFileInfo info(fileName);
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("png") : info.suffix();
    // Example: "out/rep.jpg" with 3 pages gives out/rep_1.jpg to out/rep_3.jpg, each holding PNG
    // data; "rep" gives rep_1.png and so on.
    const QString base = info.suffix().isEmpty() ? fileName : fileName.left(fileName.size() - suffix.size() - 1);
    QStringList names;
    for (int i = 1; i <= pageCount; ++i)
        names << QStringLiteral("%1_%2.%3").arg(base).arg(i).arg(suffix);
    return names;
}

void ImageExporter::write(const PreparedReport &report, const QString &fileName)
{
    const QStringList names = pageFileNames(fileName, report.pageCount());
    for (int i = 0; i < report.pageCount(); ++i) {
        const QImage image = PagePainter::render(report, i, m_dpi);
        // A failing page throws, and the pages already saved stay on disk.
        if (!image.save(names[i], "PNG"))
            throw EInOutError(QStringLiteral("Cannot create file \"%1\".").arg(names[i]));
    }
}

} // namespace report
