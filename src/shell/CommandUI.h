#pragma once
// Which menu and tool bar commands are enabled (and checked) — one decision
// for the whole program, from the mode, the SERVER and VIEW flags, the
// intercom's capabilities and item counts, the user's rights and what the
// frame and the active view report. The frame's update handler and the tool
// bars ask here; nothing else decides.

#include <optional>

// Item counts of the current intercom the rules look at.
enum class CountOf {
    PartyLines, IFBs, SpecialLists, GPIOutputs, ISOs, GPIInputs, DimTables, UPLResources,
    UPLStatements, IFBSpecialLists, AssignmentGroups, AssignmentPanels, IOCards, PXB16Units,
};

// Questions about the frame and the active view.
enum class FrameQuery {
    UndoStack, RedoStack, BackStack, ForwardStack,
    ViewHasPendingChanges, // the active view answers 0x8411 non-zero
    ViewCanCopy, ViewCanCut, ViewCanPaste, ViewCanPasteSpecial,
    AnyTrunkPort, LumoCards, LoggingAvailable, EnableStandardLogging, EnableServerModeSupport,
    IntercomOption20, SecondFamily, LoggedIn, Administrator,
};

// What the decision reads; the frame supplies it, tests script it.
class CommandEnvironment {
public:
    virtual ~CommandEnvironment() = default;
    virtual int AppMode() const = 0;
    virtual bool IsServer() const = 0;
    virtual bool IsView() const = 0;
    virtual bool IsPreferencesUnlocked() const = 0;
    virtual bool IsRestricted(int commandId) const = 0;
    virtual bool IsFeatureAllowed(const char* feature) const = 0;
    virtual bool HasCapability(int bit) const = 0;
    virtual int Count(CountOf kind) const = 0;
    virtual bool Query(FrameQuery query) const = 0;
    virtual int LinkState() const = 0;
    virtual int LogMode() const = 0;
    virtual int ViewFontSize() const = 0;
    // Visibility of a bar or of the palette by its command id; nullopt when
    // the bar does not exist.
    virtual std::optional<bool> IsBarVisible(int commandId) const = 0;
    virtual int CurrentErrorKind() const = 0;
};

struct CommandUIResult {
    bool enabled = false;
    std::optional<bool> check; // check mark to set before enabling
    std::optional<bool> radio; // radio mark (pressed state on a tool bar)
    bool passOn = false;       // the item belongs to a bar that does not exist
};

CommandUIResult UpdateCommandUI(int commandId, const CommandEnvironment& env);
// The same decision on a probe: only whether the command is enabled.
bool IsCommandEnabled(int commandId, const CommandEnvironment& env);
// Whether the program's rules decide the command at all; a command they do
// not name is enabled whenever something carries it out.
bool HasCommandRule(int commandId);
