#pragma once
// What the frame's timers decide while the program keeps the intercom's
// picture fresh: which control requests each poll tick queues, when polling
// pauses and resumes, when the link lamps go out, how a full refresh moves
// from the upload to the remote-alphas walk and back to idle. Time comes
// from an injected monotonic clock; the frame only carries the decisions
// out on the link and the widgets.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

using PollClock = std::function<std::chrono::steady_clock::time_point()>;
// The real monotonic clock.
std::chrono::steady_clock::time_point SteadyNow();

// Timer ids of the frame.
constexpr int kFrameTimerId = 1;
// The "post a timer tick now" id: Connect and Change Intercom use it to run
// the going-online step at once.
constexpr int kImmediateTickId = 50;
constexpr int kFirstLampTimerId = 16;
constexpr int kLampCount = 4;
constexpr int kLampPeriodMs = 250;
// Periods of the poll timers 56..59, in order.
constexpr std::array<int, 4> kPollPeriodsMs = {300000, 20000, 20000, 5000};
constexpr int kPollTimerLogState = 56;
constexpr int kPollTimerNetwork = 57;
constexpr int kPollTimerCardTypes = 58;
constexpr int kPollTimerUsers = 59;
constexpr std::array<int, 4> kPollTimerIds = {kPollTimerLogState, kPollTimerNetwork, kPollTimerCardTypes,
                                              kPollTimerUsers};
constexpr int kFrameTimerPeriodMs = 1000;

constexpr int kCmdPauseAutoRefresh = 32999;
// The status bar pane of the connected-users count.
constexpr int kUsersPaneIndex = 8;
// The active view's refresh message and the hint of a finished refresh.
constexpr uint32_t kMsgRefreshView = 0x8401;
constexpr uintptr_t kRefreshFinishedHint = 9;

// Control requests and manager slots the polls use.
namespace PollRequest {
constexpr int kRemoteAlphas = 5;         // alphas of a matrix, data word below
constexpr int kLogState = 14;            // intercom logging state
constexpr int kTrunkState = 21;
constexpr int kControllerAddresses = 26; // the controllers' network settings
constexpr int kOnlineUsers = 34;
constexpr int kLastControlSlot = 38;     // higher numbers are never answered
constexpr int kAnyAnswer = -1;           // waits for any answered mark
constexpr int kCardTypesSlot = 263;      // device type of an I/O card
constexpr int kNetCardSlot = 264;        // channel record of a network audio card
} // namespace PollRequest

// Capability bits the polls look at.
namespace PollCapability {
constexpr int kTrunkInspect = 47;
constexpr int kAutoRefreshAlphas = 58;
constexpr int kLumoSupport = 63;
constexpr int kCardTypes = 64;
constexpr int kQueryNetIP = 68;
constexpr int kAuthentication = 86;
constexpr int kLoginRequired = 87;
} // namespace PollCapability

// The feature a user needs for the standard logging poll.
constexpr int kStandardLoggingFeature = 169;
// Device type of a network audio card in the card table.
constexpr int kNetworkAudioCardType = 5;

// What one tick's decisions depend on.
struct PollConditions {
    bool online = false; // the mode is ONLINE
    bool server = false;
    bool view = false;
    bool linkUp = false;
    bool networkLink = false;
    bool intercomLogin = false; // the intercom accepted the user's login
    bool loggingAvailable = false;
    bool standardLogging = false; // "EnableStandardLogging"
    bool loggingFeature = false;  // the user may use standard logging
    std::function<bool(int bit)> hasCapability;
    int ioCards = 0;
    // Stored device type of card 1..ioCards.
    std::function<int(int card)> cardType;
};

// What the frame does for one tick.
struct TickActions {
    std::vector<int> controlRequests; // each set with data 0
    bool clearUsersPane = false;
    int cardTypeItems = 0;           // ask for the first n items of the card-types slot
    std::vector<int> netCardRecords; // cards whose channel record is queued
    int lampOff = -1;                // lamp whose timer ticked: off, timer killed
    bool frameTick = false;          // first-tick FILE switch and status message
};

// The polling pause: 0 running, 1 minimized, 2 focus lost, 3 inactivity.
enum PauseState : int { kPauseRunning = 0, kPauseMinimized = 1, kPauseFocusLost = 2, kPauseInactive = 3 };
enum class PauseChange { None, Suspend, Resume };
enum class PauseCommand { Ignore, StampOnly, Pause };

struct PausePreferences {
    bool onInactivity = false; // "PauseOnInactivity"
    bool onMinimize = true;    // "PauseOnMinimize"
    bool onLostFocus = false;  // "PauseOnLostFocus"
    int thresholdMinutes = 2;  // "InactivityThreshold"
};

// A pause is entered only while ONLINE; each state is left only by its own
// resume path, whatever mode or preference holds by then, so that the link
// is never left suspended.
class PollingPause {
public:
    explicit PollingPause(PollClock clock);

