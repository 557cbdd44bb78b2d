#include "reportengine/engine/ImageExporter.h"

#include "platform/Exceptions.h"
#include "reportengine/engine/EngineText.h"
#include "reportengine/engine/PagePainter.h"
#include "reportengine/engine/PreparedReport.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryFile>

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

namespace {

// Temporary page files by name alone: a file object would keep its
// descriptor open until destroyed, one for every page of a long report.
// Those still listed are removed when the output fails or is cancelled.
class PageFiles final
{
public:
    PageFiles() = default;
    PageFiles(const PageFiles &) = delete;
    PageFiles &operator=(const PageFiles &) = delete;
    ~PageFiles()
    {
        for (qsizetype i = m_placed; i < m_names.size(); ++i)
            QFile::remove(m_names[i]);
    }
    void add(const QString &name) { m_names << name; }
    const QString &name(qsizetype i) const { return m_names[i]; }
    // The first count files are at their places, the output's own.
    void setPlaced(qsizetype count) { m_placed = count; }

private:
    QStringList m_names;
    qsizetype m_placed = 0;
};

} // namespace

void ImageExporter::write(const PreparedReport &report, const QString &fileName)
{
    // Every page goes to a temporary file beside its final name first; the
    // files replace their namesakes only once all are made, so a failure or
    // a cancel leaves no page behind.
    const QStringList names = pageFileNames(fileName, report.pageCount());
    PageFiles files;
    for (int i = 0; i < report.pageCount(); ++i) {
        QTemporaryFile file(names[i] + QStringLiteral(".XXXXXX"));
        if (!file.open())
            throw EInOutError(EngineText::cannotCreateFile(names[i], file.error()));
        file.setAutoRemove(false);
        files.add(file.fileName());
        const QImage image = PagePainter::render(report, i, m_dpi);
        if (!image.save(&file, "PNG") || !file.flush())
            throw EInOutError(EngineText::cannotWriteFile(names[i], file.error()));
        pageDone(progress(), i + 1, report.pageCount());
    }
    for (int i = 0; i < report.pageCount(); ++i) {
        const QString &name = names[i];
        const QString &temporary = files.name(i);
        if (QFileInfo::exists(name) && !QFile::remove(name))
            throw EInOutError(EngineText::cannotWriteFile(name));
        QFile::setPermissions(temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                             | QFileDevice::ReadOther);
        if (!QFile::rename(temporary, name))
            throw EInOutError(EngineText::cannotWriteFile(name));
        files.setPlaced(i + 1);
    }
}

} // namespace report
