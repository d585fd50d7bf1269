// Start-up of the program to its frame's first paint and straight out again
// (the run the program makes with MEROEDIT_QUIT_AFTER_SHOW: the window is
// closed once its first paint has been delivered), each a new
// process on a new, empty settings folder, against a bare Qt main window
// started and closed the same way (this executable with --bare-window),
// the two taking turns. The counters give the medians of both, wall
// (median_ms, baseline_ms) and CPU (cpu_ms, baseline_cpu_ms), and their
// ratios, program / bare window.
//
// Two more windows, started the same way in the same turns, show where a
// ratio to the bare window can go. The bare window draws no text, so it
// never measures a glyph; the least window that does (one menu title,
// --menu-window) gives menu_window_cpu_ms and its ratio to the bare window,
// text_floor_cpu_ratio. A plain Qt window holding the frame's kinds of
// widgets (--same-widgets: ten menus of items, two bars of pictures, a
// status bar, 48 line edits in a fixed-pitch font and two combos) gives
// same_widgets_cpu_ms; same_widgets_cpu_ratio is the program against it,
// the cost of the program's own work beyond the widgets it shows.

#include <benchmark/benchmark.h>


#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ProcessRun.h"
#include "support/ReferenceWindows.h"

namespace {

std::string g_self;

// The program built beside this benchmark, or the one MERO_BENCH_PROGRAM
// names (to set two builds side by side on the same machine).
std::string ProgramPath()
{
    const char* other = std::getenv("MERO_BENCH_PROGRAM");
    return other && *other ? std::string(other) : std::string(MERO_PROGRAM);
}

} // namespace

static void BM_StartToFirstPaint(benchmark::State& state)
{
    std::vector<bench::RunTime> program, bare, menu, same;
    bool ok = true;
    for (auto _ : state) {
        bare.push_back(bench::TimedProgramRun(g_self, {"--bare-window"}, {}, ok));
        menu.push_back(bench::TimedProgramRun(g_self, {"--menu-window"}, {}, ok));
        same.push_back(bench::TimedProgramRun(g_self, {"--same-widgets"}, {}, ok));
        program.push_back(bench::TimedProgramRun(ProgramPath(), {}, {"MEROEDIT_QUIT_AFTER_SHOW=1"}, ok));
        state.SetIterationTime(program.back().wall);
    }
    if (!ok)
        state.SkipWithError("a start did not end well");
    bench::ReportMedians(state, program, bare);
    const double bareCpu = bench::MedianOf(bare, &bench::RunTime::cpu);
    const double menuCpu = bench::MedianOf(menu, &bench::RunTime::cpu);
    const double sameCpu = bench::MedianOf(same, &bench::RunTime::cpu);
    const double programCpu = bench::MedianOf(program, &bench::RunTime::cpu);
    state.counters["menu_window_cpu_ms"] = menuCpu * 1e3;
    state.counters["text_floor_cpu_ratio"] = bareCpu > 0 ? menuCpu / bareCpu : 0;
    state.counters["same_widgets_cpu_ms"] = sameCpu * 1e3;
    state.counters["same_widgets_cpu_ratio"] = sameCpu > 0 ? programCpu / sameCpu : 0;
}
BENCHMARK(BM_StartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare-window") == 0)
        return bench::ReferenceWindow(argc, argv, bench::Window::Bare);
    if (argc > 1 && std::strcmp(argv[1], "--menu-window") == 0)
        return bench::ReferenceWindow(argc, argv, bench::Window::Menu);
    if (argc > 1 && std::strcmp(argv[1], "--same-widgets") == 0)
        return bench::ReferenceWindow(argc, argv, bench::Window::SameWidgets);
    g_self = std::filesystem::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
