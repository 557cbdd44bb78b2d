// Memory running out in the middle of the window's steps. Each step after
// start-up is run again and again, the k-th allocation counted from its
// start refused (operator new, and the blocks and mappings of the table's
// own memory), for every k until the step no longer reaches k. Each refusal
// runs in a process of its own, forked from the state before the step. The
// table is then read whole, every cell and font of every stored row: each
// table operation either completed or left the table as it was. The table
// is then cleared as "Novo" does and read again, which is where texts
// counted wrong show.
#include "comparison/CoordinateLayout.h"
#include "comparison/CoordinateReader.h"
#include "comparison/DeformationFileReader.h"
#include "comparison/DeformationFileWriter.h"
#include "comparison/Grading.h"
#include "comparison/PointPairing.h"
#include "comparison/ResultsTable.h"
#include "comparison/TableMemory.h"
#include "platform/TextFile.h"

#include "common/CoreTestSupport.h"

#include <QTest>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Allocations counted while g_counting is set; the g_refuse-th of them fails.
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
std::atomic<long> g_refuse{0};

bool refuseThisOne()
{
    if (!g_counting.load(std::memory_order_relaxed))
        return false;
    return g_allocations.fetch_add(1, std::memory_order_relaxed) + 1 == g_refuse.load(std::memory_order_relaxed);
}

void *allocate(std::size_t bytes)
{
    if (refuseThisOne())
        throw std::bad_alloc();
    if (void *p = std::malloc(bytes ? bytes : 1))
        return p;
    throw std::bad_alloc();
}

void probeTableMemory()
{
    if (refuseThisOne())
        throw std::bad_alloc();
}

// Counts from zero and refuses the k-th allocation until stopped.
class RefusedAllocation final
{
public:
    explicit RefusedAllocation(long k)
    {
        g_refuse = k;
        g_allocations = 0;
        tablememory::setAllocationProbe(probeTableMemory);
        g_counting = true;
    }
    ~RefusedAllocation() { stop(); }
    void stop()
    {
        g_counting = false;
        tablememory::setAllocationProbe(nullptr);
    }
    // Whether the k-th allocation was asked for.
    bool reached() const { return g_allocations.load() >= g_refuse.load(); }
};

} // namespace

