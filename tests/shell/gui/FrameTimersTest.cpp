/*
 * These tests drive the main frame's timers, pauses and status bar mostly by calling its handlers
 * directly, with a clock that moves when a test adds to it. The fixture's frame reads that clock,
 * while message boxes land in a scripted prompt whose record shows whether a pause was announced.
 * Preferences, intercom capabilities and reply flags are shared by the whole program, so each test
 * has to leave them as the next expects. Where a handler posts its work instead of doing it,
 * events must be pumped before the result is checked.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "ScopedRestore.h"
#include "EventPump.h"
#include "ScriptedPrompt.h"
#include "comm/ReplyDispatcher.h"
#include "platform/Registry.h"
#include "platform/WindowMessages.h"
#include "icom/Preferences.h"
#include "icom/Intercom.h"
#include "platform/Profile.h"
#include "shell/gui/MainFrame.h"
#include "ui/gui/ZunStatusBar.h"

using namespace std::chrono_literals;

namespace {
// Compared for exact equality in PauseBoxes, so a change of wording in the frame makes the counts
// drop to zero.
constexpr const char* kPausedText = "Application auto-refresh paused.\n\nClick OK to resume refresh.";

} // namespace

// A frame on a clock the test moves; the preferences it changes are put
// back afterwards.
class FrameTimers : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = CurrentPreferences().general;
        frame.SetPollClock([this] { return now; });
        // Stamped after the clock is replaced, so that idle time is counted from the test's own
        // start and not from the real steady clock.
        frame.StampInput();
    }
    void TearDown() override
    {
        CurrentPreferences().general = saved;
        for (int bit : {86, 87})
            CIntercom::Current().SetCapability(bit, false);
        ProgramReplyFlags().loggedIn = false;
    }
    void GoOnline() { frame.Mode().appMode = kAppModeOnline; }
    int PauseBoxes() const
    {
        // The count runs over the whole test and is not reset between steps, which is why later
        // checks expect 2 and not 1.
        int n = 0;
        for (const auto& q : prompt.asked)
            n += q.text == kPausedText;
        return n;
    }

    GeneralPreferences saved;
    ScriptedPrompt prompt;
    // Declared before the frame: members are destroyed in reverse order, so the clock the frame's
    // callback reads outlives it, as does the prompt.
    std::chrono::steady_clock::time_point now{};
    CMainFrame frame;
};

TEST(FrameStart, StartRunsTheFrameAndPollTimersAndTheFirstTickSwitchesToFile)
{
    // A program that does not connect at start: its own settings say so
    // before the frame reads them.
    Registry registry;
    SetProfileRegistry(&registry);
    // Declared after the registry, so it runs first at scope end and the program never holds a
    // pointer to a destroyed registry.
    const AtScopeEnd registryBack([] { SetProfileRegistry(nullptr); });
    WriteProfileString(CurrentUserKey() + "\\startup", "AutoConnectAtStart", "N");
    WriteProfileString(CurrentUserKey() + "\\startup", "AutoEnterServerMode", "N");
    CurrentPreferences() = AppPreferences();
    {
        // The inner block destroys the frame while its registry is still set and before the
        // preferences are reset.
        CMainFrame frame;
        ASSERT_TRUE(frame.FirstTickSwitchesToFile());
        EXPECT_EQ(frame.StartTimers(), 0);
        EXPECT_TRUE(frame.IsFrameTimerRunning());
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(frame.PollTimer(i).IsRunning());
            EXPECT_EQ(frame.PollTimer(i).ActiveTimerId(), kPollTimerIds[size_t(i)]);
        }
        // The immediate tick is posted, not run inside the start.
        EXPECT_TRUE(frame.FirstTickSwitchesToFile());
        EXPECT_TRUE(PumpWithDeletionsUntil([&] { return !frame.FirstTickSwitchesToFile(); }));
        EXPECT_EQ(frame.Mode().appMode, kAppModeFile);
        EXPECT_EQ(frame.windowTitle(), QStringLiteral("Qorvix - [Untitled]"));
    }
    CurrentPreferences() = AppPreferences();
}

TEST_F(FrameTimers, LampsLightOnTrafficAndGoOutAtTheirTimer)
{
    frame.Target().Post(Msg::LinkLamps, 1, 0);
    frame.Target().Post(Msg::LinkLamps, 3, 0);
    frame.Target().Post(Msg::LinkLamps, 7, 0); // no such lamp
    // The lamp messages are queued, so nothing is lit until the events run.
    QApplication::processEvents();
    EXPECT_TRUE(frame.StatusBar().IsReceiveLamp());
    EXPECT_TRUE(frame.StatusBar().IsReceiveErrorLamp());
    EXPECT_FALSE(frame.StatusBar().IsTransmitLamp());
    EXPECT_TRUE(frame.IsLampTimerRunning(1));
    // The lamp timers run in real time, not on the fixture's clock, so the test waits for both
    // lamps to go out.
    EXPECT_TRUE(PumpWithDeletionsUntil([&] { return !frame.StatusBar().IsReceiveLamp() && !frame.StatusBar().IsReceiveErrorLamp(); }));
    EXPECT_FALSE(frame.IsLampTimerRunning(1));
    EXPECT_FALSE(frame.IsLampTimerRunning(3));
}

TEST_F(FrameTimers, InactivityPausesOnceAndInputAfterOkStartsTheCountAgain)
{
    CurrentPreferences().general.PauseOnInactivity = true;
    CurrentPreferences().general.InactivityThreshold = 2;
    GoOnline();
    // Idle time is now 2 minutes against a threshold of 2, and the pause needs more than the
    // threshold.
    now += 2min;
    frame.OnTimer(kFrameTimerId);
    QApplication::processEvents();
    EXPECT_EQ(PauseBoxes(), 0) << "exactly the threshold";

    now += 1min;
    frame.OnTimer(kFrameTimerId);
    // Two timers tick at 3 idle minutes before any event is pumped, and together they must bring
    // up just one box.
    frame.OnTimer(kPollTimerUsers);
    QApplication::processEvents();
    EXPECT_EQ(PauseBoxes(), 1);
    EXPECT_EQ(frame.PollingPauseState(), kPauseRunning) << "OK resumed";

    // The clock has not moved since OK. Had OK not restarted the count, the idle time would still
    // be 3 minutes and this tick would pause again.
    frame.OnTimer(kFrameTimerId);
    QApplication::processEvents();
    EXPECT_EQ(PauseBoxes(), 1);
    // One second over is enough: 121 seconds against 120, so the comparison is not rounded to
    // whole minutes.
    now += 2min + 1s;
    frame.OnTimer(kFrameTimerId);
    QApplication::processEvents();
    EXPECT_EQ(PauseBoxes(), 2);

    // Outside ONLINE the idle time pauses nothing.
    frame.Mode().appMode = kAppModeFile;
    now += 10min;
    frame.OnTimer(kFrameTimerId);
    QApplication::processEvents();
    EXPECT_EQ(PauseBoxes(), 2);
}

TEST_F(FrameTimers, PauseKeyAndCommandPauseOnlyWhileOnline)
{
    // Keys reach the frame while its window is the active one.
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QTest::keyClick(&frame, Qt::Key_Pause);
    EXPECT_EQ(PauseBoxes(), 0);
    GoOnline();
    QTest::keyClick(&frame, Qt::Key_Pause);
    EXPECT_EQ(PauseBoxes(), 1);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].icon, PromptIcon::Information);
    EXPECT_EQ(frame.PollingPauseState(), kPauseRunning);
    // The command without a menu entry, as the inactivity check posts it.
    frame.OnCommand(kCmdPauseAutoRefresh);
    EXPECT_EQ(PauseBoxes(), 2);
}

TEST_F(FrameTimers, MinimizeAndFocusLossPauses)
{
    struct Case {
        const char* name;
        bool onMinimize;
        int minimized;
    };
    for (const Case& c : {Case{"PauseOnMinimize on", true, kPauseMinimized}, Case{"off", false, kPauseRunning}}) {
        SCOPED_TRACE(c.name);
        CurrentPreferences().general.PauseOnMinimize = c.onMinimize;
        GoOnline();
        frame.show();
        frame.showMinimized();
        QApplication::processEvents();
        EXPECT_EQ(frame.PollingPauseState(), c.minimized);
        frame.showNormal();
        QApplication::processEvents();
        EXPECT_EQ(frame.PollingPauseState(), kPauseRunning);
    }

    // A focus-loss pause is left only by activation.
    CurrentPreferences().general.PauseOnLostFocus = true;
    frame.OnActivateApp(false);
    EXPECT_EQ(frame.PollingPauseState(), kPauseFocusLost);
    // Restoring the window ends a minimize pause, as in the loop above, but must leave this one
    // alone.
    frame.OnRestored();
    EXPECT_EQ(frame.PollingPauseState(), kPauseFocusLost);
    now += 5min;
    frame.OnActivateApp(true);
    EXPECT_EQ(frame.PollingPauseState(), kPauseRunning);
}

TEST_F(FrameTimers, UsersPaneStaysEmptyWhileALoginIsMissing)
{
    GoOnline();
    CIntercom::Current().SetCapability(86, true);
    CIntercom::Current().SetCapability(87, true);
    const QString users = QStringLiteral("USERS:3");
    // The pane is filled first, so finding it empty proves that the tick cleared it.
    frame.StatusBar().SetPaneText(kUsersPaneIndex, users);
    frame.OnTimer(kPollTimerUsers);
    EXPECT_TRUE(frame.StatusBar().GetPaneText(kUsersPaneIndex).isEmpty());

    // Once the intercom took the login the users are asked for and the
    // pane keeps what their reply wrote.
    ProgramReplyFlags().loggedIn = true;
    // The earlier tick emptied the pane, so the text is put back to stand for a reply.
    frame.StatusBar().SetPaneText(kUsersPaneIndex, users);
    frame.OnTimer(kPollTimerUsers);
    EXPECT_EQ(frame.StatusBar().GetPaneText(kUsersPaneIndex), users);
}

TEST_F(FrameTimers, SendRequestAndWaitOutsideOnlineAnswersAtOnce)
{
    frame.Mode().appMode = kAppModeFile;
    // Real elapsed time is measured here, because the fixture's clock stands still during the
    // call.
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(frame.SendRequestAndWait(34, 5, 0));
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_FALSE(frame.InPumpingWait());
    // ONLINE without a link nothing can answer.
    GoOnline();
    // Checked only when the frame has no link object; otherwise this part is skipped.
    if (!frame.Comm()) {
        EXPECT_FALSE(frame.SendRequestAndWait(34, 5, 0));
    }
}
