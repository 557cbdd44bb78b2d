/*
 * Turns template elements into drawing primitives and hands out laid-out pages. takeLookOf copies
 * an element's styling into a primitive, and KeptPages serves pages held in memory. PreparedReport
 * is a window of m_count pages, starting at m_first, in a shared PageSource. Copies and ranges
 * share that source, so each page is kept or laid out there once, however many views exist.
 */
#include "reportengine/engine/PreparedReport.h"

#include "reportengine/engine/ShapeElement.h"
#include "reportengine/engine/TextElement.h"

#include <algorithm>

namespace report {

void PreparedPrimitive::takeLookOf(const Element &element)
{
    switch (element.kind()) {
    case ElementKind::Label:
    case ElementKind::DataText:
    case ElementKind::SystemVariable: {
        const auto &e = static_cast<const TextElement &>(element);
        kind = Kind::Text;
        font = e.font();
        color = e.color();
        alignment = e.alignment();
        transparent = e.transparent();
        fillColor = e.backgroundColor();
        break;
    }
    case ElementKind::Line: {
        const auto &e = static_cast<const LineElement &>(element);
        kind = Kind::Line;
        lineStyle = e.style();
        weightPt = e.weightPt();
        color = e.color();
        break;
    }
    case ElementKind::Shape: {
        const auto &e = static_cast<const ShapeElement &>(element);
        kind = Kind::Rectangle;
        color = e.penColor();
        weightPt = e.penWeightPt();
        fillColor = e.fillColor();
        transparent = e.transparent();
        break;
    }
    // A picture takes no look; the caller sets its kind and image.
    case ElementKind::Picture: break;
    }
}

namespace {

class KeptPages final : public PageSource, public std::enable_shared_from_this<KeptPages>
{
public:
    explicit KeptPages(std::vector<PreparedPage> pages) : m_pages(std::move(pages)) {}
    int pageCount() const override { return int(m_pages.size()); }
    std::shared_ptr<const PreparedPage> page(int index) const override
    {
        // Shares the source's life, so a page outlives the report it came from.
        return std::shared_ptr<const PreparedPage>(shared_from_this(), &m_pages[size_t(index)]);
    }

private:
    std::vector<PreparedPage> m_pages;
};

} // namespace

PreparedReport::PreparedReport(const PageSetup &setup, std::vector<PreparedPage> pages) : pageSetup(setup)
{
    m_source = std::make_shared<const KeptPages>(std::move(pages));
    m_count = m_source->pageCount();
}

PreparedReport::PreparedReport(const PageSetup &setup, std::shared_ptr<const PageSource> source)
    : pageSetup(setup), m_source(std::move(source)), m_count(m_source ? m_source->pageCount() : 0)
{}

std::shared_ptr<const PreparedPage> PreparedReport::page(int index) const
{
    // Any index out of range, including every index of an empty report with no source, yields a
    // fresh empty page without touching m_source.
    if (index < 0 || index >= m_count)
        return std::make_shared<const PreparedPage>();
    return m_source->page(m_first + index);
}

PreparedReport PreparedReport::pageRange(int first, int last) const
{
    PreparedReport range = *this;
    // Clamped so the count is never negative: with 10 pages, (3, 20) gives pages 3 to 9, seven in
    // all; (5, 2) or (12, anything) give none.
    first = std::clamp(first, 0, m_count);
    last = std::clamp(last, first - 1, m_count - 1);
    // Offsets add up, so a range of a range still indexes the original source.
    range.m_first = m_first + first;
    range.m_count = last - first + 1;
    return range;
}

} // namespace report
