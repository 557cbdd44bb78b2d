// Times the two coordinate readers and grading on one pair of files, through
// the very functions the main window's handlers call:
//   readers_timing --reference FILE --survey FILE
//                  [--reference-layout 1|2|3] [--survey-layout 1|2|3]
//                  [--tolerance T] [--grid] [--floor [--runs N]]
//                  [--memory plain|huge|prefault|huge+prefault] [--awk SCRIPT]
// Prints the wall time of each phase and the peak resident memory. --grid
// attaches the results grid as the main window does and times its refresh.
// --floor runs the program's comparison and the minimal join (MinimalJoin.h)
// on the same ".coo" files N times each, interleaved, each run in a process
// of its own so that every run starts cold and has its own peak memory, and
// prints the medians and their ratio; with --awk SCRIPT (join.awk) it also
// times awk doing the same join in each run. --memory backs the table's
// mappings otherwise than the program does, to compare (TableMemory.h).
#include "MinimalJoin.h"

#include "comparison/CoordinateReader.h"
#include "comparison/Grading.h"
#include "comparison/PointPairing.h"
#include "comparison/ResultsTable.h"
#include "comparison/TableMemory.h"
#include "controls/StringAlignGrid.h"
#include "platform/Conversions.h"
#include "platform/Exceptions.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives MB. It is the process's highest
// resident size so far, not its current one.
double peakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// The second field of /proc/self/statm is the number of resident pages, which is multiplied by the
// page size. If the file cannot be read, the result is 0.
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
    // Stays 0 when the file or its AnonHugePages line is absent.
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

// Times named phases and sums their durations. The total grows even when quiet; only the printing
// is skipped. When m_table is set, each report also shows the table's reserved and used memory.
class Phases
{
public:
    explicit Phases(bool quiet = false) : m_quiet(quiet) {}
    template<class F>
    void run(const char *name, F &&f)
    {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        m_total += s;
        if (m_quiet)
            return;
        std::printf("%-22s %9.3f s   rss %7.1f MB\n", name, s, currentRssMb());
        if (m_table) {
            const auto u = m_table->memoryUse();
            std::printf("    table: %.1f MB reserved, %.1f MB in use\n", u.reserved / 1048576.0, u.inUse / 1048576.0);
        }
        std::fflush(stdout);
    }
    double total() const { return m_total; }
    const ResultsTable *m_table = nullptr;

private:
    bool m_quiet;
    double m_total = 0;
};

struct Options
{
    // The 0.0250 default is passed as the tolerance for all three axes in grading.
    QString reference, survey, tolerance = QStringLiteral("0.0250");
    int referenceLayout = 1, surveyLayout = 1;
    bool grid = false;
    QString awkScript;
};

// The comparison as the main window's handlers run it, phase by phase; the
// table is torn down inside the timing, as the floor's data is.
double runProgram(const Options &o, bool quiet)
{
    ResultsTable table;
    std::unique_ptr<StringAlignGrid> view;
    if (o.grid) {
        // The grid views the table directly. view is declared after table, so it is destroyed
        // first, and teardown also resets it before replacing the table.
        view = std::make_unique<StringAlignGrid>();
        view->setTable(&table);
        view->resize(1200, 700);
        view->show();
    }
    // processEvents lets pending layout and paint events run, and grab renders the widget, so the
    // refresh cost is actually paid even offscreen.
    auto showInGrid = [&] {
        QCoreApplication::processEvents();
        if (view)
            (void)view->grab();
    };
    if (!quiet)
        std::printf("start                                  rss %7.1f MB\n", currentRssMb());

    Phases phases(quiet);
    phases.m_table = &table;
    int rows = 0;
    try {
        phases.run("reference read", [&] {
            // The table is cleared from row 1 before the read, just as the survey columns are
            // cleared before the survey read.
            table.ClearCellsFrom(ResultsTable::ColPoint, 1);
            readReferenceFile(table, o.reference, o.referenceLayout);
        });
        if (o.grid)
            phases.run("grid refresh", showInGrid);
        phases.run("survey read + pairing", [&] {
            table.ClearCellsFrom(ResultsTable::ColX1, 1);
            readSurveyFile(table, o.survey, o.surveyLayout);
        });
        phases.run("delete unpaired rows", [&] { PointPairing::deleteRowsWithoutSurveyY(table); });
        phases.run("grading", [&] { ComputeDeformation(table, o.tolerance, o.tolerance, o.tolerance); });
        if (o.grid)
            phases.run("grid refresh", showInGrid);
    } catch (const Exception &e) {
        std::printf("stopped by %s: %s\n", qPrintable(e.className()), e.what());
    }
    // One is subtracted because data rows start at 1, as every clear and read here starts at row
    // 1.
    rows = table.rowCount() - 1;
    // Huge-page use is measured before the teardown, which releases those pages.
    const double hugeMb = hugePagesMb();
    phases.run("teardown", [&] {
        view.reset();
        // Assigning an empty table frees its memory inside the timed teardown, so the program pays
        // for releasing its data, as the minimal join does when it returns.
        table = ResultsTable();
    });
    if (!quiet) {
        std::printf("total                  %9.3f s\n", phases.total());
        std::printf("data rows              %9d\n", rows);
        std::printf("peak rss               %9.1f MB (%.0f MB in huge pages before the teardown)\n", peakRssMb(),
                    hugeMb);
    }
    return phases.total();
}

