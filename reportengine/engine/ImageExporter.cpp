#include "reportengine/engine/ImageExporter.h"

#include "platform/Exceptions.h"
#include "reportengine/engine/EngineText.h"
#include "reportengine/engine/PagePainter.h"
#include "reportengine/engine/PreparedReport.h"
#include "reportengine/engine/WholeFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <cerrno>

namespace report {

namespace {

// Writes one page's picture to a new temporary file beside name and returns
// that file's name; the file is closed and its descriptor given back on
// return. The picture is encoded in memory first so the system's reason for
// a failed write is read right after the write itself.
QString writeTemporary(const QString &name, const QImage &image)
{
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            throw EInOutError(EngineText::cannotWriteFile(name));
    }
    QTemporaryFile file(name + QStringLiteral(".XXXXXX"));
    errno = 0;
    if (!file.open())
        EngineText::raiseCannotCreate(name, file);
    errno = 0;
    if (file.write(png) != png.size() || !file.flush())
        EngineText::raiseCannotWrite(name, file);
    // Kept from here on: the caller renames or removes it.
    file.setAutoRemove(false);
    return file.fileName();
}

} // namespace

QStringList ImageExporter::pageFileNames(const QString &fileName, int pageCount)
{
    if (pageCount <= 1)
        return {fileName};
    const QFileInfo info(fileName);
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("png") : info.suffix();
    const QString base = info.suffix().isEmpty() ? fileName : fileName.left(fileName.size() - suffix.size() - 1);
    QStringList names;
    for (int i = 1; i <= pageCount; ++i)
        names << QStringLiteral("%1_%2.%3").arg(base).arg(i).arg(suffix);
    return names;
}

void ImageExporter::write(const PreparedReport &report, const QString &fileName)
{
    // Every page goes to a temporary file beside its final name first; the
    // files replace their namesakes only once all are made, so a failure or
    // a cancel leaves no page behind. Only their names are kept: a temporary
    // file object holds its descriptor until it is destroyed, even once
    // closed, and a report of a thousand pages would run out of descriptors.
    const int count = report.pageCount();
    const QStringList names = pageFileNames(fileName, count);
    QStringList temporaries;
    qsizetype renamed = 0;
    const auto removeLeftovers = qScopeGuard([&] {
        for (qsizetype i = renamed; i < temporaries.size(); ++i)
            QFile::remove(temporaries[i]);
    });
    for (int i = 0; i < count; ++i) {
        temporaries << writeTemporary(names[i], PagePainter::render(report, i, m_dpi));
        pageDone(progress(), i + 1, count);
    }
    for (; renamed < temporaries.size(); ++renamed)
        WholeFile::putInPlace(temporaries[renamed], names[renamed]);
}

} // namespace report
