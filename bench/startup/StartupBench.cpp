// Start-up of the program to its frame's first paint and straight out again
// (the run the program makes with MEROEDIT_QUIT_AFTER_SHOW: the window is
// closed once its first paint has been delivered), each a new
// process on a new, empty settings folder, against a bare Qt main window
// started and closed the same way (this executable with --bare-window),
// the two taking turns. The counters give the medians of both, wall
// (median_ms, baseline_ms) and CPU (cpu_ms, baseline_cpu_ms), and their
// ratios, program / bare window.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ProcessRun.h"

namespace {

std::string g_self;

// The program built beside this benchmark, or the one MERO_BENCH_PROGRAM
// names (to set two builds side by side on the same machine).
std::string ProgramPath()
{
    const char* other = std::getenv("MERO_BENCH_PROGRAM");
    return other && *other ? std::string(other) : std::string(MERO_PROGRAM);
}

// Closes the window once its first paint has been delivered, as the
// program's run does.
class CloseAfterPaint : public QObject {
public:
    explicit CloseAfterPaint(QWidget& window) : m_window(window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_closing) {
            m_closing = true;
            QMetaObject::invokeMethod(this, [this] { m_window.close(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget& m_window;
    bool m_closing = false;
};

int BareWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(800, 600);
    CloseAfterPaint closer(window);
    window.show();
    return app.exec();
}

} // namespace

static void BM_StartToFirstPaint(benchmark::State& state)
{
    std::vector<bench::RunTime> program, bare;
    bool ok = true;
    for (auto _ : state) {
        bare.push_back(bench::TimedProgramRun(g_self, {"--bare-window"}, {}, ok));
        program.push_back(bench::TimedProgramRun(ProgramPath(), {}, {"MEROEDIT_QUIT_AFTER_SHOW=1"}, ok));
        state.SetIterationTime(program.back().wall);
    }
    if (!ok)
        state.SkipWithError("a start did not end well");
    bench::ReportMedians(state, program, bare);
}
BENCHMARK(BM_StartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare-window") == 0)
        return BareWindow(argc, argv);
    g_self = std::filesystem::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
