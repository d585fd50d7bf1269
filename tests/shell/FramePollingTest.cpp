/*
 * Drives the polling decisions of the main frame without real timers, windows or waiting.
 * Conditions are handed in as a PollConditions value, a tick returns the actions it calls for, and
 * time comes from a clock that the tests move by hand. The pause, lamp, card type, refresh and
 * remote alpha logic keeps state between calls, so the order of calls within those tests is part
 * of what they check. Callbacks stand in for the link, the matrices and the message pump.
 */
#include <gtest/gtest.h>

#include <set>

#include "shell/FramePolling.h"

using namespace std::chrono_literals;

namespace {
// A monotonic clock the test moves by hand.
struct FakeClock {
    std::chrono::steady_clock::time_point now{};
    PollClock Fn()
    {
        // Reads now at the time of the call, so moving the clock is seen by objects already built
        // with this function. It captures the address of the clock, which therefore has to outlive
        // them and stay where it is.
        return [this] { return now; };
    }
};

// ONLINE with the link up and exactly the given capability bits; what is not set here keeps its
// PollConditions default.
PollConditions Online(std::set<int> caps, bool login = false)
{
    PollConditions c;
    c.online = true;
    c.linkUp = true;
    c.intercomLogin = login;
    // The set is captured by value because the parameter is gone once the conditions are returned.
    c.hasCapability = [caps](int bit) { return caps.count(bit) != 0; };
    return c;
}
} // namespace

