// The spreadsheet report of a whole comparison, as the program runs it: a
// generated pair of coordinate files is read, paired and graded into the
// results table, and the report host previews it or exports it.
//   report_memory --points N [--dir FOLDER] [--modes preview,pdf,xlsx,...]
// Each mode runs in a process of its own, so its peak resident memory is its
// own. For each it prints the table's memory (the resident growth of reading
// the files), the output's peak above the resident size it started from and
// the ratio of the two; the preview also prints when its first page showed,
// and how long the resident size took, once the preview closed, to come back
// within 10% of the table's memory of where it was before the preview.
// "rafpreview" previews the archive an earlier "raf" wrote, as the preview
// does its report.
#include "readers/CoordinateFileGenerator.h"

#include "comparison/CoordinateReader.h"
#include "comparison/Grading.h"
#include "comparison/PointPairing.h"
#include "comparison/ResultsTable.h"
#include "platform/FreedMemory.h"
#include "reportengine/engine/OutputDevice.h"
#include "reportengine/widgets/PreviewWindow.h"
#include "reportengine/widgets/PrintSettings.h"
#include "reportengine/widgets/Report.h"
#include "reports/ReportSource.h"
#include "reports/SpreadsheetLayout.h"
#include "reports/TForm5.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Resident and peak resident memory (VmRSS, VmHWM), MB.
double statusMb(const char *key)
{
    double kb = 0;
    if (std::FILE *f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const size_t n = std::strlen(key);
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, key, n) == 0) {
                kb = std::atof(line + n);
                break;
            }
        std::fclose(f);
    }
    return kb / 1024.0;
}
double rssMb() { return statusMb("VmRSS:"); }
double peakMb() { return statusMb("VmHWM:"); }

