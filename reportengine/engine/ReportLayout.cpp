#include "reportengine/engine/ReportLayout.h"

#include "reportengine/engine/DataTextElement.h"
#include "reportengine/engine/DisplayFormat.h"
#include "reportengine/engine/EngineText.h"
#include "reportengine/engine/LabelElement.h"
#include "reportengine/engine/PictureElement.h"
#include "reportengine/engine/Pipeline.h"
#include "reportengine/engine/ReportTemplate.h"
#include "reportengine/engine/SystemVariableElement.h"

#include <QHash>
#include <QScopeGuard>
#include <algorithm>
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

namespace {

// Where a band prints: record is the detail record index (the pipeline's own
// index), or -1; yMm from the paper's top.
struct Placement
{
    BandKind kind;
    int record;
    double yMm;
};

// One page of the first pass: which body bands it holds. Every page has the
// header and the footer; the places follow from the band heights.
struct PageSpan
{
    int firstRecord; // the page's first detail record, or the next one to come
    int records;     // detail records on the page
    bool title;
    bool summary;
};

// The bands of a template and the page area they share.
struct PageFrame
{
    explicit PageFrame(const ReportTemplate &tpl)
        : header(tpl.band(BandKind::Header)), title(tpl.band(BandKind::Title)), detail(tpl.band(BandKind::Detail)),
          summary(tpl.band(BandKind::Summary)), footer(tpl.band(BandKind::Footer))
    {
        const PageSetup &ps = tpl.pageSetup();
        top = ps.marginsMm.top();
        footerTop = ps.pageSizeMm().height() - ps.marginsMm.bottom() - (footer ? footer->heightMm() : 0.0);
    }

    // The elements a page of span may place, at most.
    qint64 elementsOn(const PageSpan &span) const
    {
        auto count = [](const Band *band) { return band ? qint64(band->elementCount()) : 0; };
        return count(header) + count(footer) + (span.title ? count(title) : 0) + (span.summary ? count(summary) : 0)
               + qint64(span.records) * count(detail);
    }

    const Band *header, *title, *detail, *summary, *footer;
    double top = 0;
    double footerTop = 0;
};

// Walks the body bands down the pages: a band that does not fit goes to a new
// page, unless the page holds no body band yet: then it prints there anyway,
// overflowing, because a new page could not hold it either. Both passes walk
// the same way, so they agree on every band's place to the last bit.
class BandWalk
{
public:
    BandWalk(const PageFrame &frame, bool startsNewPages) : m_frame(frame), m_startsNewPages(startsNewPages)
    {
        startPage();
    }

    // Places band; false when it starts a new page first.
    bool place(const Band *band, double &yMm)
    {
        bool samePage = true;
        if (m_startsNewPages && m_pageHasBody && m_y + band->heightMm() > m_frame.footerTop + FitToleranceMm) {
            startPage();
            samePage = false;
        }
        yMm = m_y;
        m_y += band->heightMm();
        m_pageHasBody = true;
        return samePage;
    }
    double headerY() const { return m_frame.top; }

private:
    void startPage()
    {
        m_y = m_frame.top;
        if (m_frame.header)
            m_y += m_frame.header->heightMm();
        m_pageHasBody = false;
    }

    const PageFrame &m_frame;
    bool m_startsNewPages;
    double m_y = 0;
    bool m_pageHasBody = false;
};

// The first pass: the pages of detailRecords records from firstRecord.
std::vector<PageSpan> paginate(const PageFrame &frame, int firstRecord, int detailRecords)
{
    std::vector<PageSpan> pages{{firstRecord, 0, false, false}};
    BandWalk walk(frame, true);
    double y = 0;
    if (frame.title) {
        walk.place(frame.title, y);
        pages.back().title = true;
    }
    if (frame.detail)
        for (int k = 0; k < detailRecords; ++k) {
            if (!walk.place(frame.detail, y))
                pages.push_back({firstRecord + k, 0, false, false});
            ++pages.back().records;
        }
    if (frame.summary) {
        if (!walk.place(frame.summary, y))
            pages.push_back({firstRecord + detailRecords, 0, false, false});
        pages.back().summary = true;
    }
    return pages;
}

// The bands of one page of the first pass, in print order, header and footer
// included.
std::vector<Placement> placementsOf(const PageFrame &frame, const PageSpan &span)
{
    std::vector<Placement> out;
    BandWalk walk(frame, false);
    if (frame.header)
        out.push_back({BandKind::Header, -1, walk.headerY()});
    double y = 0;
    if (span.title) {
        walk.place(frame.title, y);
        out.push_back({BandKind::Title, -1, y});
    }
    for (int k = 0; k < span.records; ++k) {
        walk.place(frame.detail, y);
        out.push_back({BandKind::Detail, span.firstRecord + k, y});
    }
    if (span.summary) {
        walk.place(frame.summary, y);
        out.push_back({BandKind::Summary, -1, y});
    }
    if (frame.footer)
        out.push_back({BandKind::Footer, -1, frame.footerTop});
    return out;
}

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

// The pages of a report, each laid out when it is asked for.
class LaidOutPages final : public PageSource
{
public:
    LaidOutPages(std::shared_ptr<const ReportTemplate> tpl, const std::vector<Pipeline *> &pipelines,
                 const QDateTime &printTime, ReportLayout::LayingOut layingOut)
        : m_template(std::move(tpl)), m_pipelines(pipelines), m_filler(pipelines, printTime),
          m_layingOut(std::move(layingOut))
    {
        m_data = detailRecords(*m_template, pipelines, m_firstRecord, m_records);
        const PageFrame frame(*m_template);
        m_spans = paginate(frame, m_firstRecord, m_records);
        for (const PageSpan &span : m_spans)
            if (frame.elementsOn(span) > ReportLayout::MaxPagePrimitives)
                throw EReportTooLarge(
                    EngineText::pick("O relatório não pode ser preparado: uma página teria %1 elementos, mais do "
                                     "que os %2 que uma página comporta.",
                                     "El informe no se puede preparar: una página tendría %1 elementos, más de los "
                                     "%2 que caben en una página.")
                        .arg(frame.elementsOn(span))
                        .arg(ReportLayout::MaxPagePrimitives));
    }

