// The link against the intercom emulator on 127.0.0.1 (UDP).
// - A whole ONLINE read: the hello, the start-up sequence and then
//   everything the request managers ask for, of a default intercom and of
//   the largest one (1024 ports over eight frames). Reports the messages
//   sent, their bytes, the seconds the read took, the time per exchange, and
//   the least number of messages the request managers need for the same
//   marks (each manager's own chunking of the catalogue's messages).
// - Send Changes of every alpha of the default intercom: the whole transfer
//   (exclusive control, the writes, the commit and the release), its
//   messages and the time per exchange.
// - The baseline: a bare UDP ping-pong of one small datagram between two
//   sockets on 127.0.0.1, the least an exchange can cost on this machine.

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "ReplyFakes.h"
#include "DriverWindow.h"
#include "comm/MEROComm.h"
#include "comm/SendAllProgress.h"
#include "icom/ItemKind.h"
#include "icom/SystemAlpha.h"
#include "emulator/EmuSeededSetup.h"
#include "emulator/IntercomEmulator.h"
#include "model/MEROeditDoc.h"

namespace {

using namespace std::chrono_literals;
// PumpUntil counts each Msg::Refresh carrying this wParam in uploadsDone, which is how
// RunOnlineRead learns that an upload has ended.
constexpr uintptr_t kRefreshUploadDone = 1028;
// Descriptions, UPL, wide item numbers (ports above 255).
constexpr int kBenchCapabilities[] = {13, 22, 26};

// Passes a restart of polling on to the driver as a full upload. RunOnlineRead creates the frame
// before the driver and fills in the pointer afterwards; until then the null check makes
// RestartPolling do nothing.
class BenchFrame : public FakeReplyFrame {
public:
    void RestartPolling() override
    {
        if (driver)
            driver->StartFullUpload();
    }
    CMEROComm* driver = nullptr;
};

// Plays the window thread as the program's does: each posted message is
// handled as soon as it arrives (the tests' pump looks only every few
// milliseconds, which would be measured here instead of the link).
class BenchWindow : public MessageTarget {
public:
    explicit BenchWindow(CMEROComm& driver) : m_driver(driver) {}

    void Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) override
    {
        std::lock_guard guard(m_lock);
        m_queue.push_back({msg, wParam, lParam});
        m_arrived.notify_one();
    }
    intptr_t Send(uint32_t msg, uintptr_t wParam, intptr_t lParam) override
    {
        Post(msg, wParam, lParam);
        return 0;
    }

    // Waits for messages, handles them in order of arrival and then tests pred, all on the calling
    // thread, so pred may read uploadsDone without the lock. Returns false once the time is up;
    // the clock is looked at only between batches, so a slow handler can overrun it.
    bool PumpUntil(const std::function<bool()>& pred, std::chrono::seconds timeout)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            std::deque<Posted> batch;
            {
                std::unique_lock lock(m_lock);
                // The wait ends after 5 ms even with an empty queue, so that the deadline and
                // pred, which may depend on driver state rather than on a message, are still
                // checked.
                m_arrived.wait_for(lock, 5ms, [&] { return !m_queue.empty(); });
                // Taking the whole queue lets the handlers run with the lock released; a handler
                // that posts to this window would otherwise block on the mutex its own thread
                // holds.
                batch.swap(m_queue);
            }
            for (const Posted& m : batch) {
                // What the first three tests do not match, such as a Refresh with another wParam
                // or a LinkRefused whose lParam is not 1, goes to the running transfer, or is
                // dropped when there is none.
                if (m.msg == Msg::ReplyWaiting)
                    m_driver.ProcessReceived(0, kAllPairs);
                else if (m.msg == Msg::LinkRefused && m.lParam == 1)
                    m_driver.AnswerOwnerWindow(0);
                else if (m.msg == Msg::Refresh && m.wParam == kRefreshUploadDone)
                    ++uploadsDone;
                else if (progress)
                    progress->OnTransferMessage(m.msg, m.wParam, m.lParam);
            }
            if (pred())
                return true;
        }
        return false;
    }

    int uploadsDone = 0; // window thread
    CSendAllProgress* progress = nullptr; // the running Send Changes, if any

