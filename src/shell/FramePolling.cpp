/*
 * Decides what timer ticks, window events and refresh progress lead to, and returns the decisions
 * for the caller to carry out. OnTick gathers one tick's actions from the poll timers, the card
 * type check and the lamps, which keep their state between ticks. The polling pause is a separate
 * state machine driven by window events and the injected clock. A manual refresh passes from the
 * upload to a caller-supplied step, which can drive the remote-alphas walk, until that step
 * returns 0.
 */
#include "shell/FramePolling.h"

std::chrono::steady_clock::time_point SteadyNow() { return std::chrono::steady_clock::now(); }

// ---- pause

PollingPause::PollingPause(PollClock clock) : m_clock(std::move(clock)), m_lastInput(m_clock()) {}

bool PollingPause::InactivityDue(bool online, const PausePreferences& prefs) const
{
    if (!prefs.onInactivity || !online || m_state != kPauseRunning)
        return false;
    // With a threshold of 2 minutes, exactly 120 seconds of idleness is not yet due. The time
    // counts from the last StampInput, or from construction.
    return m_clock() - m_lastInput > std::chrono::minutes(prefs.thresholdMinutes);
}

PauseChange PollingPause::OnDeactivate(bool online, bool progressWindow, const PausePreferences& prefs)
{
    if (!prefs.onLostFocus || !online || progressWindow || m_state != kPauseRunning)
        return PauseChange::None;
    m_state = kPauseFocusLost;
    return PauseChange::Suspend;
}

PauseChange PollingPause::OnActivate()
{
    if (m_state != kPauseFocusLost)
        return PauseChange::None;
    m_state = kPauseRunning;
    // Without this stamp the time spent away would count as idle, and the next inactivity check
    // could pause polling again at once.
    StampInput();
    return PauseChange::Resume;
}

PauseChange PollingPause::OnMinimize(bool online, const PausePreferences& prefs)
{
    if (!prefs.onMinimize || !online || m_state != kPauseRunning)
        return PauseChange::None;
    // One state holds one reason, so the first pause wins: minimizing after a focus-loss pause
    // changes nothing, and OnActivate, not OnRestore, then resumes.
    m_state = kPauseMinimized;
    return PauseChange::Suspend;
}

PauseChange PollingPause::OnRestore()
{
    if (m_state != kPauseMinimized)
        return PauseChange::None;
    m_state = kPauseRunning;
    StampInput();
    return PauseChange::Resume;
}

PauseCommand PollingPause::OnPauseCommand(bool online, bool progressWindow)
{
    if (!online || m_state != kPauseRunning)
        return PauseCommand::Ignore;
    // Stamped before the progress window is considered, so a pause refused because of that window
    // is not due again until another full threshold has passed.
    StampInput();
    if (progressWindow)
        return PauseCommand::StampOnly;
    m_state = kPauseInactive;
    return PauseCommand::Pause;
}

PauseChange PollingPause::ResumeFromBox()
{
    if (m_state != kPauseInactive)
        return PauseChange::None;
    m_state = kPauseRunning;
    // Answering the box is the operator's input: the idle time starts again.
    StampInput();
    return PauseChange::Resume;
}

// ---- lamps

bool LinkLamps::Light(int lamp)
{
    // A nonzero id marks a running timer. Lamp 2 gets id 18, and lighting it again answers false
    // until OnTimer clears the id.
    if (lamp < 0 || lamp >= kLampCount || m_timerIds[size_t(lamp)] != 0)
        return false;
    m_timerIds[size_t(lamp)] = kFirstLampTimerId + lamp;
    return true;
}

// Accepts the id of any timer: 18 gives lamp 2, while 50 gives index 34, out of range, and so -1.
int LinkLamps::OnTimer(int timerId)
{
    const int lamp = timerId - kFirstLampTimerId;
    if (lamp < 0 || lamp >= kLampCount)
        return -1;
    m_timerIds[size_t(lamp)] = 0;
    return lamp;
}

bool LinkLamps::IsTimerRunning(int lamp) const { return TimerId(lamp) != 0; }

int LinkLamps::TimerId(int lamp) const
{
    return lamp >= 0 && lamp < kLampCount ? m_timerIds[size_t(lamp)] : 0;
}

// ---- remote alphas

RemoteAlphasWalk::Step RemoteAlphasWalk::Next(const RemoteAlphaSource& source)
{
    // Matrix 0 marks a walk not yet started. With the offset still 0, the first request's data is
    // 0x00070001: kind 7, item 1.
    if (m_matrix == 0) {
        // The list of the trunked matrices first.
        m_matrix = 1;
        return {1, (uint32_t(kMatrixListKind) << 16) | uint32_t(m_offset + 1)};
    }
    // Keeps one request outstanding: until the answer comes, the walk reports that it goes on but
    // sends nothing.
    if (!source.answered())
        return {1, std::nullopt};
    // A nonzero offset means this kind was already requested, so even an empty kind gets one
    // request. With 40 items, requests start at items 1 and 33; then offset 64 passes 40 and the
    // next kind begins. After the last kind the matrix number rises.
    if (m_offset != 0 && m_offset >= source.itemCount(kKinds[size_t(m_kindIndex)], m_matrix)) {
        m_offset = 0;
        if (++m_kindIndex == int(kKinds.size())) {
            m_kindIndex = 0;
            ++m_matrix;
        }
    }
    while (m_matrix <= source.highestMatrix && !source.present(m_matrix))
        ++m_matrix;
    if (m_matrix > source.highestMatrix)
        return {0, std::nullopt};
    // Matrix in the top byte, kind in the next, 1-based first item in the low 16 bits: matrix 2,
    // kind 14, offset 32 gives 0x020E0021.
    const uint32_t data = (uint32_t(m_matrix) << 24) | (uint32_t(kKinds[size_t(m_kindIndex)]) << 16) |
                          uint32_t(m_offset + 1);
    m_offset += kItemsPerRequest;
    return {1, data};
}

