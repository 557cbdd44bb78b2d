#include "reportengine/engine/ReportLayout.h"

#include "reportengine/engine/DataTextElement.h"
#include "reportengine/engine/DisplayFormat.h"
#include "reportengine/engine/LabelElement.h"
#include "reportengine/engine/PictureElement.h"
#include "reportengine/engine/Pipeline.h"
#include "reportengine/engine/ReportExporter.h"
#include "reportengine/engine/ReportTemplate.h"
#include "reportengine/engine/SystemVariableElement.h"

#include <QHash>
#include <memory>

namespace report {

namespace {

// Band heights are decimal millimetres; a band that fits to within this
// tolerance fits.
constexpr double FitToleranceMm = 1e-6;

class PageFiller
{
public:
    PageFiller(const std::vector<Pipeline *> &pipelines, const QDateTime &printTime) : m_printTime(printTime)
    {
        for (Pipeline *p : pipelines)
            if (p && !m_pipelines.contains(p->name()))
                m_pipelines.insert(p->name(), p);
    }

    Pipeline *pipeline(const QString &name) const { return m_pipelines.value(name); }
    // A data element reads its own pipeline, or else its band's.
    const Pipeline *sourceOf(const QString &ownPipeline, const Band &band) const
    {
        return pipeline(ownPipeline.isEmpty() ? band.pipelineName() : ownPipeline);
    }

    void fillBand(const Band &band, double xMm, double yMm, int pageNumber, int pageCount, PreparedPage &page)
    {
        for (const auto &e : band.elements())
            fillElement(*e, band, QPointF(xMm, yMm), pageNumber, pageCount, page);
    }

private:
    const DisplayFormat &displayFormat(const QString &pattern)
    {
        auto it = m_formats.find(pattern);
        if (it == m_formats.end())
            it = m_formats.emplace(pattern, std::make_shared<DisplayFormat>(pattern));
        return **it;
    }

    static void addText(PreparedPrimitive &&p, PreparedPage &page)
    {
        // An empty transparent text draws nothing; leaving it out keeps big
        // reports small.
        if (p.text.isEmpty() && p.transparent)
            return;
        page.primitives.push_back(std::move(p));
    }

    void fillElement(const Element &element, const Band &band, QPointF origin, int pageNumber, int pageCount,
                     PreparedPage &page)
    {
        PreparedPrimitive p;
        p.elementName = element.name();
        p.rectMm = element.rectMm().translated(origin);
        switch (element.kind()) {
        case ElementKind::Label: {
            auto &e = static_cast<const LabelElement &>(element);
            p.text = e.text();
            p.takeLookOf(e);
            addText(std::move(p), page);
            break;
        }
        case ElementKind::DataText: {
            auto &e = static_cast<const DataTextElement &>(element);
            const Pipeline *source = sourceOf(e.pipelineName(), band);
            // The value first, the font afterwards: a callback that recolours
            // this element colours this record alone.
            const QVariant value = source ? source->fieldValue(e.fieldName()) : QVariant();
            if (DisplayFormat::isNumber(value)) {
                const double d = value.toDouble();
                p.isNumber = !(e.blankWhenZero() && d == 0.0);
                p.number = d;
                p.displayFormat = e.displayFormat();
                p.text = p.isNumber ? displayFormat(e.displayFormat()).format(d) : QString();
            } else if (value.isValid()) {
                p.text = value.toString();
            }
            p.takeLookOf(e);
            addText(std::move(p), page);
            break;
        }
        case ElementKind::SystemVariable: {
            auto &e = static_cast<const SystemVariableElement &>(element);
            switch (e.variable()) {
            case SystemVariable::PrintDate: p.text = m_printTime.date().toString(e.dateTimeFormat()); break;
            case SystemVariable::PrintTime: p.text = m_printTime.time().toString(e.dateTimeFormat()); break;
            case SystemVariable::PageNumber: p.text = QString::number(pageNumber); break;
            case SystemVariable::PageCount: p.text = QString::number(pageCount); break;
            case SystemVariable::PageSetDesc:
                p.text = e.pageSetText(QString::number(pageNumber), QString::number(pageCount));
                break;
            }
            p.takeLookOf(e);
            addText(std::move(p), page);
            break;
        }
        case ElementKind::Line: {
            p.takeLookOf(element);
            p.lineMm = static_cast<const LineElement &>(element).lineMm().translated(origin);
            page.primitives.push_back(std::move(p));
            break;
        }
        case ElementKind::Shape: {
            p.takeLookOf(element);
            page.primitives.push_back(std::move(p));
            break;
        }
        case ElementKind::Picture: {
            auto &e = static_cast<const PictureElement &>(element);
            const Pipeline *source = sourceOf(e.pipelineName(), band);
            p.kind = PreparedPrimitive::Kind::Picture;
            p.picture = source ? source->fieldPicture(e.fieldName()) : QImage();
            p.keepAspectRatio = e.keepAspectRatio();
            if (!p.picture.isNull())
                page.primitives.push_back(std::move(p));
            break;
        }
        }
    }

