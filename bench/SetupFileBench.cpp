#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "model/MEROeditDoc.h"
#include "support/LargestSetup.h"
#include "platform/BackgroundFree.h"
#include "setup/FileContents.h"
#include "icom/Intercom.h"
#include "setup/SetupFileIO.h"

// Read and write of the largest setup: 1024 ports, 15 setup pages of 16 keys
// with 4 talk and 2 listen levels per keypanel, every capability present and
// every item written. Each pass is timed against its baseline in the same
// iterations: read(2) of the same file for the read pass, write(2) of the
// same bytes for the write pass; the counters give the baseline's time and
// the ratio (pass / baseline), and document_MB what the largest document
// takes on the heap.
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The whole file with read(2) into a buffer of its size.
std::vector<uint8_t> ReadWhole(const std::string& path)
{
    std::vector<uint8_t> bytes(std::filesystem::file_size(path));
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    if (fd >= 0)
        close(fd);
    return bytes;
}

// The bytes with write(2) into a new file beside path; with durable, also
// what the write pass does to make a save durable: the file's fsync, the
// rename over the target and the folder's fsync.
void WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes, bool durable)
{
    const std::string temp = path + ".base";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    if (fd < 0)
        return;
    if (durable)
        fsync(fd);
    close(fd);
    if (durable) {
        rename(temp.c_str(), (path + ".baseline").c_str());
        const int dir = open(std::filesystem::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
    }
}

void ReportRatio(benchmark::State& state, double pass, double baseline, uint64_t bytes, double documentBytes)
{
    const double n = double(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["file_bytes"] = double(bytes);
    state.counters["document_MB"] = documentBytes / 1e6;
    state.counters["baseline_ms"] = n > 0 ? baseline / n * 1e3 : 0;
    state.counters["ratio"] = baseline > 0 ? pass / baseline : 0;
}

} // namespace

// The read pass as Open runs it (scan, then read into the document) against
// read(2) of the same file. The replaced document is freed on the freeing
// thread; each round waits for that before it starts, untimed.
static void BM_ReadLargestSetupFile(benchmark::State& state)
{
    LargestSetup setup;
    WriteSetupFileWithProgress(setup.path, 0, setup.doc, 0);
    const auto bytes = std::filesystem::file_size(setup.path);
    double pass = 0, baseline = 0;
    for (auto _ : state) {
        WaitForBackgroundFrees();
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(ReadWhole(setup.path));
        const auto t1 = Clock::now();
        CFileContents contents(CIntercom::Current());
        ScanSetupFile(setup.path, contents);
        benchmark::DoNotOptimize(ReadSetupFileWithProgress(setup.path, 1, setup.doc, contents));
        const auto t2 = Clock::now();
        baseline += Seconds(t0, t1);
        pass += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    ReportRatio(state, pass, baseline, bytes, setup.documentBytes);
}
BENCHMARK(BM_ReadLargestSetupFile)->UseManualTime()->Unit(benchmark::kMillisecond);

// The write pass (temp file, every block, rename, the folder's fsync) against
// write(2) of the same bytes; the durable variant's baseline also makes its
// file durable the same way.
static void BM_WriteLargestSetupFile(benchmark::State& state)
{
    const bool durable = state.range(0) != 0;
    LargestSetup setup;
    WriteSetupFileWithProgress(setup.path, 0, setup.doc, 0);
    const std::vector<uint8_t> bytes = ReadWhole(setup.path);
    double pass = 0, baseline = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        WriteWhole(setup.path, bytes, durable);
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(WriteSetupFileWithProgress(setup.path, 0, setup.doc, 0));
        const auto t2 = Clock::now();
        baseline += Seconds(t0, t1);
        pass += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    ReportRatio(state, pass, baseline, bytes.size(), setup.documentBytes);
}
BENCHMARK(BM_WriteLargestSetupFile)->ArgName("durable_baseline")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The write pass's work before the file is made durable (header and every
// block into a new file, closed without a sync) against write(2) of the same
// bytes, also without a sync.
static void BM_WriteLargestSetupFileBeforeSync(benchmark::State& state)
{
    LargestSetup setup;
    WriteSetupFileWithProgress(setup.path, 0, setup.doc, 0);
    const std::vector<uint8_t> bytes = ReadWhole(setup.path);
    const std::string target = setup.path + ".blocks";
    double pass = 0, baseline = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        WriteWhole(setup.path, bytes, false);
        const auto t1 = Clock::now();
        {
            SetupFileWriter file;
            benchmark::DoNotOptimize(file.Open(target) && WriteSetupFileBlocks(file, 0, setup.doc));
        } // closed without a sync
        const auto t2 = Clock::now();
        baseline += Seconds(t0, t1);
        pass += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    ReportRatio(state, pass, baseline, bytes.size(), setup.documentBytes);
}
BENCHMARK(BM_WriteLargestSetupFileBeforeSync)->UseManualTime()->Unit(benchmark::kMillisecond);