// The time covers mapping, the join and text building. On failure the child exits, and the parent
// then records -1 seconds.
double runFloor(const Options &o)
{
    const auto t0 = std::chrono::steady_clock::now();
    MinimalJoinResult r;
    if (!minimalJoin(o.reference.toStdString(), o.survey.toStdString(), rtl::strToFloat(o.tolerance), r)) {
        std::perror("minimal join");
        std::exit(1);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct ChildRun
{
    double seconds = 0;
    double peakMb = 0;
};

// Runs f in a child process of its own: a cold start and a peak resident
// memory that belongs to that run alone.
template<class F>
ChildRun inChild(F &&f)
{
    // The child's seconds come back through a pipe. stdout is flushed before fork so buffered text
    // is not printed twice, and the child flushes its own output before ending with _exit.
    int fds[2];
    if (::pipe(fds) != 0)
        std::exit(1);
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const double s = f();
        (void)!::write(fds[1], &s, sizeof s);
        std::fflush(stdout);
        ::_exit(0);
    }
    ::close(fds[1]);
    ChildRun run;
    // A short read, as when the child exited early, marks the run with -1 seconds.
    if (::read(fds[0], &run.seconds, sizeof run.seconds) != sizeof run.seconds)
        run.seconds = -1;
    ::close(fds[0]);
    int status = 0;
    rusage u{};
    ::wait4(pid, &status, 0, &u);
    run.peakMb = double(u.ru_maxrss) / 1024.0;
    return run;
}

// Sorts a copy of the values, and an even count averages the middle two: {3, 1, 4, 2} gives 2.5.
// Callers never pass an empty vector, since runs is at least 1.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double runAwk(const Options &o)
{
    // Paths are wrapped in single quotes for the shell. awk's output is discarded, and the timing
    // includes starting the shell.
    auto quoted = [](const QString &p) { return QLatin1Char('\'') + p + QLatin1Char('\''); };
    const QString command = QStringLiteral("awk -v tol=%1 -f %2 %3 %4 > /dev/null")
                                .arg(o.tolerance, quoted(o.awkScript), quoted(o.reference), quoted(o.survey));
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(command.toLocal8Bit().constData()) != 0) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(command));
        std::exit(1);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

