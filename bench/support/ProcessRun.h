#pragma once
// Runs of whole processes for the benchmarks that time the program the way
// an operator starts it: each run a new process on a new, empty settings
// folder (and runtime folder), on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise. Figures are medians: on a shared machine a
// few runs wait for a core, and the median keeps them out. Each run also
// gives the CPU time the process used (user and system), which a loaded
// machine changes far less than the wall time.

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace bench {

// Wall and CPU seconds of one run.
struct RunTime {
    double wall = 0;
    double cpu = 0;
};

// Starts program with args (and stdout to /dev/null when quiet), waits for
// it and times it; false when it did not start or did not end with exit
// code 0.
inline bool SpawnAndWait(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env, bool quiet, RunTime& time)
{
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    bool ok = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
    int status = 0;
    struct rusage usage {};
    ok = ok && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    time.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    time.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    posix_spawn_file_actions_destroy(&actions);
    return ok;
}

// One run of the program with a settings folder of its own, made before
// and removed after the timed part; ok turns false on a failed run.
inline RunTime TimedProgramRun(const std::string& program, const std::vector<std::string>& args,
                              const std::vector<std::string>& extraEnv, bool& ok)
{
    std::string folder = (std::filesystem::temp_directory_path() / "meroedit-run-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        ok = false;
        return {};
    }
    std::vector<std::string> env = {"MEROEDIT_CONFIG_DIR=" + folder, "XDG_RUNTIME_DIR=" + folder};
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    env.push_back(std::string("QT_QPA_PLATFORM=") + (platform && *platform ? platform : "offscreen"));
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "MEROEDIT_", 9) != 0 && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0 &&
            std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0)
            env.push_back(*e);

    RunTime time;
    ok = SpawnAndWait(program, args, env, false, time) && ok;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return time;
}

// One run of `cat path > /dev/null`.
inline RunTime TimedCat(const std::string& path, bool& ok)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    RunTime time;
    ok = SpawnAndWait("/bin/cat", {path}, env, true, time) && ok;
    return time;
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const size_t mid = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(mid), values.end());
    double median = values[mid];
    if (values.size() % 2 == 0)
        median = (median + *std::max_element(values.begin(), values.begin() + std::ptrdiff_t(mid))) / 2;
    return median;
}

// The median of one field of a set of runs.
inline double MedianOf(const std::vector<RunTime>& runs, double RunTime::*field)
{
    std::vector<double> values;
    for (const RunTime& r : runs)
        values.push_back(r.*field);
    return Median(values);
}

// Program runs against their baseline's runs: the medians of both, wall and
// CPU, and the ratios (program / baseline) as the benchmark's counters.
inline void ReportMedians(benchmark::State& state, const std::vector<RunTime>& program,
                          const std::vector<RunTime>& baseline)
{
    const double wall = MedianOf(program, &RunTime::wall), baseWall = MedianOf(baseline, &RunTime::wall);
    const double cpu = MedianOf(program, &RunTime::cpu), baseCpu = MedianOf(baseline, &RunTime::cpu);
    state.counters["median_ms"] = wall * 1e3;
    state.counters["baseline_ms"] = baseWall * 1e3;
    state.counters["ratio"] = baseWall > 0 ? wall / baseWall : 0;
    state.counters["cpu_ms"] = cpu * 1e3;
    state.counters["baseline_cpu_ms"] = baseCpu * 1e3;
    state.counters["cpu_ratio"] = baseCpu > 0 ? cpu / baseCpu : 0;
}

} // namespace bench
