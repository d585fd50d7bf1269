#pragma once
// The decisions of the frame's command table that need no window: which
// view a view command opens (or which information box it shows instead),
// the restricted diagnostic views, the edit commands routed to the active
// view, the firmware download commands, the item whose alpha "edit current
// alpha" opens, the font steps, the keypanel option waits and the entries
// the hidden factory command accepts, and which commands are disabled for
// want of a handler. The frame asks here and acts.

#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shell/FramePolling.h" // PollClock
#include "shell/History.h" // kViewKindCount

class CContext;

// ---- Commands without a handler ----

// The commands the frame itself carries out without a registered handler
// (its switch of small commands).
const std::set<int>& CommandsWithHandlers();
// A command nobody registered a handler for is disabled, save the frame's
// own small commands and the framework's (ids up to 18).
inline bool IsCommandGated(int commandId)
{
    return commandId > 18 && CommandsWithHandlers().count(commandId) == 0;
}

// ---- View commands ----

enum class ViewCondition {
    Always,
    Count,              // the count of countKind is not zero
    Capability,         // capability is present
    CapabilityAndCount, // both
    Online,             // only in ONLINE mode
};

struct ViewCommand {
    int id;
    int viewKind;
    int item;
    ViewCondition condition;
    int countKind = -1;              // item kind counted
    int capability = -1;
    const char* noItemsText = nullptr; // information box when the count is zero
    bool remembersDeviceKind = false;  // version views: item is the device kind
};

// The table of view commands, in menu order.
const std::vector<ViewCommand>& ViewCommands();
const ViewCommand* FindViewCommand(int commandId);

// What the frame knows when a view command runs.
struct ViewCommandEnv {
    int appMode = 1;
    std::function<bool(int bit)> hasCapability;
    std::function<int(int kind)> count;
};

struct ViewCommandOutcome {
    bool open = false;
    int viewKind = -1;
    int item = 0;
    const char* info = nullptr; // shown instead of a view
    bool rememberDeviceKind = false;
};

ViewCommandOutcome DecideViewCommand(const ViewCommand& command, const ViewCommandEnv& env);

// ---- Restricted diagnostic views ----

constexpr int kCmdMemoryView = 32848;
constexpr int kCmdDebugTerminal = 32981;
constexpr int kCmdCommDiagnostics = 32836;
constexpr int kCmdMessageTrace = 32979;

struct DiagnosticEnv {
    bool online = false;
    bool debugTerminalCapability = false; // capability 66
    bool allowDebugTerminal = false;      // preference "AllowDebugTerminal"
    bool restrictionsInForce = false;
    bool restrictionsLoaded = false;
    std::function<bool(int feature)> featureAllowed;
    bool unlocked = false; // the preferences password was given
};

struct DiagnosticOutcome {
    enum class Action { Nothing, Show, Report } action = Action::Nothing;
    int errorKind = -1;
    const char* text = nullptr;
};

DiagnosticOutcome DecideDiagnostic(int commandId, const DiagnosticEnv& env);

// ---- Edit commands routed to the active view ----

struct EditCommand {
    int id;
    uint32_t message;   // sent to the view: wParam 0 asks, 1 performs
    bool commitFirst;   // the command preamble runs first
    bool refusedReadOnly; // refused in VIEW and SERVER state
};

constexpr uintptr_t kEditQuery = 0;
constexpr uintptr_t kEditPerform = 1;

const EditCommand* FindEditCommand(int commandId);
bool IsEditAllowedInState(const EditCommand& command, bool view, bool server);

// ---- Firmware download ----

// Sent to the active view to start a download; lParam 0 firmware, 1 LUMO-1, 2 LUMO-IO.
constexpr uint32_t kMsgStartFirmwareDownload = 0x8407;

struct FirmwareEnv {
    bool online = false;
    bool capability0 = false;
    bool capability63 = false;
    bool allowFirmwareDownload = false;
    bool keypanelViewActive = false;
};

