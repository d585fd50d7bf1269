// Start-up of the program to its frame's first paint and straight out again
// (the run the program makes with MEROEDIT_QUIT_AFTER_SHOW), each a new
// process on a new, empty settings folder, against a bare Qt main window
// started and closed the same way (this executable with --bare-window). The
// counters give the baseline's time and the ratio program / bare window.
// Both run on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

std::string g_self;

// Runs the program with a settings folder of its own; false when it did not
// start or did not end well.
bool RunOnce(const std::string& program, const std::vector<std::string>& args)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "meroedit-startup-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return false;
    std::vector<std::string> env = {"MEROEDIT_QUIT_AFTER_SHOW=1", "MEROEDIT_CONFIG_DIR=" + pattern,
                                    "XDG_RUNTIME_DIR=" + pattern};
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    env.push_back(std::string("QT_QPA_PLATFORM=") + (platform && *platform ? platform : "offscreen"));
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "MEROEDIT_", 9) != 0 && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0 &&
            std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0)
            env.push_back(*e);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    bool ok = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0;
    int status = 0;
    ok = ok && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return ok;
}

double TimeRun(const std::string& program, const std::vector<std::string>& args, bool& ok)
{
    const auto t0 = std::chrono::steady_clock::now();
    ok = RunOnce(program, args) && ok;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

int BareWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(800, 600);
    window.show();
    QTimer::singleShot(0, &window, [&window] { window.close(); });
    return app.exec();
}

} // namespace

static void BM_StartToFirstPaint(benchmark::State& state)
{
    double program = 0, bare = 0;
    bool ok = true;
    for (auto _ : state) {
        bare += TimeRun(g_self, {"--bare-window"}, ok);
        const double t = TimeRun(MERO_PROGRAM, {}, ok);
        program += t;
        state.SetIterationTime(t);
    }
    if (!ok)
        state.SkipWithError("a start did not end well");
    const double n = double(state.iterations());
    state.counters["baseline_ms"] = n > 0 ? bare / n * 1e3 : 0;
    state.counters["ratio"] = bare > 0 ? program / bare : 0;
}
BENCHMARK(BM_StartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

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
