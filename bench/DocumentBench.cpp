#include <benchmark/benchmark.h>

#include <malloc.h>

#include "model/MEROeditDoc.h"
#include "icom/Intercom.h"
#include "icom/XptGainTable.h"

// Heap bytes in use (small blocks and mapped ones), so that the memory a
// document holds can be reported beside its build time. Taken from the
// allocator rather than by replacing operator new, which would slow every
// allocation of the other benchmarks in this executable.
namespace {

long long HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

} // namespace

// The largest description the program accepts: 1024 ports, every other count
// at its default.
static void BM_CreateDocumentDataLargest(benchmark::State& state)
{
    CIntercom& icom = CIntercom::Current();
    const CIntercom saved = icom;
    icom = CIntercom();
    icom.SetPortCount(kMaxPorts);
    CXptGainTable::Current().unityIndex = 3;
    CXptGainTable::Current().muteIndex = 9;

    CMEROeditDoc doc;
    const long long empty = HeapBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.CreateDocumentData(1));
    state.counters["document_bytes"] = benchmark::Counter(double(HeapBytes() - empty));
    state.counters["ports"] = icom.numPorts;
    icom = saved;
}
BENCHMARK(BM_CreateDocumentDataLargest)->Unit(benchmark::kMillisecond);
