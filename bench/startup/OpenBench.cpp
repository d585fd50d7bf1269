// The whole-process open of the largest setup file (8.7 MB): the program's
// start-up as main runs it (the session of a FILE-mode start with nobody to
// answer questions), then the frame's File Open command with the file
// chosen in its picker, the file read into the document, the frame painted
// and closed, the session ended. The program opens no file named on its
// command line, so the open goes through the command as an operator's does.
// Each run is a new process on a new, empty settings folder (this
// executable with --open-child), taking turns with `cat file > /dev/null` as
// the baseline; the counters give the medians of both, wall and CPU, and
// their ratios.
// A fresh profile lacks capabilities the file uses, so the run also passes
// the list of what the read dropped, as an operator would.
// A bare Qt main window, started, painted and closed in the same turns
// (--bare-window), shows how far below any window's start cat lies:
// bare_window_cpu_ms, and bare_window_cat_cpu_ratio against cat.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FrameFileScript.h"
#include "model/MEROeditDoc.h"
#include "platform/UserPrompt.h"
#include "setup/SetupFileIO.h"
#include "setup/gui/DlgUnknownSig.h"
#include "shell/gui/AppStartup.h"
#include "shell/gui/MainFrame.h"
#include "support/LargestSetup.h"
#include "support/ProcessRun.h"
#include "support/ReferenceWindows.h"

namespace {

std::string g_self;

// The operator declines what the open offers beyond the open itself (the
// duplicate alpha check); every other question takes its default.
class DecliningPrompt : public UserPrompt {
public:
    int Ask(std::string_view, std::string_view, PromptButtons buttons, PromptIcon, int defaultButton) override
    {
        return buttons == PromptButtons::YesNo ? AnswerNo : PromptButtonAnswer(buttons, defaultButton);
    }
};

// One program run that opens path; exit code 0 only when the frame named
// the file and the document holds its port count.
int OpenChild(int argc, char** argv, const std::string& path)
{
    // The picker starts in the current folder on a fresh profile: the
    // file's own, as when the operator starts the program beside the setups,
    // so the figure does not depend on the folder the benchmark runs in.
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::path(path).parent_path(), ec);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("MEROedit"));
    DecliningPrompt prompt;
    SetCurrentPrompt(&prompt);
    bool loaded = false;
    int rc = 0;
    {
        CAppSession session;
        if (!session.Start({}, true))
            return 2;
        CMainFrame& frame = *session.Frame();
        ModalScript script;
        // A fresh profile lacks capabilities the largest file uses: the
        // read lists what it dropped and the operator closes the list.
        script.Pick(path).Accept<CDlgUnknownSig>();
        QTimer::singleShot(0, &frame, [&] {
            frame.OnFileOpen();
            loaded = frame.FilePath() == path && session.Document()->GetPortCount(0) == kMaxPorts;
            frame.repaint();
            frame.close();
        });
        rc = app.exec();
        session.Finish();
    }
    SetCurrentPrompt(nullptr);
    return rc != 0 ? rc : loaded ? 0 : 3;
}

} // namespace

static void BM_OpenLargestSetupProcess(benchmark::State& state)
{
    LargestSetup setup;
    if (WriteSetupFileWithProgress(setup.path, 0, setup.doc, 0) != kSetupFileDone) {
        state.SkipWithError("the largest setup was not written");
        return;
    }
    std::vector<bench::RunTime> program, cat, bare;
    bool ok = true;
    for (auto _ : state) {
        cat.push_back(bench::TimedCat(setup.path, ok));
        bare.push_back(bench::TimedProgramRun(g_self, {"--bare-window"}, {}, ok));
        program.push_back(bench::TimedProgramRun(g_self, {"--open-child", setup.path}, {}, ok));
        state.SetIterationTime(program.back().wall);
    }
    if (!ok)
        state.SkipWithError("a run did not end well");
    state.counters["file_bytes"] = double(std::filesystem::file_size(setup.path));
    bench::ReportMedians(state, program, cat);
    const double catCpu = bench::MedianOf(cat, &bench::RunTime::cpu);
    const double bareCpu = bench::MedianOf(bare, &bench::RunTime::cpu);
    state.counters["bare_window_cpu_ms"] = bareCpu * 1e3;
    state.counters["bare_window_cat_cpu_ratio"] = catCpu > 0 ? bareCpu / catCpu : 0;
}
BENCHMARK(BM_OpenLargestSetupProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare-window") == 0)
        return bench::ReferenceWindow(argc, argv, bench::Window::Bare);
    if (argc > 2 && std::strcmp(argv[1], "--open-child") == 0)
        return OpenChild(argc, argv, argv[2]);
    g_self = std::filesystem::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