TEST(FramePolling, PollTicksQueueByModeCapabilityAndLogin)
{
    PollConditions logging = Online({});
    // The logging poll needs all that is set here; the two copies below change one flag each to
    // show that it alone stops the request.
    logging.loggingAvailable = logging.standardLogging = logging.loggingFeature = true;
    PollConditions loggingInView = logging;
    loggingInView.view = true;
    PollConditions loggingWithoutFeature = logging;
    loggingWithoutFeature.loggingFeature = false;
    // Same capabilities as serialLink, so the extra request 26 in the table comes from networkLink
    // alone.
    PollConditions network = Online({68, 47});
    network.networkLink = true;
    PollConditions serialLink = Online({68, 47});
    // Has capability 86, which would give request 34 when ONLINE; here only the mode keeps it
    // back.
    PollConditions fileMode = Online({86, 47});
    fileMode.online = false;

    struct Case {
        const char* name;
        int timer;
        PollConditions c;
        std::vector<int> requests;
        bool clearUsers;
    };
    // Bits 86 and 87 together make the login count. With {47, 86, 87} and no login timer 57 queues
    // nothing, with the login it queues 21, and with 86 missing 21 goes out without one. For timer
    // 59 a missing 86 clears the users pane instead, while 86 without 87 asks for 34 at once.
    const Case cases[] = {
        {"logging poll", 56, logging, {14}, false},
        {"logging poll in VIEW", 56, loggingInView, {}, false},
        {"logging poll without the user's feature", 56, loggingWithoutFeature, {}, false},
        {"network link: addresses and trunks", 57, network, {26, 21}, false},
        {"serial link: trunks only", 57, serialLink, {21}, false},
        {"trunks held back until the login", 57, Online({47, 86, 87}), {}, false},
        {"trunks after the login", 57, Online({47, 86, 87}, true), {21}, false},
        {"trunks without authentication", 57, Online({47, 87}), {21}, false},
        {"users: no authentication", 59, Online({}), {}, true},
        {"users: login required, none accepted", 59, Online({86, 87}), {}, true},
        {"users: login accepted", 59, Online({86, 87}, true), {34}, false},
        {"users: no login required", 59, Online({86}), {34}, false},
        {"users: FILE mode", 59, fileMode, {}, true},
        {"timer 58 queues no control request", 58, network, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object per row, so no row depends on what an earlier tick left behind.
        FramePolling polling;
        const TickActions a = polling.OnTick(c.timer, c.c);
        EXPECT_EQ(a.controlRequests, c.requests);
        EXPECT_EQ(a.clearUsersPane, c.clearUsers);
        EXPECT_FALSE(a.frameTick);
    }
    // Both the periodic and the immediate id count as a frame tick, unlike timers 56 to 59 above.
    FramePolling polling;
    EXPECT_TRUE(polling.OnTick(kFrameTimerId, Online({})).frameTick);
    EXPECT_TRUE(polling.OnTick(kImmediateTickId, Online({})).frameTick);
}

TEST(FramePolling, InactivityThresholdIsStrictAndPausedStatesDoNotFire)
{
    FakeClock clock;
    PollingPause pause(clock.Fn());
    PausePreferences prefs;
    prefs.onInactivity = true;
    prefs.thresholdMinutes = 2;

    // The comparison is strict: at 2 min nothing is due, one millisecond later it is.
    clock.now += 2min;
    EXPECT_FALSE(pause.InactivityDue(true, prefs)) << "exactly the threshold";
    clock.now += 1ms;
    EXPECT_TRUE(pause.InactivityDue(true, prefs));
    EXPECT_FALSE(pause.InactivityDue(false, prefs)) << "not ONLINE";
    PausePreferences off = prefs;
    off.onInactivity = false;
    EXPECT_FALSE(pause.InactivityDue(true, off));

    // Three idle minutes: the pause box once, none while it is up, and the
    // count starts again after its OK.
    clock.now += 1min;
    // The arguments are ONLINE and progress window. Later steps build on the paused state, hence
    // the ASSERT.
    ASSERT_EQ(pause.OnPauseCommand(true, false), PauseCommand::Pause);
    EXPECT_EQ(pause.State(), kPauseInactive);
    // Far past the threshold, so the false below can only come from the pause itself.
    clock.now += 10min;
    EXPECT_FALSE(pause.InactivityDue(true, prefs));
    EXPECT_EQ(pause.OnPauseCommand(true, false), PauseCommand::Ignore);
    EXPECT_EQ(pause.ResumeFromBox(), PauseChange::Resume);
    EXPECT_EQ(pause.State(), kPauseRunning);
    // Eleven minutes after the last input this would be due if resuming did not restart the count.
    EXPECT_FALSE(pause.InactivityDue(true, prefs));
    clock.now += 2min + 1s;
    EXPECT_TRUE(pause.InactivityDue(true, prefs));
    pause.StampInput();
    EXPECT_FALSE(pause.InactivityDue(true, prefs));

    // With a progress window the command only stamps the input time.
    clock.now += 5min;
    // The state stays running, and the check two lines down, five minutes after the last stamp,
    // shows that the time was taken.
    EXPECT_EQ(pause.OnPauseCommand(true, true), PauseCommand::StampOnly);
    EXPECT_EQ(pause.State(), kPauseRunning);
    EXPECT_FALSE(pause.InactivityDue(true, prefs));
    EXPECT_EQ(pause.OnPauseCommand(false, false), PauseCommand::Ignore) << "FILE mode";
}

TEST(FramePolling, MinimizeAndFocusPausesLeaveOnlyByTheirOwnPath)
{
    // One window event with the change it has to return and the pause state it has to leave: 0
    // running, 1 paused by minimizing, 2 paused by lost focus.
    struct Event {
        enum Kind { Minimize, Restore, Deactivate, Activate } kind;
        PauseChange change;
        int state;
    };
    struct Case {
        const char* name;
        bool onMinimize, onLostFocus, online;
        std::vector<Event> events;
    };
    // The first pause wins and keeps its state until its own counterpart arrives. In the focus row
    // the state goes 0, 2, 2, 2, 0: minimize and restore pass without effect, and only the
    // activation resumes.
    const Case cases[] = {
        {"minimize pauses, restore resumes", true, false, true,
         {{Event::Minimize, PauseChange::Suspend, 1}, {Event::Restore, PauseChange::Resume, 0}}},
        {"no PauseOnMinimize", false, false, true,
         {{Event::Minimize, PauseChange::None, 0}, {Event::Restore, PauseChange::None, 0}}},
        {"minimize outside ONLINE", true, false, false, {{Event::Minimize, PauseChange::None, 0}}},
        {"focus pause is not left by restore", true, true, true,
         {{Event::Deactivate, PauseChange::Suspend, 2},
          {Event::Minimize, PauseChange::None, 2},
          {Event::Restore, PauseChange::None, 2},
          {Event::Activate, PauseChange::Resume, 0}}},
        {"minimize pause is not left by activation", true, true, true,
         {{Event::Minimize, PauseChange::Suspend, 1},
          {Event::Activate, PauseChange::None, 1},
          {Event::Deactivate, PauseChange::None, 1},
          {Event::Restore, PauseChange::Resume, 0}}},
        {"no PauseOnLostFocus", true, false, true,
         {{Event::Deactivate, PauseChange::None, 0}, {Event::Activate, PauseChange::None, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        PollingPause pause(clock.Fn());
        PausePreferences prefs;
        prefs.onMinimize = c.onMinimize;
        prefs.onLostFocus = c.onLostFocus;
        for (size_t i = 0; i < c.events.size(); ++i) {
            // Adds the event's index to the trace, since one row runs several events against the
            // same pause.
            SCOPED_TRACE(i);
            const Event& e = c.events[i];
            // Time moves before every event, so a last input time left from an earlier event
            // cannot equal now by chance.
            clock.now += 1s;
            PauseChange change = PauseChange::None;
            switch (e.kind) {
            case Event::Minimize: change = pause.OnMinimize(c.online, prefs); break;
            case Event::Restore: change = pause.OnRestore(); break;
            // The second argument says that no progress window is up; the end of the test covers
            // the other case.
            case Event::Deactivate: change = pause.OnDeactivate(c.online, false, prefs); break;
            case Event::Activate: change = pause.OnActivate(); break;
            }
            EXPECT_EQ(change, e.change);
            EXPECT_EQ(pause.State(), e.state);
            if (change == PauseChange::Resume) {
                EXPECT_EQ(pause.LastInput(), clock.now) << "resuming counts as input";
            }
        }
    }
    // A progress window keeps the focus pause away.
    FakeClock clock;
    PollingPause pause(clock.Fn());
    PausePreferences prefs;
    prefs.onLostFocus = true;
    EXPECT_EQ(pause.OnDeactivate(true, true, prefs), PauseChange::None);
}

TEST(FramePolling, LampsGoOutAtTheFirstTickAndAreNotRearmedWhileLit)
{
    FramePolling polling;
    // A reference into polling, so that the tick below acts on the same lamps.
    LinkLamps& lamps = polling.Lamps();
    EXPECT_TRUE(lamps.Light(1));
    // Lamp 1 runs on timer 17, and a tick with id 17 has to lead back to lamp 1.
    EXPECT_EQ(lamps.TimerId(1), 17);
    // False means that no timer has to be started. Starting it again with each event would keep
    // pushing the switch-off away under steady traffic.
    EXPECT_FALSE(lamps.Light(1)) << "traffic while the timer runs";
    // Numbers without a lamp, on either side of the range, are refused.
    EXPECT_FALSE(lamps.Light(4));
    EXPECT_FALSE(lamps.Light(-1));
    const TickActions a = polling.OnTick(17, Online({}));
    EXPECT_EQ(a.lampOff, 1);
    EXPECT_FALSE(a.frameTick);
    EXPECT_FALSE(lamps.IsTimerRunning(1));
    EXPECT_TRUE(lamps.Light(1)) << "the next event lights it again";
}

TEST(FramePolling, RemoteAlphasWalk)
{
    bool answered = false;
    std::set<int> present;
    RemoteAlphaSource source;
    // Captured by reference, so the blocks below steer the walk by changing the two locals.
    source.answered = [&] { return answered; };
    source.present = [&](int m) { return present.count(m) != 0; };
    // Matrix 3 has 40 ports, 10 party lines and nothing else.
    source.itemCount = [](int kind, int m) { return m != 3 ? 0 : kind == 0 ? 40 : kind == 1 ? 10 : 0; };
    source.highestMatrix = 20;

    {
        SCOPED_TRACE("no trunked matrices: over on the second step");
        RemoteAlphasWalk walk;
        const auto first = walk.Next(source);
        EXPECT_EQ(first.result, 1);
        // The opening request names no matrix: its top byte is 0, kind 7 sits above bit 16 and the
        // first item is 1, which gives 0x70001.
        EXPECT_EQ(first.request, std::optional<uint32_t>((7u << 16) | 1u));
        EXPECT_EQ(walk.Next(source).result, 1) << "waits for the answer";
        answered = true;
        EXPECT_EQ(walk.Next(source).result, 0);
    }
    {
        SCOPED_TRACE("matrix 3");
        present = {3};
        answered = true;
        RemoteAlphasWalk walk;
        // Takes the opening request out of the way, so that only those for matrix 3 are collected.
        walk.Next(source);
        std::vector<uint32_t> requests;
        // The bound only keeps a walk that never ends from hanging the test; nine requests are
        // expected.
        for (int i = 0; i < 50; ++i) {
            const auto step = walk.Next(source);
            if (!step.result)
                break;
            // The answer flag stays true, so no step has to wait and each one before the end must
            // carry a request.
            ASSERT_TRUE(step.request);
            requests.push_back(*step.request);
        }
        // Ports at 1 and 33, party lines at 1, then one request for each
        // remaining kind even when it has no items.
        const std::vector<uint32_t> expected = {
            (3u << 24) | (0u << 16) | 1,  (3u << 24) | (0u << 16) | 33, (3u << 24) | (1u << 16) | 1,
            (3u << 24) | (2u << 16) | 1,  (3u << 24) | (14u << 16) | 1, (3u << 24) | (3u << 16) | 1,
            (3u << 24) | (4u << 16) | 1,  (3u << 24) | (5u << 16) | 1,  (3u << 24) | (9u << 16) | 1,
        };
        // A request is matrix << 24, kind << 16 and first item. Items go in blocks of 32: the 40
        // ports need starts 1 and 33, the latter 0x03000021, while 10 party lines need one. The
        // order of kinds, with 14 between 2 and 3, is checked too.
        EXPECT_EQ(requests, expected);
    }
}

TEST(FramePolling, RefreshPhases)
{
    int steps = 0;
    int stepResult = 1;
    // Stands for one step of the remote walk: 1 means more to come, 0 means done.
    const auto step = [&] {
        ++steps;
        return stepResult;
    };
    RefreshTracker refresh;
    EXPECT_FALSE(refresh.UpdateManual(false, true, step).notifyViews) << "idle: nothing";

    refresh.Begin();
    EXPECT_FALSE(refresh.UpdateManual(true, true, step).notifyViews) << "uploads pending";
    // The arguments are uploads pending, trunking and the step. With the uploads done the views
    // are told and the remote phase begins, but the first step waits for the next call, so steps
    // is still 0.
    auto u = refresh.UpdateManual(false, true, step);
    EXPECT_TRUE(u.notifyViews);
    EXPECT_TRUE(refresh.IsRefreshing());
    EXPECT_TRUE(refresh.IsRemotePhase());
    EXPECT_EQ(steps, 0);
    EXPECT_FALSE(refresh.UpdateManual(false, true, step).notifyViews);
    stepResult = 0;
    // The step returning 0 ends the refresh: the views hear of it a second time and both flags
    // fall.
    u = refresh.UpdateManual(false, true, step);
    EXPECT_TRUE(u.notifyViews);
    EXPECT_FALSE(refresh.IsRefreshing());
    EXPECT_FALSE(refresh.IsRemotePhase());
    EXPECT_EQ(steps, 2);

    refresh.Begin();
    // Without trunking there is no remote phase, so one call finishes the refresh.
    u = refresh.UpdateManual(false, false, step);
    EXPECT_TRUE(u.notifyViews) << "no trunking: the refresh ends";
    EXPECT_FALSE(refresh.IsRefreshing());

    // Automatic alpha refresh follows the link's business.
    RefreshTracker automatic;
    // Views are notified only on the change from busy to idle; the calls before and after it stay
    // silent.
    EXPECT_FALSE(automatic.UpdateAuto(true).notifyViews);
    EXPECT_TRUE(automatic.IsRefreshing());
    EXPECT_FALSE(automatic.UpdateAuto(true).notifyViews);
    EXPECT_TRUE(automatic.UpdateAuto(false).notifyViews);
    EXPECT_FALSE(automatic.UpdateAuto(false).notifyViews);
}

TEST(FramePolling, CardTypeCheck)
{
    PollConditions c = Online({64, 63});
    c.ioCards = 4;
    // Cards 2 and 4 are the network audio cards, which is why their numbers come back as records
    // below.
    c.cardType = [](int card) { return card == 2 || card == 4 ? kNetworkAudioCardType : 1; };
    FramePolling polling;
    TickActions a = polling.OnTick(kFrameTimerId, c);
    EXPECT_EQ(a.cardTypeItems, 4) << "due from the start";
    EXPECT_TRUE(a.netCardRecords.empty()) << "waits for the types";
    a = polling.OnTick(kFrameTimerId, c);
    EXPECT_EQ(a.cardTypeItems, 0);
    // Stands for the card types having arrived; until then no channel records are asked for.
    polling.CardTypes().ClearRunning();
    a = polling.OnTick(kFrameTimerId, c);
    EXPECT_EQ(a.netCardRecords, (std::vector<int>{2, 4}));
    a = polling.OnTick(kFrameTimerId, c);
    EXPECT_TRUE(a.netCardRecords.empty()) << "once per check";
    // The timer starts a new check after the first one is through.
    a = polling.OnTick(kPollTimerCardTypes, c);
    EXPECT_EQ(a.cardTypeItems, 4);

    // Without the network audio cards no channel records are asked for;
    // without card types nothing at all; outside ONLINE the check waits.
    PollConditions noLumo = Online({64});
    noLumo.ioCards = 4;
    noLumo.cardType = c.cardType;
    FramePolling other;
    other.OnTick(kFrameTimerId, noLumo);
    other.CardTypes().ClearRunning();
    EXPECT_TRUE(other.OnTick(kFrameTimerId, noLumo).netCardRecords.empty());
    PollConditions noTypes = Online({});
    noTypes.ioCards = 4;
    EXPECT_EQ(FramePolling().OnTick(kFrameTimerId, noTypes).cardTypeItems, 0);
    PollConditions offline = c;
    offline.online = false;
    FramePolling waiting;
    EXPECT_EQ(waiting.OnTick(kFrameTimerId, offline).cardTypeItems, 0);
    // The check is kept, not dropped, and can run once the mode is ONLINE.
    EXPECT_TRUE(waiting.CardTypes().IsDue());
}

TEST(FramePolling, WaitWithPumpingUsesTheInjectedClock)
{
    FakeClock clock;
    int pumps = 0;
    // Each pump moves the clock by 100 ms, so the 5 s limit is reached after 50 pumps without any
    // real waiting.
    const auto pump = [&] {
        ++pumps;
        clock.now += 100ms;
    };
    EXPECT_FALSE(WaitWithPumping([] { return false; }, pump, 5s, clock.Fn()));
    EXPECT_EQ(pumps, 50);
    pumps = 0;
    // The condition is looked at between pumps, and the wait ends as soon as it holds, well before
    // the limit.
    EXPECT_TRUE(WaitWithPumping([&] { return pumps == 3; }, pump, 5s, clock.Fn()));
    EXPECT_EQ(pumps, 3);
}
