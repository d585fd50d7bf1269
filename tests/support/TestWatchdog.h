#pragma once
// Names the test that was running when a whole run of a test executable is
// stopped. A run prints no test names (ctest passes --gtest_brief=1), and a
// run killed at its time limit would otherwise say only that it timed out.
//
// - A listener notes each test as it starts and ends.
// - With MERO_TEST_RUN_LIMIT set to a number of seconds, a watchdog prints
//   "hung: Suite.Test (n s)" to stderr once the run has lasted that long and
//   aborts the process; the test runner sets it below its own limit, so the
//   name comes before the runner kills the run.
// - SIGTERM and SIGINT print "stopped by signal n while running: Suite.Test"
//   before the signal ends the process as it would have.

#include <condition_variable>
#include <mutex>
#include <thread>

namespace testing {
class UnitTest;
}

// The environment variable that holds the run's limit in seconds.
inline constexpr const char* kTestRunLimitVariable = "MERO_TEST_RUN_LIMIT";

class TestWatchdog {
public:
    // Call after InitGoogleTest, before RUN_ALL_TESTS; one per process.
    explicit TestWatchdog(::testing::UnitTest& unit);
    ~TestWatchdog();
    TestWatchdog(const TestWatchdog&) = delete;
    TestWatchdog& operator=(const TestWatchdog&) = delete;

private:
    void Watch(int limitSeconds);

    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_ending = false;
    std::thread m_thread;
};