    QHash<QString, Pipeline *> m_pipelines;
    QHash<QString, std::shared_ptr<DisplayFormat>> m_formats;
    QDateTime m_printTime;
};

} // namespace

std::vector<ReportLayout::PagePlan> ReportLayout::paginate(const ReportTemplate &tpl, int firstRecord,
                                                           int detailRecords)
{
    const PageSetup &ps = tpl.pageSetup();
    const double top = ps.marginsMm.top();
    const double bottom = ps.pageSizeMm().height() - ps.marginsMm.bottom();
    const Band *header = tpl.band(BandKind::Header);
    const Band *title = tpl.band(BandKind::Title);
    const Band *detail = tpl.band(BandKind::Detail);
    const Band *summary = tpl.band(BandKind::Summary);
    const Band *footer = tpl.band(BandKind::Footer);
    const double footerTop = bottom - (footer ? footer->heightMm() : 0.0);

    std::vector<PagePlan> pages;
    double y = 0;
    bool pageHasBody = false;
    auto startPage = [&] {
        pages.emplace_back();
        y = top;
        if (header) {
            pages.back().placements.push_back({BandKind::Header, -1, y});
            y += header->heightMm();
        }
        pageHasBody = false;
    };
    // A band that does not fit goes to a new page, unless the page holds no
    // body band yet: then it prints there anyway, overflowing, because a new
    // page could not hold it either.
    auto place = [&](const Band *band, int record) {
        if (pageHasBody && y + band->heightMm() > footerTop + FitToleranceMm)
            startPage();
        pages.back().placements.push_back({band->kind(), record, y});
        y += band->heightMm();
        pageHasBody = true;
    };

    startPage();
    if (title)
        place(title, -1);
    if (detail)
        for (int k = 0; k < detailRecords; ++k)
            place(detail, firstRecord + k);
    if (summary)
        place(summary, -1);
    if (footer)
        for (PagePlan &page : pages)
            page.placements.push_back({BandKind::Footer, -1, footerTop});
    return pages;
}

namespace {

// The detail band's pipeline and the records it runs over.
Pipeline *detailRecords(const ReportTemplate &tpl, const std::vector<Pipeline *> &pipelines, int &firstRecord,
                        int &records)
{
    const Band *detail = tpl.band(BandKind::Detail);
    Pipeline *data = nullptr;
    if (detail)
        for (Pipeline *p : pipelines)
            if (p && p->name() == detail->pipelineName() && !data)
                data = p;
    firstRecord = 0;
    records = detail ? 1 : 0; // a detail band without a pipeline prints once
    if (data) {
        firstRecord = data->initialIndex();
        records = qMax(0, data->recordCount() - firstRecord);
    }
    return data;
}

} // namespace

int ReportLayout::pageCount(const ReportTemplate &tpl, const std::vector<Pipeline *> &pipelines)
{
    int firstRecord = 0, records = 0;
    detailRecords(tpl, pipelines, firstRecord, records);
    return int(paginate(tpl, firstRecord, records).size());
}

PreparedReport ReportLayout::prepare(const ReportTemplate &tpl, const std::vector<Pipeline *> &pipelines,
                                     const QDateTime &printTime, const Progress &progress)
{
    PageFiller filler(pipelines, printTime);
    for (Pipeline *p : pipelines)
        if (p)
            p->setCurrentIndex(p->initialIndex());

    int firstRecord = 0, records = 0;
    Pipeline *data = detailRecords(tpl, pipelines, firstRecord, records);

    // Pass 1: pages and where each band goes.
    const std::vector<PagePlan> plans = paginate(tpl, firstRecord, records);

    // Pass 2: values, with the page count known.
    PreparedReport out;
    out.pageSetup = tpl.pageSetup();
    out.pages.resize(plans.size());
    const double left = tpl.pageSetup().marginsMm.left();
    const int pageCount = int(plans.size());
    int lastRecord = firstRecord;
    for (int pi = 0; pi < pageCount; ++pi) {
        const PagePlan &plan = plans[size_t(pi)];
        PreparedPage &page = out.pages[size_t(pi)];
        // Header and footer show the data pipeline's record at the top and at
        // the bottom of their page.
        int firstOnPage = -1, lastOnPage = -1;
        for (const Placement &pl : plan.placements) {
            if (pl.record >= 0) {
                if (firstOnPage < 0)
                    firstOnPage = pl.record;
                lastOnPage = pl.record;
            }
        }
        // Reserving avoids moving a page's primitives around as it grows,
        // which costs more than filling them on big reports.
        size_t expected = 0;
        for (const Placement &pl : plan.placements)
            expected += size_t(tpl.band(pl.kind)->elementCount());
        page.primitives.reserve(expected);
        for (const Placement &pl : plan.placements) {
            if (data) {
                int index = pl.record;
                if (pl.kind == BandKind::Header || pl.kind == BandKind::Title)
                    index = firstOnPage >= 0 ? firstOnPage : lastRecord;
                else if (pl.kind != BandKind::Detail)
                    index = lastOnPage >= 0 ? lastOnPage : lastRecord;
                data->setCurrentIndex(index);
                lastRecord = index;
            }
            filler.fillBand(*tpl.band(pl.kind), left, pl.yMm, pi + 1, pageCount, page);
        }
        ReportExporter::pageDone(progress, pi + 1, pageCount);
    }
    return out;
}

} // namespace report
