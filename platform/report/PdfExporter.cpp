#include "reportengine/engine/PdfExporter.h"

#include "platform/Exceptions.h"
#include "reportengine/engine/EngineText.h"
#include "reportengine/engine/PagePainter.h"
#include "reportengine/engine/PreparedReport.h"

#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace report {

void PdfExporter::write(const PreparedReport &report, const QString &fileName)
{
    // Written beside the file and renamed over it at the end, so a failed
    // or cancelled output leaves no partial file and an existing one intact.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EInOutError(EngineText::cannotCreateFile(fileName, file.error()));
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(report.pageSetup.pageLayout());
        writer.setResolution(1200);
        writer.setTitle(report.pageSetup.documentName);
        writer.setCreator(QStringLiteral("Sistema Tarvelo"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw EInOutError(EngineText::cannotCreateFile(fileName));
        for (int i = 0; i < report.pageCount(); ++i) {
            if (i > 0)
                writer.newPage();
            PagePainter::paint(report.pages[size_t(i)], painter);
            try {
                pageDone(progress(), i + 1, report.pageCount());
            } catch (...) {
                painter.end();
                throw;
            }
        }
        if (!painter.end())
            throw EInOutError(EngineText::cannotWriteFile(fileName));
    }
    if (!file.commit())
        throw EInOutError(EngineText::cannotWriteFile(fileName, file.error()));
}

} // namespace report
