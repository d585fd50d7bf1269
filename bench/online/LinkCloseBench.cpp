// Closing an open serial link on a pseudo-terminal whose other end never
// answers: the worker has sent its connect frame and waits for the reply
// with the program's read time-out of 1100 ms. The close should not wait
// that out; the counters give the time-out and the ratio close / time-out.

#include <benchmark/benchmark.h>

#include <chrono>

#include "PtyPeer.h"
#include "RecordingMessageTarget.h"
#include "TestDevice.h"
#include "comm/SerialComm.h"

namespace {

// The time-outs of a 38400 baud link: 1100 ms for a byte.
constexpr int kBaud = 38400;

} // namespace

static void BM_CloseSerialLinkWaitingForAReply(benchmark::State& state)
{
    const auto timeouts = *SerialLinkTimeouts(kBaud);
    double closing = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PtyPeer peer;
        RecordingMessageTarget window;
        TestDevice link;
        auto serial = std::make_unique<CCommSerial>(&window);
        serial->Open(peer.path());
        serial->SetTimeouts(timeouts.interval, timeouts.readMultiplier, timeouts.readConstant,
                            timeouts.writeMultiplier, timeouts.writeConstant);
        serial->SetBaudRate(kBaud);
        CommTimings timings;
        link.SetTimings(timings);
        link.Open(std::move(serial), &window, true);
        // The connect frame on the line: the worker now waits for the reply.
        peer.Receive(std::chrono::milliseconds(20), 1);
        state.ResumeTiming();

        const auto t0 = std::chrono::steady_clock::now();
        link.Close();
        const auto t1 = std::chrono::steady_clock::now();
        closing += std::chrono::duration<double>(t1 - t0).count();
    }
    const double n = double(state.iterations());
    state.counters["read_timeout_ms"] = timeouts.readConstant;
    state.counters["close_ms"] = n > 0 ? closing / n * 1e3 : 0;
    state.counters["ratio_to_timeout"] = n > 0 ? closing / n * 1e3 / timeouts.readConstant : 0;
}
BENCHMARK(BM_CloseSerialLinkWaitingForAReply)->Unit(benchmark::kMillisecond)->Iterations(20);
