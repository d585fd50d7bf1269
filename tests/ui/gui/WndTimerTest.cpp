/*
 * Runs CWndTimer on a live Qt event loop and checks its ids, its return value, the switch from the
 * first period to the repeat period, and starts and stops made from inside a tick. Owner receives
 * the Timer signal and stores each tick, and the tests read that record after letting QTest run
 * the loop. Waits for ticks end as soon as the count is reached; the fixed waits after them show
 * that no further tick arrives.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include "ui/gui/WndTimer.h"

namespace {

// Records ticks with their arrival times; an optional action runs inside the tick.
struct Owner : QObject {
    explicit Owner(CWndTimer& t) : timer(t)
    {
        clock.start();
        connect(&timer, &CWndTimer::Timer, this, [this](int id) {
            ticks.push_back({id, clock.elapsed()});
            if (onTick)
                onTick(int(ticks.size()));
        });
    }
    CWndTimer& timer;
    QElapsedTimer clock;
    std::vector<std::pair<int, qint64>> ticks;
    std::function<void(int)> onTick;
};

constexpr int kGenerousMs = 10000;

} // namespace

TEST(WndTimer, DefaultIdsAndTheReturnValue)
{
    CWndTimer a, b;
    EXPECT_EQ(b.DefaultTimerId(), a.DefaultTimerId() + 1);
    Owner owner(a);
    EXPECT_FALSE(a.StartTimer(&owner, 1000, -1, 0, false)) << "a steady period answers false";
    EXPECT_EQ(a.ActiveTimerId(), a.DefaultTimerId());
    EXPECT_TRUE(a.IsRunning());
    EXPECT_TRUE(a.StartTimer(&owner, 1000, 500, 57, false)) << "restarting with a period switch";
    EXPECT_EQ(a.ActiveTimerId(), 57);
    a.StopTimer();
    EXPECT_FALSE(a.IsRunning());
    EXPECT_EQ(a.ActiveTimerId(), 0);
}

TEST(WndTimer, OneShotTicksOnceAndCanBeStartedAgain)
{
    CWndTimer timer;
    Owner owner(timer);
    timer.StartTimer(&owner, 20, -1, 0, true);
    QTRY_COMPARE_WITH_TIMEOUT(owner.ticks.size(), size_t(1), kGenerousMs);
    EXPECT_FALSE(timer.IsRunning());
    QTest::qWait(100);
    EXPECT_EQ(owner.ticks.size(), 1u);
    timer.StartTimer(&owner, 20, -1, 0, true);
    QTRY_COMPARE_WITH_TIMEOUT(owner.ticks.size(), size_t(2), kGenerousMs);
    EXPECT_EQ(owner.ticks[1].first, timer.DefaultTimerId());
}

TEST(WndTimer, FirstPeriodThenRepeatPeriodUnderOneId)
{
    CWndTimer timer;
    Owner owner(timer);
    // Arrival times must count from the start of the timer, not from the construction of the
    // owner.
    owner.clock.restart();
    EXPECT_TRUE(timer.StartTimer(&owner, 400, 50, 58, false));
    EXPECT_EQ(timer.CurrentPeriodMs(), 400);
    // The period switches at the first tick, before the owner hears of it.
    std::vector<int> periods;
    owner.onTick = [&](int) { periods.push_back(timer.CurrentPeriodMs()); };
    QTRY_VERIFY_WITH_TIMEOUT(owner.ticks.size() >= 3, kGenerousMs);
    timer.StopTimer();
    // The 20 ms of slack are five percent of 400, the earliness that Qt allows its coarse timers.
    EXPECT_GE(owner.ticks[0].second, 380) << "the first tick waits the first elapse";
    EXPECT_EQ(periods.front(), 50) << "the repeat elapse from the first tick on";
    for (int period : periods)
        EXPECT_EQ(period, 50);
    for (const auto& tick : owner.ticks)
        EXPECT_EQ(tick.first, 58);
}

TEST(WndTimer, HandlerMayStopOrRestartTheTimer)
{
    // A one-shot timer restarted from its own tick keeps ticking.
    CWndTimer oneShot;
    Owner restarting(oneShot);
    restarting.onTick = [&](int count) {
        // Ticks 1 and 2 start the timer again and tick 3 does not, so the count settles at 3.
        if (count < 3)
            oneShot.StartTimer(&restarting, 10, -1, 0, true);
    };
    oneShot.StartTimer(&restarting, 10, -1, 0, true);
    QTRY_COMPARE_WITH_TIMEOUT(restarting.ticks.size(), size_t(3), kGenerousMs);

    // A timer stopped in the tick that ends its first period stays stopped.
    CWndTimer switching;
    Owner stopping(switching);
    stopping.onTick = [&](int) { switching.StopTimer(); };
    // The period is already 10 ms when the handler stops the timer, so a stop that missed the
    // repeat period would show as extra ticks in the 100 ms wait.
    switching.StartTimer(&stopping, 20, 10, 0, false);
    QTRY_COMPARE_WITH_TIMEOUT(stopping.ticks.size(), size_t(1), kGenerousMs);
    QTest::qWait(100);
    EXPECT_EQ(stopping.ticks.size(), 1u);
    EXPECT_FALSE(switching.IsRunning());
}

TEST(WndTimer, StopsWhenItsOwnerGoes)
{
    CWndTimer timer;
    {
        QObject owner;
        // The period is far longer than the scope lasts, so only the owner's destruction can have
        // stopped the timer.
        timer.StartTimer(&owner, 1000);
        EXPECT_TRUE(timer.IsRunning());
    }
    EXPECT_FALSE(timer.IsRunning());
}