void *operator new(std::size_t bytes) { return allocate(bytes); }
void *operator new[](std::size_t bytes) { return allocate(bytes); }
void *operator new(std::size_t bytes, const std::nothrow_t &) noexcept
{
    try {
        return allocate(bytes);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}
void *operator new[](std::size_t bytes, const std::nothrow_t &) noexcept
{
    try {
        return allocate(bytes);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }

namespace {

// A row as read: every cell's length and bytes, then every cell's own font.
std::string readRow(const ResultsTable &t, int row)
{
    std::string s;
    for (int c = 0; c < ResultsTable::ColCount; ++c) {
        const std::string_view v = t.cell(c, row);
        s += char(v.size());
        s += v;
    }
    for (int c = 0; c < ResultsTable::ColCount; ++c) {
        const ResultsTable::CellFont f = t.FontCell(c, row);
        const quint32 font = f.own ? f.color : 0;
        s.append(reinterpret_cast<const char *>(&font), sizeof font);
        s += char(f.own);
    }
    return s;
}

struct TableState
{
    int rowCount = 0;
    std::vector<std::string> rows; // every stored row
    const std::string &row(size_t r) const
    {
        static const std::string empty = readRow(ResultsTable(), 1000);
        return r < rows.size() ? rows[r] : empty;
    }
};

TableState readTable(const ResultsTable &t)
{
    TableState s;
    s.rowCount = t.rowCount();
    for (int r = 0; r < t.storedRows(); ++r)
        s.rows.push_back(readRow(t, r));
    return s;
}

// A coordinates (".coo") point line, every field as wide as the layout takes it.
QByteArray cooLine(const QByteArray &name, double y, double x, double z, const QByteArray &description)
{
    QByteArray line(68, ' ');
    line.replace(0, name.size(), name);
    line.replace(16, 13, QByteArray::number(y, 'f', 5).rightJustified(13));
    line.replace(29, 12, QByteArray::number(x, 'f', 4).rightJustified(12));
    line.replace(41, 12, QByteArray::number(z, 'f', 6).rightJustified(12));
    line.replace(53, description.size(), description);
    return line;
}

QByteArray pointName(int i) { return "MARCO-" + QByteArray::number(i).rightJustified(9, '0'); }

// A reference of n points; a survey of `kept` of every `period` of them
// (from the offset-th), moved by a few millimetres, in reverse order, with
// some names that the reference does not have.
QByteArray referenceFile(int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += cooLine(pointName(i), 7400000 + i * 0.37, 350000 + i * 0.21, 800 + (i % 97) * 0.013,
                       "PINO ACO " + QByteArray::number(i % 1000))
               + "\r\n";
    return out;
}

QByteArray surveyFile(int n, int period, int kept, int offset, double shift)
{
    QByteArray out;
    for (int i = n - 1; i >= 0; --i) {
        if ((i + offset) % period >= kept)
            continue;
        out += cooLine(pointName(i), 7400000 + i * 0.37 + shift * (i % 3), 350000 + i * 0.21 - shift,
                       800 + (i % 97) * 0.013 + shift * (i % 5), "NOVO " + QByteArray::number(i % 500))
               + "\r\n";
        if (i % 1000 == 0)
            out += cooLine("EXTRA" + QByteArray::number(i), 1, 2, 3, "FORA") + "\r\n";
    }
    return out;
}

// One table operation of a step. A whole-table operation leaves the table
// as it was or as it left it; a row-by-row one (a read, grading) does so
// row by row, as reading line by line would have stopped.
struct Operation
{
    bool wholeTable;
    std::function<void(ResultsTable &)> run;
};

struct Step
{
    const char *name;
    std::vector<Operation> operations;
};

enum ChildExit { PointPassed = 0, PointFailed = 1, StepNotReached = 3 };

// What the user does in the window, as the window does it, through the core.
class WindowSteps
{
public:
    WindowSteps(const TempSuiteFolder &folder, int points)
    {
        // The first survey has half the points, so that the deletion
        // leaves a table mostly made of freed texts, whose live ones still
        // fill more than one chunk of the table's memory.
        m_reference = folder.write(QStringLiteral("ref.coo"), referenceFile(points));
        m_survey = folder.write(QStringLiteral("sur.coo"), surveyFile(points, 2, 1, 0, 0.004));
        m_secondSurvey = folder.write(QStringLiteral("sur2.coo"), surveyFile(points, 40, 37, 3, 0.011));
        m_saved = folder.file(QStringLiteral("work.dff"));
    }

    void startUp(ResultsTable &t) const
    {
        t.setCellText(0, 0, QStringLiteral("Ponto"));
        t.setCellText(4, 0, QStringLiteral("Descrição"));
        t.setCellText(8, 0, QStringLiteral("Descrição"));
    }

    std::vector<Step> steps() const
    {
        const Operation clearAll{true, [](ResultsTable &t) { t.ClearCellsFrom(ResultsTable::ColPoint, 1); }};
        const Operation clearSurvey{true, [](ResultsTable &t) { t.ClearCellsFrom(ResultsTable::ColX1, 1); }};
        const Operation deletion{true, [](ResultsTable &t) { PointPairing::deleteRowsWithoutSurveyY(t); }};
        const Operation grading{false, [](ResultsTable &t) {
                                    ComputeDeformation(t, QStringLiteral("0.0050"), QStringLiteral("0.0050"),
                                                       QStringLiteral("0.0100"));
                                }};
        return {
            {"reference read", {clearAll, {false, [this](ResultsTable &t) { readReferenceFile(t, m_reference, 1); }}}},
            {"survey read and pairing on threads",
             {clearSurvey, {false, [this](ResultsTable &t) { pairOnThreads(t, m_survey); }}}},
            {"deletion of the rows without a survey Y", {deletion}},
            {"grading", {grading}},
            {"deformation file written", {{true, [this](ResultsTable &t) { save(t); }}}},
            {"second survey",
             {clearSurvey,
              {false, [this](ResultsTable &t) { readSurveyFile(t, m_secondSurvey, 1); }},
              deletion,
              grading}},
            {"deformation file read back", {{false, [this](ResultsTable &t) { open(t, 1); }}}},
            {"Novo", {clearAll}},
            {"deformation file read on threads into the new table", {{false, [this](ResultsTable &t) { open(t, 2); }}}},
        };
    }

private:
    static void pairOnThreads(ResultsTable &t, const QString &path)
    {
        CoordinateReader file(path, CoordinateLayout::survey(1));
        file.skipHeaderLines();
        PointPairing pairing(t, 3);
        pairing.readSurvey(file);
    }
    void save(const ResultsTable &t) const
    {
        DeformationFileWriter::write(m_saved,
                                     {m_reference, m_survey, QStringLiteral("0.0050"), QStringLiteral("0.0050"),
                                      QStringLiteral("0.0100"), QStringLiteral("Cliente"), QStringLiteral("Obra"),
                                      QStringLiteral("Trecho")},
                                     t);
    }
    void open(ResultsTable &t, int workers) const
    {
        DeformationFileReader file(m_saved);
        DeformationFileHeader header;
        file.readHeader(header);
        file.setWorkers(workers);
        file.readPoints(t);
        file.close();
    }

    QString m_reference, m_survey, m_secondSurvey, m_saved;
};

// The table read whole and held to what the step may leave: the states
// before and after each of its operations, all of those before the one that
// raised complete. Empty when it holds; else what differs.
std::string checkTable(const ResultsTable &t, const std::vector<TableState> &states, const std::vector<Operation> &ops,
                       size_t raised)
{
    const TableState now = readTable(t);
    const ResultsTable::MemoryUse use = t.memoryUse();
    if (use.inUse > use.reserved)
        return "the table counts more bytes in use than it took from the system";
    if (now.rowCount < 2 || now.rowCount > int(now.rows.size()))
        return "RowCount " + std::to_string(now.rowCount) + " with " + std::to_string(now.rows.size()) + " rows stored";
    const TableState &before = states[std::min(raised, ops.size())];
    const TableState &after = states[std::min(raised + 1, ops.size())];
    const bool whole = raised >= ops.size() || ops[raised].wholeTable;
    const size_t stored = std::max({now.rows.size(), before.rows.size(), after.rows.size()});
    for (const TableState *s : {&before, &after}) {
        if (!whole)
            break;
        bool same = s->rowCount == now.rowCount;
        for (size_t r = 0; same && r < stored; ++r)
            same = now.row(r) == s->row(r);
        if (same)
            return {};
    }
    if (whole)
        return raised >= ops.size() ? "the step went through but the table is not as it leaves it"
                                    : "a whole-table operation left a table neither as before nor as after it";
    for (size_t r = 0; r < stored; ++r)
        if (now.row(r) != before.row(r) && now.row(r) != after.row(r))
            return "row " + std::to_string(r) + " is neither as before nor as after the operation";
    return {};
}

// In the forked process: runs the step with the k-th allocation refused,
// checks the table, then clears it as the window's "Novo" does.
int runFailurePoint(ResultsTable &table, const std::vector<Step> &steps, size_t step,
                    const std::vector<TableState> &states, long k)
{
    const std::vector<Operation> &ops = steps[step].operations;
    size_t raised = ops.size();
    RefusedAllocation refusal(k);
    for (size_t i = 0; i < ops.size(); ++i) {
        try {
            ops[i].run(table);
        } catch (...) {
            raised = i;
            break;
        }
    }
    refusal.stop();
    const std::string fault = checkTable(table, states, ops, raised);
    if (!fault.empty()) {
        std::fprintf(stderr, "%s, allocation %ld: %s\n", steps[step].name, k, fault.c_str());
        return PointFailed;
    }
    // Then "Novo": every text but the header row's is freed, and a table
    // that counted its bytes wrong gives back memory that the header row
    // still uses, or none at all.
    table.ClearCellsFrom(ResultsTable::ColPoint, 1);
    readTable(table);
    const ResultsTable::MemoryUse use = table.memoryUse();
    if (use.inUse > use.reserved || use.reserved > (std::size_t(8) << 20)) {
        std::fprintf(stderr, "%s, allocation %ld: after Novo the table holds %zu bytes of %zu taken\n",
                     steps[step].name, k, use.inUse, use.reserved);
        return PointFailed;
    }
    return refusal.reached() ? PointPassed : StepNotReached;
}

// The forked process never returns into the test.
[[noreturn]] void inChild(ResultsTable &table, const std::vector<Step> &steps, size_t step,
                          const std::vector<TableState> &states, long k)
{
    // A crash is the parent's to report, without the test library's stack
    // trace; and a process forked from a test cannot report a hang itself.
    for (const int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        std::signal(sig, SIG_DFL);
    ::alarm(300);
    int code = PointFailed;
    try {
        code = runFailurePoint(table, steps, step, states, k);
    } catch (...) {
        std::fprintf(stderr, "%s, allocation %ld: raised out of the check\n", steps[step].name, k);
    }
    ::_exit(code);
}

int countOpenDescriptors()
{
    int n = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

} // namespace

class TestOutOfMemory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyFailurePointOfTheWindowSteps();
    void readerGivesItsFileBackWhenItsBufferCannotBeHad();
};

void TestOutOfMemory::everyFailurePointOfTheWindowSteps()
{
    TempSuiteFolder folder;
    // Enough points that the reference is read on threads, and that the
    // texts left after the deletion fill more than one chunk.
    const WindowSteps window(folder, 36000);
    const std::vector<Step> steps = window.steps();
    ResultsTable table;
    window.startUp(table);

    QStringList faults;
    long failurePoints = 0;
    for (size_t step = 0; step < steps.size(); ++step) {
        const std::vector<Operation> &ops = steps[step].operations;
        // The states the step passes through, on a copy of the table.
        std::vector<TableState> states{readTable(table)};
        {
            ResultsTable copy(table);
            for (const Operation &op : ops) {
                op.run(copy);
                states.push_back(readTable(copy));
            }
        }
        for (long k = 1;; ++k) {
            QVERIFY2(k < 100000, steps[step].name);
            std::fflush(stdout);
            std::fflush(stderr);
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0)
                inChild(table, steps, step, states, k);
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            if (WIFEXITED(status) && WEXITSTATUS(status) == StepNotReached)
                break;
            ++failurePoints;
            if (WIFSIGNALED(status))
                faults << QStringLiteral("%1, allocation %2: signal %3")
                              .arg(QLatin1String(steps[step].name))
                              .arg(k)
                              .arg(WTERMSIG(status));
            else if (WEXITSTATUS(status) != PointPassed)
                faults << QStringLiteral("%1, allocation %2: exit %3")
                              .arg(QLatin1String(steps[step].name))
                              .arg(k)
                              .arg(WEXITSTATUS(status));
        }
        for (const Operation &op : ops)
            op.run(table);
        const std::string fault = checkTable(table, states, ops, ops.size());
        QVERIFY2(fault.empty(), fault.c_str());
        qInfo("%s: %ld failure points so far", steps[step].name, failurePoints);
    }
    qInfo("%ld failure points", failurePoints);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// The reader opens its file, then takes its buffer: a refused buffer must
// not keep the file open.
void TestOutOfMemory::readerGivesItsFileBackWhenItsBufferCannotBeHad()
{
    TempSuiteFolder folder;
    const QString path = folder.write(QStringLiteral("ref.coo"), referenceFile(3));
    const int open = countOpenDescriptors();
    for (long k = 1;; ++k) {
        QVERIFY(k < 1000);
        RefusedAllocation refusal(k);
        try {
            TextFileReader reader(path);
            refusal.stop();
            QCOMPARE(countOpenDescriptors(), open + 1);
            QVERIFY(!refusal.reached());
            break;
        } catch (const std::bad_alloc &) {
            refusal.stop();
        }
        QCOMPARE(countOpenDescriptors(), open);
    }
}

QTEST_GUILESS_MAIN(TestOutOfMemory)
#include "tst_outofmemory.moc"