    int State() const { return m_state; }
    // The operator's last keyboard or mouse input is now.
    void StampInput() { m_lastInput = m_clock(); }
    std::chrono::steady_clock::time_point LastInput() const { return m_lastInput; }

    // Inactivity lasted strictly longer than the threshold while ONLINE and
    // running: the pause command is due.
    bool InactivityDue(bool online, const PausePreferences& prefs) const;

    PauseChange OnDeactivate(bool online, bool progressWindow, const PausePreferences& prefs);
    PauseChange OnActivate();
    PauseChange OnMinimize(bool online, const PausePreferences& prefs);
    // Maximize or restore.
    PauseChange OnRestore();
    // The pause command: Pause means state 3 is entered, the caller suspends
    // the link and shows the box; ResumeFromBox after its OK.
    PauseCommand OnPauseCommand(bool online, bool progressWindow);
    PauseChange ResumeFromBox();

private:
    PollClock m_clock;
    int m_state = kPauseRunning;
    std::chrono::steady_clock::time_point m_lastInput;
};

// The four link lamps: 0 write done, 1 read done, 2 write failed, 3 read
// failed. A lamp goes out at its timer's first tick; traffic while the
// timer runs does not rearm it.
class LinkLamps {
public:
    // Answers whether the lamp's timer is to be started (id 16 + lamp);
    // false for an unknown lamp or a timer already running.
    bool Light(int lamp);
    // The lamp whose timer this is (its id is cleared), else -1.
    int OnTimer(int timerId);
    bool IsTimerRunning(int lamp) const;
    // 0 when not running.
    int TimerId(int lamp) const;

private:
    std::array<int, kLampCount> m_timerIds{};
};

// The walk over the alphas of the trunked matrices after a full upload: one
// control request 5 at a time, 32 items per request.
struct RemoteAlphaSource {
    std::function<bool()> answered; // control request 5 answered
    std::function<bool(int matrix)> present;
    std::function<int(int kind, int matrix)> itemCount;
    int highestMatrix = 0;
};

class RemoteAlphasWalk {
public:
    // The item kinds in walk order.
    static constexpr std::array<int, 8> kKinds = {0, 1, 2, 14, 3, 4, 5, 9};
    static constexpr int kItemsPerRequest = 32;
    // The first request: the list of matrices (kind 7 of matrix 0).
    static constexpr int kMatrixListKind = 7;

    struct Step {
        int result = 0; // 1 while the walk goes on, 0 when finished
        // Set: clear the answered mark of request 5 and set it with this data.
        std::optional<uint32_t> request;
    };

    void Reset() { m_matrix = m_kindIndex = m_offset = 0; }
    Step Next(const RemoteAlphaSource& source);

    int Matrix() const { return m_matrix; }
    int KindIndex() const { return m_kindIndex; }
    int Offset() const { return m_offset; }

private:
    int m_matrix = 0;
    int m_kindIndex = 0;
    int m_offset = 0;
};

// The full refresh: idle, uploading, optionally the remote phase, idle.
class RefreshTracker {
public:
    struct Update {
        bool notifyViews = false; // 0x8401 hint 9 to the view, palette refreshed
        bool changed = false;     // the status message changes
    };

    bool IsRefreshing() const { return m_refreshing; }
    bool IsRemotePhase() const { return m_remote; }
    RemoteAlphasWalk& Walk() { return m_walk; }

    // A full upload was started.
    void Begin();
    void Clear();
    // With automatic alpha refresh: the refresh lasts while the link is busy
    // or has upload requests pending.
    Update UpdateAuto(bool busyOrPending);
    // Without it; step runs one remote-alphas step (its result).
    Update UpdateManual(bool uploadPending, bool trunking, const std::function<int()>& step);

private:
    bool m_refreshing = false;
    bool m_remote = false;
    RemoteAlphasWalk m_walk;
};

// The I/O card type check: due at start and on every tick of timer 58.
class CardTypeCheck {
public:
    void Tick(int timerId, const PollConditions& c, TickActions& out);
    // The card types reply arrived.
    void ClearRunning() { m_running = false; }
    bool IsDue() const { return m_due; }
    bool IsRunning() const { return m_running; }
    bool IsPerCardDue() const { return m_perCardDue; }

private:
    bool m_due = true;
    bool m_running = false;
    bool m_perCardDue = true;
};

// The decisions of one tick of any timer id (inactivity excluded).
class FramePolling {
public:
    TickActions OnTick(int timerId, const PollConditions& c);

    LinkLamps& Lamps() { return m_lamps; }
    const LinkLamps& Lamps() const { return m_lamps; }
    CardTypeCheck& CardTypes() { return m_cards; }

private:
    LinkLamps m_lamps;
    CardTypeCheck m_cards;
};

// Waits for done() with pump() between looks until the limit has passed on
// the clock; answers done() as last seen. A limit of 0 or less looks once.
bool WaitWithPumping(const std::function<bool()>& done, const std::function<void()>& pump,
                     std::chrono::steady_clock::duration limit, const PollClock& clock);
