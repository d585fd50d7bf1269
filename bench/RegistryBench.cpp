#include <benchmark/benchmark.h>

#include "platform/Registry.h"

// Serializing a settings tree of the size a busy profile reaches.
static void BM_RegistrySerialize(benchmark::State& state)
{
    Registry reg;
    for (int k = 0; k < 50; ++k)
        for (int v = 0; v < 40; ++v)
            reg.SetInt("Intercoms\\I" + std::to_string(k), "Value" + std::to_string(v), v);
    for (auto _ : state)
        benchmark::DoNotOptimize(reg.Serialize());
}
BENCHMARK(BM_RegistrySerialize);