private:
    struct Posted {
        uint32_t msg;
        uintptr_t wParam;
        intptr_t lParam;
    };
    CMEROComm& m_driver;
    std::mutex m_lock; // guards m_queue
    std::condition_variable m_arrived;
    std::deque<Posted> m_queue;
};

// Settings live in a private folder of their own.
void PrivateConfigFolder()
{
    // Kept for the whole process: the first benchmark to call this creates the folder, and later
    // calls return early with the environment already set.
    static std::string folder;
    if (!folder.empty())
        return;
    char name[] = "/tmp/mero-bench-online-XXXXXX";
    if (mkdtemp(name))
        folder = name;
    setenv("MEROEDIT_CONFIG_DIR", folder.c_str(), 1);
}

EmuHelloConfig LargestHello()
{
    EmuHelloConfig h;
    h.statusFlags = kEmuHelloCapabilities | kEmuHelloExtended;
    h.numPorts = kMaxPorts;
    h.portsA = kMaxPorts;
    h.portsB = kMaxPorts;
    h.numPanels = kMaxPorts;
    h.numFrames = kMaxFrames;
    h.numCardSlots = kMaxSlots;
    // Shares the ports evenly: 1024 ports over eight frames give 128 for each entry.
    h.framePorts.fill(uint16_t(kMaxPorts / kMaxFrames));
    return h;
}

EmuHelloConfig DefaultHello()
{
    EmuHelloConfig h;
    h.statusFlags = kEmuHelloCapabilities;
    return h;
}

// Connects to a fresh emulator with the timer paused, lets the start-up traffic drain, then times
// one full read and derives the message counters from the frames the emulator received. Settings,
// reply context and port must be in place before OpenConnection, since traffic can start there.
void RunOnlineRead(benchmark::State& state, const EmuHelloConfig& hello)
{
    PrivateConfigFolder();
    for (auto _ : state) {
        state.PauseTiming();
        // The current intercom, the hello sequence and the reply flags outlive an iteration, so
        // they are put back before each run; otherwise it would start from what the last read
        // left.
        CIntercom::Current() = CIntercom();
        ResetHelloSequence();
        ProgramReplyFlags().extendedHello = false;
        IntercomEmulator emu;
        emu.SetHello(hello);
        if (!emu.StartUdp()) {
            state.SkipWithError("no UDP socket on 127.0.0.1");
            return;
        }
        EmuSeedSetup(emu, {kBenchCapabilities[0], kBenchCapabilities[1], kBenchCapabilities[2]});
        WriteLinkSettings("NET", "COM1", "127.0.0.1");
        CMEROeditDoc doc;
        doc.CreateDocumentData(0);
        ReplyHandlerTable table;
        InstallAllReplyHandlers(table);
        BenchFrame frame;
        CMEROComm driver;
        BenchWindow window(driver);
        frame.driver = &driver;
        ReplyContext context{&doc, &CIntercom::Current(), &driver.ReplyServices(), &frame, &table};
        driver.Context().document = &doc;
        driver.SetReplyContext(&context);
        driver.SetTimings(ShortLinkTimings());
        driver.SetRemoteUdpPort(emu.Port());
        driver.LoadConnectionSettings();
        const auto connectStart = std::chrono::steady_clock::now();
        // If the open fails the pump is not entered. Otherwise the link counts as settled only
        // when the frame is synchronised and the driver has also left its start-up.
        if (!driver.OpenConnection(&window) ||
            !window.PumpUntil([&] { return frame.synchronised && !driver.IsStartup(); }, 60s)) {
            state.SkipWithError("the link did not settle");
            return;
        }
        const double settleSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - connectStart).count();
        // Let the upload the hello started finish, then read everything.
        window.PumpUntil([&] { return !driver.HasPendingUploadRequests(); }, 60s);
        // Cleared only after the wait for the start-up upload, so that connect and start-up frames
        // do not enter the counts.
        emu.ClearReceived();
        driver.ResetLinkStatistics();
        // Uploads finished during start-up are already in uploadsDone, so the read waits for a
        // rise above this value: from 1 it has to reach 2.
        const int before = window.uploadsDone;
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        driver.SetAllRequests(true);
        // Taken between marking and starting, before the upload can work through the marks.
        const uint32_t least = driver.MessagesTotal();
        driver.StartFullUpload();
        const bool done = window.PumpUntil(
            [&] { return window.uploadsDone > before && !driver.HasPendingUploadRequests(); },
            600s);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        state.PauseTiming();
        if (!done) {
            state.SkipWithError("the read did not finish");
            return;
        }
        size_t messages = 0, polls = 0, bytes = 0;
        // Code 219 marks the polls, which are kept out of messages and bytes but share the link's
        // time, so ms_per_exchange divides by both: 100 messages and 20 polls in 0.6 s give 5 ms.
        for (const auto& f : emu.ReceivedFrames()) {
            if (f.code == 219) {
                ++polls;
                continue;
            }
            ++messages;
            bytes += f.data.size() + 3; // three header bytes, without framing
        }
        state.counters["messages"] = double(messages);
        state.counters["polls"] = double(polls);
        state.counters["request_bytes"] = double(bytes);
        state.counters["least_messages"] = double(least);
        state.counters["read_seconds"] = seconds;
        state.counters["ms_per_exchange"] = messages + polls > 0 ? seconds * 1000.0 / double(messages + polls) : 0.0;
        state.counters["connect_seconds"] = settleSeconds;
        state.counters["ports"] = CIntercom::Current().numPorts;
        const LinkStatistics link = driver.GetLinkStatistics();
        state.counters["timeouts"] = double(link.timeouts);
        state.counters["refused"] = double(link.nakReplies);
        driver.Close();
        state.ResumeTiming();
    }
}

