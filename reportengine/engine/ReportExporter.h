#pragma once

#include "platform/Exceptions.h"
#include "reportengine/engine/OutputDevice.h"

#include <QString>
#include <functional>
#include <memory>

// An output that its progress callback stopped. It carries no message: the
// user asked for it. The file was not written (an existing one is unchanged).
TARVELO_EXCEPTION(EOutputCancelled, Exception)

namespace report {

class PreparedReport;

// A file device: writes every page of a prepared report to a file. Each
// format implements this one interface.
class ReportExporter
{
public:
    // Told after each page with the pages done and the page count; returning
    // false stops the output.
    using Progress = std::function<bool(int pagesDone, int pageCount)>;

    virtual ~ReportExporter() = default;
    // Raises EInOutError when the file cannot be written and EOutputCancelled
    // when the progress callback stops it; either way no partial file stays.
    virtual void write(const PreparedReport &report, const QString &fileName) = 0;

    void setProgress(Progress progress) { m_progress = std::move(progress); }

    // The exporter of a file device; nullptr for the printer.
    static std::unique_ptr<ReportExporter> create(OutputDevice device);

    // Tells progress (when set) of a page done; raises EOutputCancelled when
    // it says stop.
    static void pageDone(const Progress &progress, int pagesDone, int pageCount)
    {
        if (progress && !progress(pagesDone, pageCount))
            throw EOutputCancelled(QString());
    }

protected:
    const Progress &progress() const { return m_progress; }

private:
    Progress m_progress;
};

} // namespace report
