#include "TemplateFuzzEntry.h"

#include "fuzz/MemoryFile.h"

#include "platform/Exceptions.h"
#include "reportengine/engine/DataTextElement.h"
#include "reportengine/engine/PagePainter.h"
#include "reportengine/engine/PictureElement.h"
#include "reportengine/engine/Pipeline.h"
#include "reportengine/engine/ReportLayout.h"
#include "reportengine/engine/ReportTemplate.h"
#include "reportengine/engine/TemplateReader.h"
#include "reportengine/engine/TemplateWriter.h"

#include <QImage>
#include <QSet>
#include <memory>
#include <vector>

namespace {

using namespace report;

// The rows of the small table every named pipeline runs over.
constexpr int Records = 4;
// Pipelines made for the names a template gives, at most; elements naming
// others find none and print nothing, as in the program.
constexpr int MaxPipelines = 32;

// The same on every machine and run, so a kept input replays alike.
quint32 stableHash(const QString &s)
{
    quint32 h = 2166136261u;
    for (const QChar c : s) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    return h;
}

// A field's value on a record, of the kinds the report host answers: numbers
// of several sizes and signs, zero (for blankWhenZero), texts, an empty text
// and no value at all.
QVariant tableValue(const QString &field, int record)
{
    switch ((stableHash(field) + quint32(record)) % 7) {
    case 0: return 7450000.0 + record * 1.25;
    case 1: return -0.0041 * (record + 1);
    case 2: return 0.0;
    case 3: return qint64(record) * 1000003;
    case 4: return QStringLiteral("P%1 REPROVADO").arg(record + 1);
    case 5: return QString();
    default: return QVariant();
    }
}

// One pipeline for every name the template's bands and elements give.
class SmallTable
{
public:
    explicit SmallTable(const ReportTemplate &tpl)
    {
        QSet<QString> seen;
        auto addName = [&](const QString &name) {
            if (name.isEmpty() || seen.contains(name) || int(m_pipelines.size()) >= MaxPipelines)
                return;
            seen.insert(name);
            auto p = std::make_unique<Pipeline>(name);
            p->setRecordCount(Records);
            const Pipeline *self = p.get();
            p->setOnGetFieldValue([self](const QString &f) { return tableValue(f, self->currentIndex()); });
            p->setOnGetFieldAsPicture([self](const QString &f) {
                if ((stableHash(f) + quint32(self->currentIndex())) % 3 != 0)
                    return QImage();
                QImage picture(24, 12, QImage::Format_ARGB32);
                picture.fill(QColor(0, 128, 128));
                return picture;
            });
            m_pointers.push_back(p.get());
            m_pipelines.push_back(std::move(p));
        };
        for (const Band *band : tpl.bands()) {
            addName(band->pipelineName());
            for (const auto &e : band->elements()) {
                if (const auto *d = dynamic_cast<const DataTextElement *>(e.get()))
                    addName(d->pipelineName());
                else if (const auto *p = dynamic_cast<const PictureElement *>(e.get()))
                    addName(p->pipelineName());
            }
        }
    }

    const std::vector<Pipeline *> &pipelines() const { return m_pointers; }

private:
    std::vector<std::unique_ptr<Pipeline>> m_pipelines;
    std::vector<Pipeline *> m_pointers;
};

} // namespace

QString templateFuzzOneInput(const std::uint8_t *data, std::size_t size)
{
    const MemoryFile file("template", data, size);
    ReportTemplate tpl;
    try {
        tpl = TemplateReader::readFile(file.path());
    } catch (const ETemplateLoadError &) {
        // A damaged template: expected.
        return {};
    }

    // What the designer saves of it opens again as the same template.
    const QByteArray written = TemplateWriter::toJson(tpl);
    try {
        if (TemplateWriter::toJson(TemplateReader::fromJson(written, QStringLiteral("written"))) != written)
            return QStringLiteral("a template written and read back is written otherwise");
    } catch (const ETemplateLoadError &e) {
        return QStringLiteral("the template as written does not read back: ") + e.message();
    }

    const SmallTable table(tpl);
    PreparedReport report;
    try {
        report = ReportLayout::prepare(tpl, table.pipelines(), QDateTime(QDate(2024, 3, 9), QTime(14, 5, 7)));
    } catch (const EReportTooLarge &) {
        // A page would hold more than a page may: refused, as it should be.
        return {};
    }
    if (report.pageCount() < 1 || report.pageCount() != ReportLayout::pageCount(tpl, table.pipelines()))
        return QStringLiteral("%1 pages laid out, %2 counted")
            .arg(report.pageCount())
            .arg(ReportLayout::pageCount(tpl, table.pipelines()));
    // No band prints more often on a page than the table has records.
    qint64 elements = 0;
    for (const Band *band : tpl.bands())
        elements += band->elementCount();
    const std::size_t primitives = report.page(0)->primitives.size();
    if (qint64(primitives) > elements * Records || qint64(primitives) > ReportLayout::MaxPagePrimitives)
        return QStringLiteral("page 1 holds %1 primitives from %2 elements").arg(primitives).arg(elements);

    const QImage image = PagePainter::render(report, 0, 4.0);
    if (image.isNull() || double(image.width()) * image.height() > PagePainter::MaxPixels)
        return QStringLiteral("page 1 drawn on a picture of %1 x %2").arg(image.width()).arg(image.height());
    return {};
}
