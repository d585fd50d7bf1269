/*
 * Decides whether commands may run and with which arguments, and leaves carrying them out to the
 * caller. Commands that open a view are rows of one table: FindViewCommand finds the row and
 * DecideViewCommand checks it against the environment passed in. Diagnostics, editing, firmware,
 * alpha editing, font sizes and the factory command have decision functions of their own. State
 * comes in through arguments, except that CurrentFactoryEntries reads the profile.
 */
#include "shell/CommandTable.h"

#include <algorithm>
#include <cstdio>

#include "icom/ItemKind.h"
#include "icom/Rights.h"
#include "shell/AppMode.h"
#include "platform/Profile.h"
#include "ui/Context.h"

namespace {

using VC = ViewCondition;

// Without a text the command is refused silently when there are no items.
ViewCommand Counted(int id, int viewKind, int item, int countKind, const char* text = nullptr)
{
    return {id, viewKind, item, VC::Count, countKind, -1, text};
}

// A countKind below 0 asks for the capability alone. Row 32931 needs only capability 100, while
// row 32890 needs capability 18 and at least one DMT102 item.
ViewCommand Gated(int id, int viewKind, int item, int capability, int countKind = -1)
{
    return {id, viewKind, item, countKind < 0 ? VC::Capability : VC::CapabilityAndCount, countKind, capability,
            nullptr};
}

ViewCommand Plain(int id, int viewKind, int item = 0) { return {id, viewKind, item, VC::Always, -1, -1, nullptr}; }

ViewCommand Online(int id, int viewKind, int item, bool device = false)
{
    ViewCommand c{id, viewKind, item, VC::Online, -1, -1, nullptr};
    c.remembersDeviceKind = device;
    return c;
}

std::vector<ViewCommand> BuildViewCommands()
{
    using namespace ItemKind;
    // The search takes the first row with a matching id, so ids must be unique. Several ids may
    // open the same view, as 32776 and 33026 do. The rows for view 13 differ in their item, which
    // is also the kind they count.
    return {
        Plain(32772, 0),
        Counted(32775, 1, 0, PartyLine, "There are no party lines specified in this intercom"),
        Counted(32776, 2, 0, IFB, "There are no IFBs specified in this intercom"),
        Counted(33026, 2, 0, IFB, "There are no IFBs specified in this intercom"),
        Plain(32808, 3),
        Gated(32931, 41, 0, 100),
        Gated(32932, 28, 0, 44),
        Counted(32777, 4, 0, SpecialList, "There are no special lists specified in this intercom"),
        Counted(32988, 36, 0, IFBSpecialList, "There are no IFB Special Lists specified in this intercom"),
        Counted(32778, 5, 0, GPIOutput, "There are no GPI outputs specified in this intercom"),
        Counted(32779, 7, 0, ISO, "There are no ISOs specified in this intercom"),
        Counted(32780, 9, 0, GPIInput, "There are no GPI inputs specified in this intercom"),
        Counted(32990, 35, 0, AssignmentGroup, "There are no Assignment Groups specified in this intercom"),
        Counted(32861, 10, 0, InterPanelDim, "There are no dim tables specified in this intercom"),
        Plain(32815, 16),
        Plain(33027, 38, 40),
        Plain(32868, 21, 36),
        Plain(32872, 23, 38),
        Plain(32867, 24, 39),
        Gated(32890, 25, 0, 18, DMT102),
        Gated(33005, 37, 0, 74, DMT102),
        Gated(33006, 39, 0, 94, DMT102),
        Gated(33068, 40, 0, 99, PXB16),
        Gated(32892, 26, 0, 22, UPLStatement),
        Gated(32893, 27, 0, 22, UPLResource),
        Counted(32803, 12, 0, Port),
        Counted(33011, 12, 0, Port),
        Counted(32797, 13, PartyLine, PartyLine),
        Counted(32798, 13, IFB, IFB),
        Counted(32998, 13, IFBSpecialList, IFBSpecialList),
        Counted(32799, 13, SpecialList, SpecialList),
        Counted(32800, 13, GPIOutput, GPIOutput),
        Counted(32801, 13, ISO, ISO),
        Counted(32994, 13, AssignmentGroup, AssignmentGroup),
        Counted(32871, 13, InterPanelDim, InterPanelDim),
        Counted(32870, 13, GPIInput, GPIInput),
        Counted(32891, 13, UPLResource, UPLResource),
        Counted(33047, 13, RWS, RWS),
        Counted(33045, 13, IOCard, IOCard),
        Online(32982, 18, 12),
        Online(32828, 18, 1),
        Online(32786, 18, 3), // item 10 with capability 18
        Online(32783, 18, 2),
        Online(32862, 18, 0),
        Online(32784, 18, 5),
        Online(32785, 18, 8),
        Online(32787, 18, 9),
        Online(32935, 30, 0),
        Online(32912, 32, 0),
        Online(32913, 31, 0),
        Online(32885, 19, 0, true),
        Online(32886, 19, 1, true),
        Online(32887, 19, 2, true),
        Online(33074, 19, 9, true),
    };
}

// The table gives this command item 3; with capability 18 DecideViewCommand opens item 10 instead.
constexpr int kCmdRwsDmtStatus = 32786;
constexpr int kRwsDmtStatusCapability = 18;
constexpr int kRwsDmtStatusItem = 10;

// Calling an empty std::function throws, so a check that was not supplied counts as No.
bool On(const std::function<bool(int)>& f, int v) { return f && f(v); }

} // namespace

