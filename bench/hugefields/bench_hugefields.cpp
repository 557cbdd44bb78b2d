// "Abrir" of a deformation file whose eight header lines are huge (10 MB
// each by default) against the same file with ordinary header lines, through
// a freshly shown main window (offscreen); the ratio of the two is the cost
// of the huge lines.
//
//   build/bench/hugefields/bench_hugefields [--benchmark_filter=...]
//   (HUGE_FIELD_MB sets the line size in MB)

#include "app/TForm1.h"
#include "common/TestSupport.h"
#include "controls/TAlignEdit.h"
#include "ui_TForm1.h"

#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

std::unique_ptr<TempSuiteFolder> g_folder;

QString makeFile(const QString &name, qsizetype headerBytes)
{
    QByteArray bytes = "Deforma\xe7\xe3o V1\r\n";
    for (int i = 0; i < 8; ++i)
        bytes += (headerBytes > 16 ? QByteArray(headerBytes, char('a' + i)) : QByteArray("0.0250")) + "\r\n";
    for (int r = 1; r <= 100; ++r)
        bytes += QByteArray("P-" + QByteArray::number(r)).leftJustified(225, ' ') + "\r\n";
    return g_folder->write(name, bytes);
}

void abrir(benchmark::State &state, const QString &path, qsizetype headerBytes)
{
    ScriptedDialogs dialogs;
    ErrorRecorder errors;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<TForm1>();
        w->resize(1200, 700);
        w->show();
        QApplication::processEvents();
        dialogs.fileAnswers.push_back({true, path});
        state.ResumeTiming();

        w->Abrir2Click();
        // The window painted once with the new texts, as the user sees it.
        w->repaint();
        QApplication::processEvents();

        state.PauseTiming();
        if (!errors.entries.isEmpty() || w->Edit7()->text().size() != (headerBytes > 16 ? headerBytes : 6))
            state.SkipWithError("the file did not open");
        w.reset();
        state.ResumeTiming();
    }
}

qsizetype hugeBytes()
{
    const int mb = qEnvironmentVariableIsSet("HUGE_FIELD_MB") ? qEnvironmentVariableIntValue("HUGE_FIELD_MB") : 10;
    return qsizetype(mb) << 20;
}

void BM_AbrirOrdinaryHeader(benchmark::State &state)
{
    static const QString path = makeFile(QStringLiteral("ordinary.dff"), 6);
    abrir(state, path, 6);
}

void BM_AbrirHugeHeader(benchmark::State &state)
{
    static const QString path = makeFile(QStringLiteral("huge.dff"), hugeBytes());
    abrir(state, path, hugeBytes());
}

} // namespace

BENCHMARK(BM_AbrirOrdinaryHeader)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AbrirHugeHeader)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_folder = std::make_unique<TempSuiteFolder>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_folder.reset();
    return 0;
}
