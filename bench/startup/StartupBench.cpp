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

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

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

enum class Window { Bare, Menu, SameWidgets };

void AddFrameLikeWidgets(QMainWindow& window)
{
    for (const char* title : {"&File", "&Edit", "&View", "&Setup", "&Online", "&Tools", "&Diagnostics",
                              "&Devices", "&Window", "&Help"}) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(title));
        for (int i = 0; i < 8; ++i)
            menu->addAction(QStringLiteral("Item %1\tCtrl+%2").arg(i).arg(i));
    }
    for (int bar = 0; bar < 2; ++bar) {
        QToolBar* tools = window.addToolBar(QStringLiteral("Bar"));
        for (int i = 0; i < 12; ++i)
            tools->addAction(window.style()->standardIcon(QStyle::StandardPixmap(QStyle::SP_TitleBarMenuButton + i)),
                             QStringLiteral("Button"));
    }
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    auto* form = new QWidget;
    auto* grid = new QGridLayout(form);
    grid->addWidget(new QComboBox, 0, 0);
    grid->addWidget(new QComboBox, 0, 1);
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    for (int i = 0; i < 48; ++i) {
        auto* key = new QLineEdit(QStringLiteral("KEY %1").arg(i));
        key->setFont(fixed);
        grid->addWidget(key, 1 + i / 8, i % 8);
    }
    window.setCentralWidget(form);
}

int ReferenceWindow(int argc, char** argv, Window kind)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(800, 600);
    if (kind == Window::Menu)
        window.menuBar()->addMenu(QStringLiteral("&File"));
    else if (kind == Window::SameWidgets)
        AddFrameLikeWidgets(window);
    CloseAfterPaint closer(window);
    window.show();
    return app.exec();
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
        return ReferenceWindow(argc, argv, Window::Bare);
    if (argc > 1 && std::strcmp(argv[1], "--menu-window") == 0)
        return ReferenceWindow(argc, argv, Window::Menu);
    if (argc > 1 && std::strcmp(argv[1], "--same-widgets") == 0)
        return ReferenceWindow(argc, argv, Window::SameWidgets);
    g_self = std::filesystem::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
