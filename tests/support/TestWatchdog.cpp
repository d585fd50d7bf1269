#include "TestWatchdog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using Clock = std::chrono::steady_clock;

// What is running, as a signal handler or the watchdog may read it: the
// text is written into the slot not published, then published whole, so a
// reader never sees a half-written name. (A slot is written again only two
// tests later; a run that is stopped is not moving on.)
struct RunningLine {
    char name[600];
    char line[700]; // " while running: <name>\n"
    size_t lineLength;
    Clock::rep since; // when the test began
};
RunningLine g_lines[2];
std::atomic<const RunningLine*> g_running{nullptr};
int g_nextSlot = 0;

void Publish(const std::string& name)
{
    RunningLine& slot = g_lines[g_nextSlot];
    g_nextSlot ^= 1;
    std::snprintf(slot.name, sizeof slot.name, "%s", name.c_str());
    // Formatted from the test's own name, cut as the name is: the two
    // buffers lie in one object, which the compiler takes for an overlap.
    const int n = std::snprintf(slot.line, sizeof slot.line, " while running: %.*s\n",
                                int(sizeof slot.name - 1), name.c_str());
    slot.lineLength = n < 0 ? 0 : std::min(size_t(n), sizeof slot.line - 1);
    slot.since = Clock::now().time_since_epoch().count();
    g_running.store(&slot);
}

void WriteAll(const char* text, size_t length)
{
    while (length > 0) {
        const ssize_t n = write(STDERR_FILENO, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= size_t(n);
    }
}

// Async-signal-safe: only write, sigaction and raise.
extern "C" void OnStopSignal(int signal)
{
    const char head[] = "\nstopped by signal ";
    WriteAll(head, sizeof head - 1);
    char digits[4] = {char('0' + signal / 10 % 10), char('0' + signal % 10)};
    WriteAll(signal >= 10 ? digits : digits + 1, signal >= 10 ? 2 : 1);
    if (const RunningLine* running = g_running.load())
        WriteAll(running->line, running->lineLength);
    else
        WriteAll("\n", 1);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    raise(signal);
}

class RunningTestNotes : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override
    {
        Publish(std::string(test.test_suite_name()) + "." + test.name());
    }
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        Publish(std::string("(between tests, after ") + test.test_suite_name() + "." + test.name() + ")");
    }
};

int RunLimitSeconds()
{
    const char* text = std::getenv(kTestRunLimitVariable);
    if (!text || !*text)
        return 0;
    char* end = nullptr;
    const long seconds = std::strtol(text, &end, 10);
    if (*end != '\0' || seconds <= 0 || seconds > 24 * 3600) {
        std::fprintf(stderr, "%s=%s is not a number of seconds; no watchdog\n", kTestRunLimitVariable, text);
        return 0;
    }
    return int(seconds);
}

} // namespace

TestWatchdog::TestWatchdog(::testing::UnitTest& unit)
{
    Publish("(before the first test)");
    unit.listeners().Append(new RunningTestNotes);
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    if (const int limit = RunLimitSeconds())
        m_thread = std::thread([this, limit] { Watch(limit); });
}

TestWatchdog::~TestWatchdog()
{
    {
        std::lock_guard guard(m_lock);
        m_ending = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void TestWatchdog::Watch(int limitSeconds)
{
    std::unique_lock guard(m_lock);
    if (m_wake.wait_until(guard, Clock::now() + std::chrono::seconds(limitSeconds), [this] { return m_ending; }))
        return;
    const RunningLine* running = g_running.load();
    const auto since = Clock::time_point(Clock::duration(running->since));
    const long seconds = long(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - since).count());
    char text[800];
    const int n = std::snprintf(text, sizeof text, "\nhung: %s (%ld s), the run reached its limit of %d s\n",
                                running->name, seconds, limitSeconds);
    WriteAll(text, n < 0 ? 0 : std::min(size_t(n), sizeof text - 1));
    std::abort();
}
