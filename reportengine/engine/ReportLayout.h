#pragma once

#include "reportengine/engine/Band.h"
#include "reportengine/engine/PreparedReport.h"

#include <QDateTime>
#include <functional>
#include <vector>

namespace report {

class Pipeline;
class ReportTemplate;

// Lays a template out over its pipelines, in two passes. The first pass
// paginates by band heights alone (no data is asked for): the header at the
// top of every page, the title below the first header, one detail band per
// record of the detail band's pipeline, the summary after the last record and
// the footer at the bottom of every page; a band that does not fit above the
// footer goes to a new page. There is always at least one page, so the page
// count is exact before anything is printed. The second pass asks the
// pipelines for values and places the primitives.
class ReportLayout final
{
public:
    // Where a band prints in the first pass: record is the detail record
    // index (the pipeline's own index), or -1; yMm from the paper's top.
    struct Placement
    {
        BandKind kind;
        int record;
        double yMm;
    };
    struct PagePlan
    {
        std::vector<Placement> placements; // header and footer included
    };

    // Told after each page of the second pass with the pages done and the
    // page count; returning false stops the layout with EOutputCancelled.
    using Progress = std::function<bool(int pagesDone, int pageCount)>;

    // pipelines: every pipeline the template's elements may name (not owned;
    // their current indexes are moved while it runs). printTime: the print
    // date and time shown on every page.
    static PreparedReport prepare(const ReportTemplate &tpl, const std::vector<Pipeline *> &pipelines,
                                  const QDateTime &printTime = QDateTime::currentDateTime(),
                                  const Progress &progress = {});

    // The page count the layout will give, from the first pass alone: no
    // value is asked for.
    static int pageCount(const ReportTemplate &tpl, const std::vector<Pipeline *> &pipelines);

    // The first pass alone, for detailRecords records starting at firstRecord.
    static std::vector<PagePlan> paginate(const ReportTemplate &tpl, int firstRecord, int detailRecords);
};

} // namespace report