// The lParam of the message to send, or none.
std::optional<intptr_t> FirmwareDownloadArgument(int commandId, const FirmwareEnv& env);

// ---- Editing the current item's alpha ----

struct AlphaTarget {
    int kind;
    int item;
    friend bool operator==(const AlphaTarget&, const AlphaTarget&) = default;
};

// The resource kind and item of the current view's static context.
std::optional<AlphaTarget> EditAlphaTarget(int viewKind, const CContext& context);

constexpr const char* kAlphaViewRestrictedText = "Access to that alpha view is restricted.";
constexpr int kAlphaViewRestrictedKind = 9;
// Sent to the active view after an alpha was edited (membership views refill).
constexpr uint32_t kMsgAlphaEdited = 0x8518;

// ---- Font size steps ----

// One rung up or down the ladder of the current kind's size. Without apply
// only answers whether a step is possible; with apply the new size goes to
// every kind (sameForAll) or the current one.
bool StepViewFontSize(std::array<int, kViewKindCount>& sizes, int viewKind, bool up, bool sameForAll, bool apply);

// ---- Keypanel option waits ----

constexpr int kCmdKeypanelScreenSaver = 32936;
constexpr int kCmdKeypanelMenuPassword = 32940;
constexpr int kCmdDalvexPassword = 33028;
// How long a keypanel option command waits for its data.
constexpr std::chrono::seconds kKeypanelOptionWait{4};

// The request manager slot whose items the command marks (screen saver,
// menu passwords, system password); -1 for other commands.
int KeypanelOptionManagerSlot(int commandId);

// Pumps until waiting() turns false or more than limit has passed on the
// monotonic clock now(). True when the wait ended because the flag cleared.
bool PumpUntilCleared(const std::function<bool()>& waiting, const std::function<void()>& pump,
                      const PollClock& now, std::chrono::milliseconds limit);

// ---- The hidden factory command ----

constexpr int kCmdFactory = 32894;
// The control request that makes the intercom run its factory initialisation.
constexpr int kFactoryControlRequest = 19;
constexpr const char* kFirstBirthdayRestrictedText = "First birthday is restricted.";
constexpr int kFirstBirthdayRestrictedKind = 3;
constexpr const char* kFactoryPendingChangesText =
    "You have made changes to the ONLINE setup that have not yet been sent to the intercom.  These changes will be "
    "discarded if you continue.";

// The two accepted entries come from the settings ("installInfo" below the
// profile root); these shipped values apply while a value is absent and are
// never written there.
constexpr const char* kFactoryInstallKey = "installInfo";
constexpr const char* kFactoryPhraseValue = "FactoryPhrase";
constexpr const char* kFactoryCodeRuleValue = "FactoryCodeRule";
constexpr const char* kShippedFactoryPhrase = "Erase Intercom Setup";
constexpr const char* kShippedFactoryCodeRule = "QX%y%j";

// The access code of a date: the rule with %Y (four-digit year), %y (two
// digits), %m (month), %d (day of month) and %j (day of year, three digits)
// filled in, %% a percent sign; anything else is taken as written.
std::string FactoryAccessCode(const std::string& rule, const std::tm& date);

struct FactoryEntries {
    std::string phrase;
    std::string accessCode;
};
// The entries in force on the date, from the settings or the shipped values.
FactoryEntries CurrentFactoryEntries(const std::tm& date);
// Letter case counts; an empty entry is never accepted.
bool IsFactoryEntryAccepted(const std::string& entry, const FactoryEntries& entries);

enum class FactoryStep { Nothing, ReportRestricted, Run };
FactoryStep DecideFactoryCommand(bool viewOrServer, bool featureAllowed, bool online, bool allowFirstBirthday);

// ---- Pick-mode cursors ----

// 0 the default cursor handling; 1, 2, 3 the frame's pick cursors.
int PickModeCursor(bool pickMode, bool overClientOrNowhere, bool ctrl, bool shift, bool alt);