void BM_OnlineReadDefault(benchmark::State& state)
{
    RunOnlineRead(state, DefaultHello());
}
void BM_OnlineReadLargest(benchmark::State& state)
{
    RunOnlineRead(state, LargestHello());
}

// Send Changes of every alpha of a default intercom over UDP.
void BM_SendChangesEveryAlpha(benchmark::State& state)
{
    PrivateConfigFolder();
    for (auto _ : state) {
        state.PauseTiming();
        CIntercom::Current() = CIntercom();
        IntercomEmulator emu;
        if (!emu.StartUdp()) {
            state.SkipWithError("no UDP socket on 127.0.0.1");
            return;
        }
        WriteLinkSettings("NET", "COM1", "127.0.0.1");
        CMEROeditDoc doc;
        doc.CreateDocumentData(0);
        WriteContext context;
        context.intercom = &CIntercom::Current();
        context.document = &doc;
        CMEROComm driver;
        BenchWindow window(driver);
        // No reply context is installed here, unlike in RunOnlineRead; each pair is accepted and
        // its content ignored.
        driver.SetPairHandler([](const CDualMessage&) { return true; });
        driver.SetTimings(ShortLinkTimings());
        driver.SetRemoteUdpPort(emu.Port());
        driver.LoadConnectionSettings();
        if (!driver.OpenConnection(&window) || !window.PumpUntil([&] { return driver.GetState() == kStateOnline; }, 60s)) {
            state.SkipWithError("the link did not connect");
            return;
        }
        driver.ReplyServices().ConfirmConfiguration();
        int alphas = 0;
        for (int kind : {ItemKind::Port, ItemKind::PartyLine, ItemKind::IFB, ItemKind::SpecialList,
                         ItemKind::GPIOutput, ItemKind::ISO, ItemKind::UPLResource, ItemKind::AssignmentGroup,
                         ItemKind::IFBSpecialList}) {
            for (int n = 1; n <= CIntercom::Current().GetMaxCount(kind); ++n) {
                if (CSystemAlpha* alpha = doc.FindAlphaObject(kind, n, 0, 0)) {
                    // The remainder keeps the text within the 4 passed to SetText: 999 gives A999,
                    // 1000 gives A0 and 1024 gives A24, so numbers 1000 apart share a text.
                    const std::string text = "A" + std::to_string(n % 1000);
                    alpha->SetText(text, 4, 0, 1);
                    ++alphas;
                }
            }
        }
        emu.ClearReceived();
        CSendAllProgress progress(driver, context);
        window.progress = &progress;
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        const bool started = progress.Start();
        // Being finished is not enough: the wait also lasts until the driver is back in its online
        // state. A start that fails skips the pump.
        const bool done = started && window.PumpUntil(
            [&] { return progress.IsFinished() && driver.GetState() == kStateOnline; }, 600s);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        state.PauseTiming();
        if (!done || !progress.Succeeded()) {
            state.SkipWithError("Send Changes did not finish");
            return;
        }
        size_t messages = 0;
        // Polls are left out of the divisor here, while RunOnlineRead includes them, so the two
        // ms_per_exchange figures are not formed alike.
        for (const auto& f : emu.ReceivedFrames())
            if (f.code != 219)
                ++messages;
        state.counters["alphas"] = double(alphas);
        state.counters["write_messages"] = double(progress.Total());
        state.counters["messages"] = double(messages);
        state.counters["send_seconds"] = seconds;
        state.counters["ms_per_exchange"] = messages > 0 ? seconds * 1000.0 / double(messages) : 0.0;
        // progress is destroyed before window, being declared after it, so the pointer is dropped
        // first.
        window.progress = nullptr;
        driver.Close();
        state.ResumeTiming();
    }
}