// Starts the peak over again from the present resident size.
void resetPeak()
{
    if (std::FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

class BenchSource final : public ReportSource
{
public:
    QString fieldText(Field field) const override
    {
        switch (field) {
        case Field::Client: return QStringLiteral("Construtora Exemplo");
        case Field::Work: return QStringLiteral("Ponte do Ribeirão");
        case Field::Stretch: return QStringLiteral("Trecho 1");
        case Field::ReferencePath: return QStringLiteral("ref.coo");
        case Field::SurveyPath: return QStringLiteral("sur.coo");
        default: return QStringLiteral("0.0250");
        }
    }
    const ResultsTable &table() const override { return m_table; }
    const QImage *chartPicture() const override { return nullptr; }

    ResultsTable m_table;
};

struct Files
{
    QString reference, survey, output;
};

// One mode in this process; prints its line.
int runMode(const QString &mode, const Files &files, int argc, char **argv)
{
    QApplication app(argc, argv);
    BenchSource source;
    const double before = rssMb();
    source.m_table.ClearCellsFrom(ResultsTable::ColPoint, 1);
    readReferenceFile(source.m_table, files.reference, 1);
    source.m_table.ClearCellsFrom(ResultsTable::ColX1, 1);
    readSurveyFile(source.m_table, files.survey, 1);
    PointPairing::deleteRowsWithoutSurveyY(source.m_table);
    ComputeDeformation(source.m_table, QStringLiteral("0.0250"), QStringLiteral("0.0250"), QStringLiteral("0.0250"));
    const double tableMb = rssMb() - before;

    TForm5 host(source);
    host.r1()->reportTemplate() = SpreadsheetLayout::build();
    host.FormCreate();
    const int records = host.Detalhes().recordCount();

    // What showing any preview leaves for good (fonts, the window toolkit's
    // caches) is not the report's: a first preview of one page comes before
    // the measure.
    host.Detalhes().setRecordCount(1);
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    host.r1()->print();
    host.FormCreate();

    const double start = rssMb();
    resetPeak();
    const auto t0 = Clock::now();
    double took = 0, firstPage = 0, pages = 0, closedMb = 0, backAfter = -1;
    const bool archived = mode == QLatin1String("rafpreview");
    if (mode == QLatin1String("preview") || archived) {
        // Inside the modal preview: page 1 shows, then the last page and one
        // in the middle, as a user would look, then it closes.
        QTimer::singleShot(0, [&] {
            auto *preview = qobject_cast<report::PreviewWindow *>(QApplication::activeModalWidget());
            if (!preview)
                std::exit(2);
            (void)preview->currentPageImage();
            firstPage = seconds(t0);
            pages = preview->pageCount();
            preview->setPageIndex(preview->pageCount() - 1);
            preview->setPageIndex(preview->pageCount() / 2);
            preview->close();
        });
        if (archived) {
            try {
                host.r1()->previewArchive(files.output + QStringLiteral(".raf"));
            } catch (const Exception &e) {
                std::printf("%-8s stopped: %s\n", qPrintable(mode), e.what());
            }
        } else {
            host.r1()->setDeviceType(report::DeviceType::Screen);
            host.r1()->print();
        }
        took = seconds(t0);
        closedMb = rssMb();
        const auto closed = Clock::now();
        while (seconds(closed) < 2.0) {
            if (rssMb() - start <= 0.1 * tableMb) {
                backAfter = seconds(closed);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    } else {
        report::PrintSettings settings;
        const QString ext = mode;
        settings.device = mode == QLatin1String("pdf")    ? report::OutputDevice::Pdf
                          : mode == QLatin1String("xlsx") ? report::OutputDevice::Xlsx
                          : mode == QLatin1String("html") ? report::OutputDevice::Html
                          : mode == QLatin1String("rtf")  ? report::OutputDevice::Rtf
                          : mode == QLatin1String("raf")  ? report::OutputDevice::Archive
                                                          : report::OutputDevice::Png;
        settings.fileName = files.output + QLatin1Char('.') + ext;
        try {
            const report::PreparedReport prepared = host.r1()->prepare();
            pages = prepared.pageCount();
            report::Report::output(prepared, settings);
        } catch (const Exception &e) {
            std::printf("%-8s stopped: %s\n", qPrintable(mode), e.what());
        }
        // As printing from the window does once its prepared report is gone.
        FreedMemory::giveBack();
        took = seconds(t0);
        closedMb = rssMb();
    }
    const double peakAbove = peakMb() - start;
    std::printf("%-8s records %8d pages %6.0f  %7.2f s  table %6.1f MB  peak above start %7.1f MB (%.2f of the "
                "table)  after %6.1f MB",
                qPrintable(mode), records, pages, took, tableMb, peakAbove, peakAbove / tableMb, closedMb - start);
    if (mode == QLatin1String("preview") || archived)
        std::printf("  first page %.3f s  back within 10%% %s", firstPage,
                    backAfter < 0 ? "not within 2 s"
                                  : qPrintable(QStringLiteral("after %1 s").arg(backAfter, 0, 'f', 2)));
    std::printf("\n");
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    int points = 100000;
    QString dir = QDir::tempPath(), modes = QStringLiteral("preview,pdf,xlsx");
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--points"))
            points = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--dir"))
            dir = QString::fromLocal8Bit(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--modes"))
            modes = QString::fromLocal8Bit(argv[i + 1]);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Files files;
    files.reference = QDir(dir).filePath(QStringLiteral("report-ref-%1.coo").arg(points));
    files.survey = QDir(dir).filePath(QStringLiteral("report-sur-%1.coo").arg(points));
    files.output = QDir(dir).filePath(QStringLiteral("report-out-%1").arg(points));
    // The files are made in a process of their own: a mode's process is
    // forked from this one and would start with the generator's heap.
    if (!QFileInfo::exists(files.reference) || !QFileInfo::exists(files.survey)) {
        const pid_t pid = fork();
        if (pid == 0) {
            CoordinateFileGenerator gen;
            gen.points = points;
            if (!gen.write(files.reference.toStdString(), files.survey.toStdString())) {
                std::perror("writing the coordinate files");
                _exit(1);
            }
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return 1;
    }
    for (const QString &mode : modes.split(QLatin1Char(','))) {
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0)
            _exit(runMode(mode, files, argc, argv));
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::printf("%-8s failed (status %d)\n", qPrintable(mode), status);
    }
    return 0;
}