// ---- refresh

void RefreshTracker::Begin()
{
    m_refreshing = true;
    m_remote = false;
}

void RefreshTracker::Clear()
{
    m_refreshing = false;
    m_remote = false;
    m_walk.Reset();
}

RefreshTracker::Update RefreshTracker::UpdateAuto(bool busyOrPending)
{
    Update u;
    const bool was = m_refreshing;
    m_refreshing = busyOrPending;
    u.changed = was != m_refreshing;
    // Views are told only when the refresh ends, while the status message changes at its start as
    // well.
    u.notifyViews = was && !m_refreshing;
    return u;
}

RefreshTracker::Update RefreshTracker::UpdateManual(bool uploadPending, bool trunking, const std::function<int()>& step)
{
    Update u;
    if (!m_refreshing)
        return u;
    if (m_remote) {
        if (step() != 0)
            return u;
        Clear();
        u.changed = u.notifyViews = true;
        return u;
    }
    if (uploadPending)
        return u;
    // With trunking the refresh stays active for the remote phase, yet the views are notified now,
    // so they can show the uploaded data before the walk begins on the next call.
    if (trunking)
        m_remote = true;
    else
        Clear();
    u.changed = u.notifyViews = true;
    return u;
}

// ---- card types

void CardTypeCheck::Tick(int timerId, const PollConditions& c, TickActions& out)
{
    if (!c.hasCapability || !c.hasCapability(PollCapability::kCardTypes))
        return;
    // Only this timer makes the check due, but any later tick may send it, so a check that falls
    // due offline waits until the mode is ONLINE.
    if (timerId == kPollTimerCardTypes)
        m_due = true;
    const bool lumo = c.hasCapability(PollCapability::kLumoSupport);
    if (m_due && c.online) {
        m_due = false;
        m_perCardDue = lumo;
        m_running = true;
        out.cardTypeItems = c.ioCards;
    }
    // The block above has just set m_running, so the per-card step waits for ClearRunning and
    // works from the stored types after the reply.
    if (m_perCardDue && !m_running && c.online) {
        m_perCardDue = false;
        for (int card = 1; card <= c.ioCards; ++card)
            if (lumo && c.cardType && c.cardType(card) == kNetworkAudioCardType)
                out.netCardRecords.push_back(card);
    }
}

// ---- ticks

TickActions FramePolling::OnTick(int timerId, const PollConditions& c)
{
    TickActions out;
    // A missing capability callback counts as no capability, so callers may leave it unset.
    const auto cap = [&c](int bit) { return c.hasCapability && c.hasCapability(bit); };
    // An intercom that demands a login answers these polls only after it.
    const bool loginMissing = cap(PollCapability::kLoginRequired) && !c.intercomLogin;
    switch (timerId) {
    case kPollTimerLogState:
        if (c.loggingAvailable && !c.view && !c.server && c.standardLogging && c.loggingFeature)
            out.controlRequests.push_back(PollRequest::kLogState);
        break;
    case kPollTimerNetwork:
        if (c.linkUp && c.networkLink && cap(PollCapability::kQueryNetIP))
            out.controlRequests.push_back(PollRequest::kControllerAddresses);
        // A missing login blocks this poll only when the intercom also has the authentication
        // capability; the users poll below needs both that capability and no missing login.
        if (c.online && cap(PollCapability::kTrunkInspect) && !(cap(PollCapability::kAuthentication) && loginMissing))
            out.controlRequests.push_back(PollRequest::kTrunkState);
        break;
    case kPollTimerUsers:
        if (!c.online || !cap(PollCapability::kAuthentication) || loginMissing)
            out.clearUsersPane = true;
        else
            out.controlRequests.push_back(PollRequest::kOnlineUsers);
        break;
    default: break;
    }
    // Runs on each tick, whatever the timer, because a due check is sent by the first tick that
    // finds the mode ONLINE.
    m_cards.Tick(timerId, c, out);
    const int lamp = m_lamps.OnTimer(timerId);
    // Lamp ids 16 to 19 and poll ids 56 to 59 do not overlap. Any other id, such as 1 or 50,
    // becomes a frame tick.
    if (lamp >= 0)
        out.lampOff = lamp;
    else if (timerId != kPollTimerLogState && timerId != kPollTimerNetwork && timerId != kPollTimerCardTypes &&
             timerId != kPollTimerUsers)
        out.frameTick = true;
    return out;
}

bool WaitWithPumping(const std::function<bool()>& done, const std::function<void()>& pump,
                     std::chrono::steady_clock::duration limit, const PollClock& clock)
{
    const auto end = clock() + limit;
    while (!done()) {
        // The limit is tested only between pumps, so a long pump can overrun it. The last look at
        // done() catches a result that came in since the loop's test.
        if (clock() >= end)
            return done();
        pump();
    }
    return true;
}
