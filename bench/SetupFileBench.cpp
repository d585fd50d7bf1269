#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <stdlib.h>

#include "model/MEROeditDoc.h"
#include "setup/FileContents.h"
#include "icom/Intercom.h"
#include "setup/SetupFileIO.h"

// Read and write of the largest setup: 1024 ports, 15 setup pages of 16 keys
// with 4 talk and 2 listen levels per keypanel, every capability present and
// every item written.
namespace {

struct LargestSetup {
    LargestSetup()
    {
        saved = CIntercom::Current();
        CIntercom& icom = CIntercom::Current();
        icom = CIntercom();
        for (int bit = 0; bit < kCapabilityCount; ++bit)
            icom.SetCapability(bit, true);
        icom.SetPortCount(kMaxPorts);
        icom.pagesPerPort = 15;
        icom.keysPerPage = 16;
        icom.talkLevels = 4;
        icom.listenLevels = 2;
        icom.RecalcSlotLayout();
        doc.CreateDocumentData(1);
        doc.SetFlagsOnAllItems(1, kStatusArchived);
        std::string pattern = (std::filesystem::temp_directory_path() / "meroedit-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            folder = pattern;
        path = folder + "/largest.mro";
    }
    ~LargestSetup()
    {
        CIntercom::Current() = saved;
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    CIntercom saved;
    CMEROeditDoc doc;
    std::string folder, path;
};

} // namespace

static void BM_WriteLargestSetupFile(benchmark::State& state)
{
    LargestSetup setup;
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteSetupFileWithProgress(setup.path, 0, setup.doc, 0));
    const auto bytes = std::filesystem::file_size(setup.path);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_WriteLargestSetupFile)->Unit(benchmark::kMillisecond);

static void BM_ReadLargestSetupFile(benchmark::State& state)
{
    LargestSetup setup;
    WriteSetupFileWithProgress(setup.path, 0, setup.doc, 0);
    const auto bytes = std::filesystem::file_size(setup.path);
    for (auto _ : state) {
        CFileContents contents(CIntercom::Current());
        ScanSetupFile(setup.path, contents);
        benchmark::DoNotOptimize(ReadSetupFileWithProgress(setup.path, 1, setup.doc, contents));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_ReadLargestSetupFile)->Unit(benchmark::kMillisecond);