// One small datagram to an echoing socket and back, on 127.0.0.1.
void BM_UdpPingPong(benchmark::State& state)
{
    // Returns a UDP socket on the loopback address, or -1. The port stays 0 from the initialiser,
    // so the system picks a free one; a failed bind closes the descriptor before reporting.
    const auto bound = [] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    };
    const int echo = bound();
    const int client = bound();
    if (echo < 0 || client < 0) {
        state.SkipWithError("no UDP socket on 127.0.0.1");
        return;
    }
    sockaddr_in to{};
    socklen_t length = sizeof to;
    ::getsockname(echo, reinterpret_cast<sockaddr*>(&to), &length);
    // Echoes each datagram to its sender until one starts with 0xFF, is empty, or the receive
    // fails. The ping starts with 0xD5 and so cannot end the thread.
    std::thread echoer([echo] {
        uint8_t buffer[64];
        for (;;) {
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t n = ::recvfrom(echo, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n <= 0 || buffer[0] == 0xFF)
                return;
            ::sendto(echo, buffer, size_t(n), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
        }
    });
    // The size of a poll: start byte, link id, header, one data byte, checksum, end byte.
    uint8_t ping[9] = {0xD5, 0x00, 0x01, 0xDB, 0x00, 0x00, 0x9E, 0x00, 0xDD};
    uint8_t pong[64];
    for (auto _ : state) {
        ::sendto(client, ping, sizeof ping, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        if (::recv(client, pong, sizeof pong, 0) <= 0) {
            state.SkipWithError("no answer");
            // Leaves the loop rather than the function, because the thread must still be stopped
            // and joined; destroying a joinable std::thread ends the program.
            break;
        }
    }
    const uint8_t stop = 0xFF;
    ::sendto(client, &stop, 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    // Joined before the close, so the thread is not still receiving on echo when its descriptor
    // goes.
    echoer.join();
    ::close(client);
    ::close(echo);
    state.counters["exchanges"] = double(state.iterations());
}

} // namespace

// Real time is reported because much of the work is waiting for another thread, which the calling
// thread's CPU time would miss.
BENCHMARK(BM_UdpPingPong)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SendChangesEveryAlpha)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OnlineReadDefault)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OnlineReadLargest)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