const std::set<int>& CommandsWithHandlers()
{
    static const std::set<int> ids = {
        57665,                      // Exit
        57664,                      // About
        32877, 32878,               // Go Back, Go Forward
        32905, 32906, 32907, 32908, // font sizes
        32852, 32853,               // grow, shrink
        32949, 32950, 32941, 32942, 59393, // tool bars and status bar
        32953,                      // Error Information
        32951,                      // Release Notes
        33020, 33021, 33023, 33024, // customize a tool bar
    };
    return ids;
}

const std::vector<ViewCommand>& ViewCommands()
{
    // Built on the first call and constant afterwards, so the pointers FindViewCommand returns
    // stay valid.
    static const std::vector<ViewCommand> table = BuildViewCommands();
    return table;
}

const ViewCommand* FindViewCommand(int commandId)
{
    for (const ViewCommand& c : ViewCommands())
        if (c.id == commandId)
            return &c;
    return nullptr;
}

ViewCommandOutcome DecideViewCommand(const ViewCommand& command, const ViewCommandEnv& env)
{
    ViewCommandOutcome out;
    // Without a count function the count is 0, which refuses the rows that depend on it.
    const int count = command.countKind >= 0 && env.count ? env.count(command.countKind) : 0;
    switch (command.condition) {
    case VC::Always:
        break;
    case VC::Count:
        if (count <= 0) {
            // May be null, as for the Port rows, so the caller has to test it before showing it.
            out.info = command.noItemsText;
            return out;
        }
        break;
    case VC::Capability:
        if (!On(env.hasCapability, command.capability))
            return out;
        break;
    case VC::CapabilityAndCount:
        // Unlike the plain count condition, a missing item gives no message here.
        if (!On(env.hasCapability, command.capability) || count <= 0)
            return out;
        break;
    case VC::Online:
        if (env.appMode != kAppModeOnline)
            return out;
        break;
    }
    out.open = true;
    out.viewKind = command.viewKind;
    out.item = command.item;
    if (command.id == kCmdRwsDmtStatus && On(env.hasCapability, kRwsDmtStatusCapability))
        out.item = kRwsDmtStatusItem;
    out.rememberDeviceKind = command.remembersDeviceKind;
    return out;
}

// There are three kinds of answer: an empty outcome when the command does not apply, Show, or
// Report with a number and a text when a restriction stops it. Without a featureAllowed function
// no feature counts as allowed.
DiagnosticOutcome DecideDiagnostic(int commandId, const DiagnosticEnv& env)
{
    using A = DiagnosticOutcome::Action;
    const auto allowed = [&env](int feature) { return env.featureAllowed && env.featureAllowed(feature); };
    switch (commandId) {
    case kCmdMemoryView:
        if (!env.online)
            return {};
        // Restrictions that are in force but not yet loaded refuse the view, unless it is
        // unlocked.
        if (!env.restrictionsInForce || (env.restrictionsLoaded && allowed(kFeatureIcomMemoryView)) || env.unlocked)
            return {A::Show};
        return {A::Report, 6, "Memory view is restricted."};
    case kCmdDebugTerminal:
        if (!env.debugTerminalCapability || !env.allowDebugTerminal || !env.online)
            return {};
        // Does not look at restrictionsInForce: the feature must be allowed or unlocked in either
        // case.
        if (allowed(kFeatureIcomDebugTerminal) || env.unlocked)
            return {A::Show};
        return {A::Report, 12, "The debug terminal window is restricted."};
    case kCmdCommDiagnostics:
        // The memory view's test turned round, but with no online condition, so the statistics can
        // also be shown offline.
        if (env.restrictionsInForce && !env.unlocked &&
            (!env.restrictionsLoaded || !allowed(kFeatureIcomCommStats)))
            return {A::Report, 5, "Communications statistics is restricted."};
        return {A::Show};
    case kCmdMessageTrace:
        if (env.restrictionsInForce && !env.unlocked &&
            (!env.restrictionsLoaded || !allowed(kFeatureIcomCommTrace)))
            return {A::Report, 4, "Message trace ability is restricted."};
        return {A::Show};
    default:
        return {};
    }
}