    int pageCount() const override { return int(m_spans.size()); }

    std::shared_ptr<const PreparedPage> page(int index) const override
    {
        if (!m_last || m_lastIndex != index) {
            auto page = std::make_shared<PreparedPage>();
            layOut(index, *page);
            m_last = std::move(page);
            m_lastIndex = index;
        }
        return m_last;
    }

private:
    void layOut(int index, PreparedPage &page) const
    {
        if (m_layingOut)
            m_layingOut(true);
        const auto done = qScopeGuard([this] {
            if (m_layingOut)
                m_layingOut(false);
        });
        for (Pipeline *p : m_pipelines)
            if (p)
                p->setCurrentIndex(p->initialIndex());

        const ReportTemplate &tpl = *m_template;
        const PageSpan &span = m_spans[size_t(index)];
        // Header and title show the data pipeline's first record on the page,
        // summary and footer its last; a page without records shows the last
        // one printed before it.
        const int before = span.firstRecord > m_firstRecord ? span.firstRecord - 1 : m_firstRecord;
        const int first = span.records > 0 ? span.firstRecord : before;
        const int last = span.records > 0 ? span.firstRecord + span.records - 1 : before;
        const PageFrame frame(tpl);
        const double left = tpl.pageSetup().marginsMm.left();
        const int pageCount = int(m_spans.size());
        page.primitives.reserve(size_t(std::min<qint64>(frame.elementsOn(span), 4096)));
        for (const Placement &pl : placementsOf(frame, span)) {
            if (m_data) {
                int record = pl.record;
                if (pl.kind == BandKind::Header || pl.kind == BandKind::Title)
                    record = first;
                else if (pl.kind != BandKind::Detail)
                    record = last;
                m_data->setCurrentIndex(record);
            }
            m_filler.fillBand(*tpl.band(pl.kind), left, pl.yMm, index + 1, pageCount, page);
        }
    }

    std::shared_ptr<const ReportTemplate> m_template;
    std::vector<Pipeline *> m_pipelines;
    mutable PageFiller m_filler;
    ReportLayout::LayingOut m_layingOut;
    Pipeline *m_data = nullptr;
    int m_firstRecord = 0;
    int m_records = 0;
    std::vector<PageSpan> m_spans;
    mutable std::shared_ptr<const PreparedPage> m_last;
    mutable int m_lastIndex = -1;
};

} // namespace

int ReportLayout::pageCount(const ReportTemplate &tpl, const std::vector<Pipeline *> &pipelines)
{
    int firstRecord = 0, records = 0;
    detailRecords(tpl, pipelines, firstRecord, records);
    return int(paginate(PageFrame(tpl), firstRecord, records).size());
}

PreparedReport ReportLayout::prepare(const ReportTemplate &tpl, const std::vector<Pipeline *> &pipelines,
                                     const QDateTime &printTime)
{
    // Not owned: the caller's template, as value callbacks recolour it.
    return prepare(std::shared_ptr<const ReportTemplate>(&tpl, [](const ReportTemplate *) {}), pipelines, printTime,
                   {});
}

PreparedReport ReportLayout::prepare(std::shared_ptr<const ReportTemplate> tpl,
                                     const std::vector<Pipeline *> &pipelines, const QDateTime &printTime,
                                     LayingOut layingOut)
{
    const PageSetup setup = tpl->pageSetup();
    return PreparedReport(
        setup, std::make_shared<const LaidOutPages>(std::move(tpl), pipelines, printTime, std::move(layingOut)));
}

} // namespace report
