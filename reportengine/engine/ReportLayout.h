#pragma once

#include "platform/Exceptions.h"
#include "reportengine/engine/Band.h"
#include "reportengine/engine/PreparedReport.h"

#include <QDateTime>
#include <functional>
#include <memory>
#include <vector>

namespace report {

class Pipeline;
class ReportTemplate;

// A template whose pages would hold more drawing than a page can sensibly
// take (a band of many elements over many records on one page). Raised before
// any page is laid out; the message says why, in the program's language.
TARVELO_EXCEPTION(EReportTooLarge, Exception)

// Lays a template out over its pipelines, in two passes. The first pass
// paginates by band heights alone (no data is asked for): the header at the
// top of every page, the title below the first header, one detail band per
// record of the detail band's pipeline, the summary after the last record and
// the footer at the bottom of every page; a band that does not fit above the
// footer goes to a new page. There is always at least one page, so the page
// count is exact before anything is printed. The second pass asks the
// pipelines for values and places the primitives, one page at a time when the
// page is asked for: a page depends only on its own records, so any page can
// be laid out first, and a report of a million records holds one page.
class ReportLayout final
{
public:
    // Told true before a page is laid out and false when it is done, so a
    // host that recolours elements from its value callbacks knows which
    // template the layout reads.
    using LayingOut = std::function<void(bool layingOut)>;

    // The most primitives one page may hold: beyond it prepare() raises
    // EReportTooLarge rather than let a template exhaust the memory.
    static constexpr qint64 MaxPagePrimitives = 200000;

    // tpl and pipelines: the template and every pipeline its elements may
    // name (not owned: both must outlive every page read from the result; the
    // pipelines' current indexes are moved, and a value callback may recolour
    // the template's elements, while a page is laid out). printTime: the
    // print date and time shown on every page.
    static PreparedReport prepare(const ReportTemplate &tpl, const std::vector<Pipeline *> &pipelines,
                                  const QDateTime &printTime = QDateTime::currentDateTime());
    // The same on a template the result keeps, telling layingOut around each
    // page.
    static PreparedReport prepare(std::shared_ptr<const ReportTemplate> tpl, const std::vector<Pipeline *> &pipelines,
                                  const QDateTime &printTime, LayingOut layingOut);

    // The page count the layout will give, from the first pass alone: no
    // value is asked for.
    static int pageCount(const ReportTemplate &tpl, const std::vector<Pipeline *> &pipelines);
};

} // namespace report