int compareWithFloor(const Options &o, int runs, int argc, char **argv)
{
    std::vector<double> program, floor, programRss, floorRss, awk;
    // Each run times awk, then the minimal join, then the program, so slow drift in the machine
    // falls on all of them alike.
    for (int i = 0; i < runs; ++i) {
        if (!o.awkScript.isEmpty()) {
            awk.push_back(runAwk(o));
            std::printf("run %d: awk %.3f s\n", i + 1, awk.back());
        }
        const ChildRun f = inChild([&] { return runFloor(o); });
        const ChildRun p = inChild([&] {
            // The program's child builds its own QCoreApplication and sets the decimal separator
            // itself; in this mode the parent creates no application before forking.
            QCoreApplication app(argc, argv);
            rtl::setDecimalSeparator('.');
            return runProgram(o, true);
        });
        std::printf("run %d: program %.3f s (%.0f MB), minimal join %.3f s (%.0f MB)\n", i + 1, p.seconds, p.peakMb,
                    f.seconds, f.peakMb);
        std::fflush(stdout);
        program.push_back(p.seconds);
        floor.push_back(f.seconds);
        programRss.push_back(p.peakMb);
        floorRss.push_back(f.peakMb);
    }
    std::printf("median: program %.3f s, peak rss %.0f MB; minimal join %.3f s, peak rss %.0f MB\n", median(program),
                median(programRss), median(floor), median(floorRss));
    // The ratio uses the medians, and the table memory strategy in effect is printed alongside it.
    std::printf("ratio program / minimal join: %.2f (table memory: %s%s)\n", median(program) / median(floor),
                tablememory::strategy().hugePages ? "huge pages" : "plain pages",
                tablememory::strategy().prefault ? ", prefaulted" : "");
    if (!awk.empty())
        std::printf("median: awk %.3f s; ratio awk / program: %.1f\n", median(awk), median(awk) / median(program));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    Options o;
    bool floor = false;
    int runs = 5;
    // Options that take a value consume the next argument. Such an option given last, without its
    // value, falls through to the unknown-option error.
    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i];
        const bool hasValue = i + 1 < argc;
        if (opt == "--grid")
            o.grid = true;
        else if (opt == "--floor")
            floor = true;
        else if (opt == "--memory" && hasValue) {
            const std::string m = argv[++i];
            // These are substring tests: "huge+prefault" sets both flags, while "plain" or any
            // other word sets neither.
            tablememory::setStrategy({m.find("huge") != std::string::npos, m.find("prefault") != std::string::npos});
        } else if (opt == "--awk" && hasValue)
            o.awkScript = QString::fromLocal8Bit(argv[++i]);
        else if (opt == "--runs" && hasValue)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (opt == "--reference" && hasValue)
            o.reference = QString::fromLocal8Bit(argv[++i]);
        else if (opt == "--survey" && hasValue)
            o.survey = QString::fromLocal8Bit(argv[++i]);
        else if (opt == "--reference-layout" && hasValue)
            o.referenceLayout = std::atoi(argv[++i]);
        else if (opt == "--survey-layout" && hasValue)
            o.surveyLayout = std::atoi(argv[++i]);
        else if (opt == "--tolerance" && hasValue)
            o.tolerance = QString::fromLocal8Bit(argv[++i]);
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (o.reference.isEmpty() || o.survey.isEmpty()) {
        std::fprintf(stderr,
                     "usage: %s --reference FILE --survey FILE [--reference-layout N] [--survey-layout N] "
                     "[--tolerance T] [--grid] [--floor [--runs N] [--awk SCRIPT]] [--memory "
                     "plain|huge|prefault|huge+prefault]\n",
                     argv[0]);
        return 2;
    }
    if (floor) {
        // minimalJoin parses only the ".coo" columns and has no grid, so any other setup would not
        // be a like-for-like comparison.
        if (o.referenceLayout != 1 || o.surveyLayout != 1 || o.grid) {
            std::fprintf(stderr, "--floor compares \".coo\" files only, without the grid\n");
            return 2;
        }
        return compareWithFloor(o, runs, argc, argv);
    }
    // An existing QT_QPA_PLATFORM is kept; otherwise offscreen is set before the application
    // object is created.
    if (o.grid)
        qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // A widget application is created only when the grid is shown; reading and grading need only
    // the core one.
    std::unique_ptr<QCoreApplication> app(o.grid ? new QApplication(argc, argv) : new QCoreApplication(argc, argv));
    // Uses the same separator setup as the floor's program child, done before any number is read.
    rtl::setDecimalSeparator('.');
    runProgram(o, false);
    return 0;
}
