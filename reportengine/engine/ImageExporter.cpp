#include "reportengine/engine/ImageExporter.h"

#include "platform/Exceptions.h"
#include "reportengine/engine/EngineText.h"
#include "reportengine/engine/PagePainter.h"
#include "reportengine/engine/PreparedReport.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryFile>
#include <memory>
#include <vector>

namespace report {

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
    // a cancel leaves no page behind (the temporary files remove themselves).
    const QStringList names = pageFileNames(fileName, report.pageCount());
    std::vector<std::unique_ptr<QTemporaryFile>> files;
    for (int i = 0; i < report.pageCount(); ++i) {
        auto file = std::make_unique<QTemporaryFile>(names[i] + QStringLiteral(".XXXXXX"));
        if (!file->open())
            throw EInOutError(EngineText::cannotCreateFile(names[i], file->error()));
        const QImage image = PagePainter::render(report, i, m_dpi);
        if (!image.save(file.get(), "PNG") || !file->flush())
            throw EInOutError(EngineText::cannotWriteFile(names[i], file->error()));
        file->close();
        files.push_back(std::move(file));
        pageDone(progress(), i + 1, report.pageCount());
    }
    for (size_t i = 0; i < files.size(); ++i) {
        const QString &name = names[qsizetype(i)];
        if (QFileInfo::exists(name) && !QFile::remove(name))
            throw EInOutError(EngineText::cannotWriteFile(name));
        files[i]->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                 | QFileDevice::ReadOther);
        // Kept from here on: once renamed, its name is the page's own.
        files[i]->setAutoRemove(false);
        if (!files[i]->rename(name)) {
            files[i]->remove();
            throw EInOutError(EngineText::cannotWriteFile(name));
        }
    }
}

} // namespace report
