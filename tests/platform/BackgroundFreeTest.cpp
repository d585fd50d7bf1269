#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/BackgroundFree.h"

namespace {

// Counts its frees and notes whether one ran on the thread that handed it over.
struct Probe {
    Probe(std::atomic<int>& freed, std::atomic<bool>& onCaller) : freed(freed), onCaller(onCaller) {}
    ~Probe()
    {
        if (std::this_thread::get_id() == caller)
            onCaller = true;
        ++freed;
    }
    std::atomic<int>& freed;
    std::atomic<bool>& onCaller;
    std::thread::id caller = std::this_thread::get_id();
};

} // namespace

TEST(BackgroundFree, EverythingHandedOverIsFreedOffTheCallersThread)
{
    std::atomic<int> freed{0};
    std::atomic<bool> onCaller{false};
    for (int i = 0; i < 50; ++i)
        FreeInBackground(std::make_unique<Probe>(freed, onCaller));
    FreeInBackground(std::unique_ptr<Probe>()); // nothing to free
    WaitForBackgroundFrees();
    EXPECT_EQ(freed.load(), 50);
    EXPECT_FALSE(onCaller.load());
    // The thread stays for the next hand-over.
    FreeInBackground(std::make_unique<Probe>(freed, onCaller));
    WaitForBackgroundFrees();
    EXPECT_EQ(freed.load(), 51);
}