const EditCommand* FindEditCommand(int commandId)
{
    static const EditCommand table[] = {
        {57634, 0x8414, false, false}, // Copy
        {57635, 0x8413, false, true},  // Cut
        {57637, 0x8415, true, true},   // Paste
        {57639, 0x8416, true, true},   // Paste Special
    };
    for (const EditCommand& c : table)
        if (c.id == commandId)
            return &c;
    return nullptr;
}

bool IsEditAllowedInState(const EditCommand& command, bool view, bool server)
{
    // Commands not marked refusedReadOnly pass in any state; the others need both flags off.
    return !command.refusedReadOnly || (!view && !server);
}

// 0 is a valid argument, so the caller must test whether there is a value, not whether it is
// nonzero.
std::optional<intptr_t> FirmwareDownloadArgument(int commandId, const FirmwareEnv& env)
{
    switch (commandId) {
    case 20064:
        // An active keypanel view is enough by itself, even offline; the two commands below have
        // no such way in.
        if ((env.online && env.capability0 && env.allowFirmwareDownload) || env.keypanelViewActive)
            return 0;
        return std::nullopt;
    case 20067:
    case 20068:
        if (env.online && env.capability0 && env.capability63 && env.allowFirmwareDownload)
            return commandId == 20067 ? 1 : 2;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// Finds which item's alpha is to be edited for the selection in a view. The view kind decides
// whether the context's item or item2 holds the number; views without a case here have no target.
std::optional<AlphaTarget> EditAlphaTarget(int viewKind, const CContext& context)
{
    constexpr int kEmptyClass = 6;
    switch (viewKind) {
    case 0:
    case 25:
    case 37:
    case 39: {
        const KeyAssn& key = context.keyB;
        // A selected key leads to its assignment only if its class is neither cleared nor 6 and
        // its intercom is 0. Otherwise view 0 falls back to the context's own item and the other
        // three to an RWS: in view 25 with item 7, a key of intercom 2 gives RWS 7.
        if (context.assnSelected && key.assnClass != KeyAssn::kClearedClass && key.assnClass != kEmptyClass &&
            key.intercom == 0)
            return AlphaTarget{key.assnClass, key.number};
        if (viewKind == 0)
            return AlphaTarget{context.kind, context.item};
        return AlphaTarget{ItemKind::RWS, context.item};
    }
    case 1: case 4: case 10: case 35: case 36:
        return AlphaTarget{context.kind, context.item};
    case 2: case 5: case 7: case 9: case 12: case 13: case 27: case 29:
        return AlphaTarget{context.kind, context.item2};
    case 18:
    case 19:
        // In these views the context's kind is a number of their own that has to be translated to
        // an ItemKind; 3 and 10 both mean an RWS.
        switch (context.kind) {
        case 1: return AlphaTarget{ItemKind::IOCard, context.item2};
        case 2: return AlphaTarget{ItemKind::Port, context.item2};
        case 3:
        case 10: return AlphaTarget{ItemKind::RWS, context.item2};
        default: return std::nullopt;
        }
    default:
        return std::nullopt;
    }
}

// With apply false this only tells whether the step is possible and leaves the sizes unchanged, so
// the same rules serve both the check and the change.
bool StepViewFontSize(std::array<int, kViewKindCount>& sizes, int viewKind, bool up, bool sameForAll, bool apply)
{
    if (viewKind < 0 || viewKind >= kViewKindCount)
        return false;
    static constexpr std::array<int, 4> kLadder = {9, 10, 12, 14};
    const int size = sizes[size_t(viewKind)];
    const auto rung = std::find(kLadder.begin(), kLadder.end(), size);
    // A size that is not on the ladder, such as 11, cannot be stepped in either direction.
    if (rung == kLadder.end())
        return false;
    const auto index = rung - kLadder.begin();
    const auto target = up ? index + 1 : index - 1;
    // The index is signed, so stepping down from 9 gives -1 and is refused instead of wrapping;
    // stepping up from 14 gives 4, past the end.
    if (target < 0 || target >= std::ssize(kLadder))
        return false;
    if (!apply)
        return true;
    const int newSize = kLadder[size_t(target)];
    // The given view's size sets the step for all. If it is 10 and the others are 14, stepping up
    // makes every view 12.
    if (sameForAll)
        sizes.fill(newSize);
    else
        sizes[size_t(viewKind)] = newSize;
    return true;
}

int KeypanelOptionManagerSlot(int commandId)
{
    switch (commandId) {
    case kCmdKeypanelScreenSaver: return 209;
    case kCmdKeypanelMenuPassword: return 210;
    case kCmdDalvexPassword: return 211;
    default: return -1;
    }
}

// The wait helper is given the condition for being done, so the caller's test is passed inverted.
// Milliseconds convert to the steady clock's tick without loss, which lets a single tick be added
// to the limit.
bool PumpUntilCleared(const std::function<bool()>& waiting, const std::function<void()>& pump,
                      const PollClock& now, std::chrono::milliseconds limit)
{
    // "More than limit": the wait ends one clock tick after it.
    return WaitWithPumping([&waiting] { return !waiting(); }, pump, limit + std::chrono::steady_clock::duration(1),
                           now);
}

// Expands date fields in the rule and copies other characters. For 5 March 2023, "%d%m-%j" gives
// "0503-064", since tm_mon and tm_yday count from 0.
std::string FactoryAccessCode(const std::string& rule, const std::tm& date)
{
    std::string out;
    // The remainders below keep each number to four digits at most, so every result fits with its
    // closing null.
    char buffer[8];
    for (size_t i = 0; i < rule.size(); ++i) {
        // A percent sign at the very end has no field letter after it and is copied as it is.
        if (rule[i] != '%' || i + 1 == rule.size()) {
            out += rule[i];
            continue;
        }
        const char field = rule[++i];
        switch (field) {
        case 'Y': std::snprintf(buffer, sizeof buffer, "%04d", (date.tm_year + 1900) % 10000); break;
        case 'y': std::snprintf(buffer, sizeof buffer, "%02d", (date.tm_year + 1900) % 100); break;
        case 'm': std::snprintf(buffer, sizeof buffer, "%02d", (date.tm_mon + 1) % 100); break;
        case 'd': std::snprintf(buffer, sizeof buffer, "%02d", date.tm_mday % 100); break;
        case 'j': std::snprintf(buffer, sizeof buffer, "%03d", (date.tm_yday + 1) % 1000); break;
        case '%': std::snprintf(buffer, sizeof buffer, "%%"); break;
        // Unknown letters keep their percent sign, so "%q" stays "%q".
        default: std::snprintf(buffer, sizeof buffer, "%%%c", field); break;
        }
        out += buffer;
    }
    return out;
}

FactoryEntries CurrentFactoryEntries(const std::tm& date)
{
    FactoryEntries entries;
    entries.phrase = ReadProfileString(kFactoryInstallKey, kFactoryPhraseValue, kShippedFactoryPhrase);
    const std::string rule = ReadProfileString(kFactoryInstallKey, kFactoryCodeRuleValue, kShippedFactoryCodeRule);
    // An empty rule gives an empty code, which IsFactoryEntryAccepted cannot match because it
    // refuses empty entries first.
    entries.accessCode = rule.empty() ? std::string() : FactoryAccessCode(rule, date);
    return entries;
}

bool IsFactoryEntryAccepted(const std::string& entry, const FactoryEntries& entries)
{
    if (entry.empty())
        return false;
    return entry == entries.phrase || entry == entries.accessCode;
}

FactoryStep DecideFactoryCommand(bool viewOrServer, bool featureAllowed, bool online, bool allowFirstBirthday)
{
    // The order decides what the user sees: in VIEW or SERVER nothing is reported, while a
    // restricted feature is reported even when offline.
    if (viewOrServer)
        return FactoryStep::Nothing;
    if (!featureAllowed)
        return FactoryStep::ReportRestricted;
    if (!online || !allowFirstBirthday)
        return FactoryStep::Nothing;
    return FactoryStep::Run;
}

int PickModeCursor(bool pickMode, bool overClientOrNowhere, bool ctrl, bool shift, bool alt)
{
    if (!pickMode || !overClientOrNowhere)
        return 0;
    // Tested first, so Ctrl, Shift and Alt together give 3. Shift or Alt without Ctrl gives 1, the
    // same as no key.
    if (ctrl && shift)
        return 3;
    if (ctrl && alt)
        return 2;
    return 1;
}
