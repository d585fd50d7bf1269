#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "model/MEROeditDoc.h"
#include "icom/Intercom.h"
#include "icom/XptGainTable.h"

// Heap bytes in use, counted by the program's own operator new and delete so
// that the memory a document holds can be reported beside its build time.
namespace {

std::atomic<long long> g_heapBytes{0};

} // namespace

void* operator new(std::size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    g_heapBytes += static_cast<long long>(malloc_usable_size(p));
    return p;
}

void operator delete(void* p) noexcept
{
    if (!p)
        return;
    g_heapBytes -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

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
    const long long empty = g_heapBytes.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.CreateDocumentData(1));
    state.counters["document_bytes"] = benchmark::Counter(double(g_heapBytes.load() - empty));
    state.counters["ports"] = icom.numPorts;
    icom = saved;
}
BENCHMARK(BM_CreateDocumentDataLargest)->Unit(benchmark::kMillisecond);
