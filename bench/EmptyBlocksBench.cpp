#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "icom/Intercom.h"
#include "model/MEROeditDoc.h"
#include "platform/BackgroundFree.h"
#include "setup/FileContents.h"
#include "setup/SetupFileIO.h"

// A setup file header followed by 200 MB of empty blocks, 20 million block
// headers. kind 0: zero bytes, a sparse file, every 10 of them an empty block
// of the first kind; kind 1: empty blocks of the first and second kinds by
// turns, so that no block repeats the one before it. Each walk is timed
// against one read(2) of the same bytes through a buffer of 1 MiB (the file
// already in the page cache), in the same iterations; baseline_ms is that
// read and ratio the walk's time over it.
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint64_t kBlockBytes = 200'000'000;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

struct EmptyBlocksFile {
    explicit EmptyBlocksFile(bool alternating)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "meroedit-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            folder = pattern;
        path = folder + "/empty-blocks.mro";
        SetupFileWriter file;
        ok = file.Open(path) && WriteSetupFileHeader(file, false);
        if (alternating) {
            std::vector<uint8_t> chunk(1'000'000, 0);
            for (size_t at = 0; at < chunk.size(); at += 2 * kSetupBlockHeaderSize)
                chunk[at + kSetupBlockHeaderSize + 5] = 1; // the second block's signature
            for (uint64_t done = 0; ok && done < kBlockBytes; done += chunk.size())
                ok = file.Write(chunk);
        }
        ok = file.Close() && ok;
        if (ok && !alternating)
            ok = truncate(path.c_str(), off_t(kSetupFileHeaderSize + kBlockBytes)) == 0;
    }
    ~EmptyBlocksFile()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::string folder;
    std::string path;
    bool ok = false;
};

// The whole file once with read(2); the bytes read.
uint64_t ReadOnce(const std::string& path)
{
    static std::vector<uint8_t> buffer(1 << 20);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    uint64_t total = 0;
    for (ssize_t n; fd >= 0 && (n = read(fd, buffer.data(), buffer.size())) > 0;)
        total += uint64_t(n);
    if (fd >= 0)
        close(fd);
    return total;
}

// The file of the benchmark's kind, already in the page cache; null, with the
// benchmark skipped, when it could not be made.
std::unique_ptr<EmptyBlocksFile> FileFor(benchmark::State& state)
{
    auto file = std::make_unique<EmptyBlocksFile>(state.range(0) != 0);
    if (!file->ok) {
        state.SkipWithError("the file could not be made");
        return nullptr;
    }
    ReadOnce(file->path);
    return file;
}

void ReportRatio(benchmark::State& state, double pass, double baseline)
{
    const double n = double(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSetupFileHeaderSize + kBlockBytes));
    state.counters["baseline_ms"] = n > 0 ? baseline / n * 1e3 : 0;
    state.counters["ratio"] = baseline > 0 ? pass / baseline : 0;
}

} // namespace

// The scan Open and Merge run before the file's description is shown.
static void BM_ScanEmptyBlocks(benchmark::State& state)
{
    const auto file = FileFor(state);
    if (!file)
        return;
    double pass = 0, baseline = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(ReadOnce(file->path));
        const auto t1 = Clock::now();
        CFileContents contents(CIntercom::Current());
        benchmark::DoNotOptimize(ScanSetupFile(file->path, contents));
        const auto t2 = Clock::now();
        baseline += Seconds(t0, t1);
        pass += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    ReportRatio(state, pass, baseline);
}
BENCHMARK(BM_ScanEmptyBlocks)->ArgName("kind")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The read pass of Open after that scan (untimed): the sizing walk, then the
// walk that reads the blocks into a new document.
static void BM_OpenReadEmptyBlocks(benchmark::State& state)
{
    const auto file = FileFor(state);
    if (!file)
        return;
    const CIntercom saved = CIntercom::Current();
    CMEROeditDoc doc;
    doc.CreateDocumentData(1);
    double pass = 0, baseline = 0;
    for (auto _ : state) {
        CIntercom::Current() = saved;
        WaitForBackgroundFrees();
        CFileContents contents(CIntercom::Current());
        ScanSetupFile(file->path, contents);
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(ReadOnce(file->path));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(ReadSetupFileWithProgress(file->path, 1, doc, contents));
        const auto t2 = Clock::now();
        baseline += Seconds(t0, t1);
        pass += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    CIntercom::Current() = saved;
    ReportRatio(state, pass, baseline);
}
BENCHMARK(BM_OpenReadEmptyBlocks)->ArgName("kind")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
