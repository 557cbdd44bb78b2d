// Times the two coordinate readers and grading on one pair of files, through
// the very functions the main window's handlers call:
//   readers_timing --reference FILE --survey FILE
//                  [--reference-layout 1|2|3] [--survey-layout 1|2|3]
//                  [--tolerance T] [--grid]
// Prints the wall time of each phase and the peak resident memory. --grid
// attaches the results grid as the main window does and times its refresh.
#include "comparison/CoordinateReader.h"
#include "comparison/Grading.h"
#include "comparison/PointPairing.h"
#include "comparison/ResultsTable.h"
#include "platform/Conversions.h"
#include "platform/Exceptions.h"
#include "controls/StringAlignGrid.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

double peakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

double currentRssMb()
{
    long pages = 0, resident = 0;
    if (std::FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Resident memory held in huge pages, when the system grants them.
double hugePagesMb()
{
    double kb = 0;
    if (std::FILE *f = std::fopen("/proc/self/smaps_rollup", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "AnonHugePages: %lf kB", &kb) == 1)
                break;
        std::fclose(f);
    }
    return kb / 1024.0;
}

class Phases
{
public:
    template<class F>
    void run(const char *name, F &&f)
    {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        m_total += s;
        std::printf("%-22s %9.3f s   rss %7.1f MB\n", name, s, currentRssMb());
        std::fflush(stdout);
    }
    double total() const { return m_total; }

private:
    double m_total = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QString reference, survey, tolerance = QStringLiteral("0.0250");
    int referenceLayout = 1, surveyLayout = 1;
    bool grid = false;
    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i];
        const bool hasValue = i + 1 < argc;
        if (opt == "--grid")
            grid = true;
        else if (opt == "--reference" && hasValue)
            reference = QString::fromLocal8Bit(argv[++i]);
        else if (opt == "--survey" && hasValue)
            survey = QString::fromLocal8Bit(argv[++i]);
        else if (opt == "--reference-layout" && hasValue)
            referenceLayout = std::atoi(argv[++i]);
        else if (opt == "--survey-layout" && hasValue)
            surveyLayout = std::atoi(argv[++i]);
        else if (opt == "--tolerance" && hasValue)
            tolerance = QString::fromLocal8Bit(argv[++i]);
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (reference.isEmpty() || survey.isEmpty()) {
        std::fprintf(stderr,
                     "usage: %s --reference FILE --survey FILE [--reference-layout N] [--survey-layout N] "
                     "[--tolerance T] [--grid]\n",
                     argv[0]);
        return 2;
    }
    if (grid)
        qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    std::unique_ptr<QCoreApplication> app(grid ? new QApplication(argc, argv) : new QCoreApplication(argc, argv));
    rtl::setDecimalSeparator('.');

    ResultsTable table;
    std::unique_ptr<StringAlignGrid> view;
    if (grid) {
        view = std::make_unique<StringAlignGrid>();
        view->setTable(&table);
        view->resize(1200, 700);
        view->show();
    }
    auto showInGrid = [&] {
        QCoreApplication::processEvents();
        if (view)
            (void)view->grab();
    };
    std::printf("start                                  rss %7.1f MB\n", currentRssMb());

    Phases phases;
    try {
        phases.run("reference read", [&] {
            table.ClearCellsFrom(ResultsTable::ColPoint, 1);
            readReferenceFile(table, reference, referenceLayout);
        });
        if (grid)
            phases.run("grid refresh", showInGrid);
        phases.run("survey read + pairing", [&] {
            table.ClearCellsFrom(ResultsTable::ColX1, 1);
            readSurveyFile(table, survey, surveyLayout);
        });
        phases.run("delete unpaired rows", [&] { PointPairing::deleteRowsWithoutSurveyY(table); });
        phases.run("grading", [&] { ComputeDeformation(table, tolerance, tolerance, tolerance); });
        if (grid)
            phases.run("grid refresh", showInGrid);
    } catch (const Exception &e) {
        std::printf("stopped by %s: %s\n", qPrintable(e.className()), e.what());
    }
    std::printf("total                  %9.3f s\n", phases.total());
    std::printf("data rows              %9d\n", table.rowCount() - 1);
    std::printf("peak rss               %9.1f MB (%.0f MB in huge pages at the end)\n", peakRssMb(), hugePagesMb());
    return 0;
}
