#pragma once
// The rules of the intercom configuration sheet: what its Resources,
// Options and Capabilities pages show of the current description, which of
// their controls are locked, how they validate, how they write a description
// or a sizing request, and the steps of its Test and Apply buttons. The Qt
// pages only draw what these classes answer.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "setup/SizingWizardModel.h"
#include "icom/SysConfig.h"

class CIntercom;

// What the sheet knows of the program around it.
struct ConfigSheetEnv {
    int appMode = 1;                  // kAppModeOnline 0, kAppModeFile 1
    bool viewOrServer = false;        // the VIEW or SERVER flag
    bool allowOnlineResizing = false; // preference "AllowOnlineResizing"
    bool showCapabilities = false;    // preference "ShowCapabilities"
    bool configRestricted = false;    // the user may not use "Icom.Config"

    bool IsFile() const { return appMode == 1; }
    // Neither VIEW nor SERVER is on and the user holds "Icom.Config".
    bool MayChange() const { return !viewOrServer && !configRestricted; }
    bool IsOnline() const { return appMode == 0; }
    // Mode, state, preferences and rights of the running program.
    static ConfigSheetEnv FromProgram(int appMode);
};

// Lock rules and buttons of the sheet.
bool IsResourcePageLocked(const CIntercom& icom, const ConfigSheetEnv& env);
bool IsOptionPageLocked(const CIntercom& icom, const ConfigSheetEnv& env);
// ONLINE resizing: capability 22, capability 2 or 43, the preference on.
bool CanResizeOnline(const CIntercom& icom, const ConfigSheetEnv& env);
bool IsTestButtonEnabled(const CIntercom& icom, const ConfigSheetEnv& env);
bool IsApplyButtonEnabled(const CIntercom& icom, const ConfigSheetEnv& env);

// One row of the Resources page.
struct ResourceRow {
    int kind;
    const char* label;
    int capability;                   // -1: none needed
    std::array<uint16_t, 4> defaults; // VIRN, DALVEX, MERO-RN, MERO
};
constexpr int kResourceRowCount = 21;
constexpr int kRowFrames = 0;
constexpr int kRowPorts = 1;
constexpr int kRowFrame1 = 2; // to kRowFrame1 + 7
const std::array<ResourceRow, kResourceRowCount>& ResourceRows();

// A validation failure: the row (or -1) and the text shown with an error icon.
struct SheetError {
    int row = -1;
    std::string text;
};

// Enabling of the Resources page's controls.
struct ResourcePageView {
    std::string typeText;
    std::array<bool, kResourceRowCount> rowEnabled{};
    std::array<bool, kResourceRowCount> rowShown{};
    std::array<std::string, 8> frameRangeText;
    bool framesCaptionShown = false;
    bool alphaGroupShown = false, alphaGroupEnabled = false;
    bool testAudioEnabled = false, redundantEnabled = false;
    bool highDensityShown = false, highDensityEnabled = false;
    bool klcWiringShown = false;
    bool resetEnabled = false, wizardEnabled = false;
    bool readOnly = false; // "Icom.Config" restricted: every edit and box
};

class CResourcePageModel {
public:
    // Fills the page from the description; with reload the profile's
    // resources are read afresh first.
    void LoadFromIntercom(CIntercom& icom, const ConfigSheetEnv& env, bool reload);
    // Writes the page into the description (and the profile with save).
    void ApplyToIntercom(CIntercom& icom, const ConfigSheetEnv& env, bool save) const;
    void FillSystemConfiguration(SystemConfiguration& record) const;
    // Row by row; may set the Ports row to the sum of the frame rows.
    bool Validate(const CIntercom& icom, SheetError* error);
    ResourcePageView View(const CIntercom& icom, const ConfigSheetEnv& env) const;
    bool RowChanged(int row, const CIntercom& icom) const;
    // Check boxes: 0 test audio, 1 redundant audio, 2 high density, 3 KLC wiring.
    bool BoxChanged(int box, const CIntercom& icom) const;

    // The wizard's starting record, and what its finish hands back.
    WizardState MakeWizardState() const;
    void TakeWizardResult(const WizardState& state, const CIntercom& icom, const ConfigSheetEnv& env);

    int MultiFrameCount() const { return rows[kRowFrames] > 1 ? int(std::min<uint32_t>(rows[kRowFrames], 8)) : 0; }
    uint32_t LargestPortsPerFrame(const CIntercom& icom, const ConfigSheetEnv& env) const;

    int type = IntercomType::MeroSingle;
    std::array<uint32_t, kResourceRowCount> rows{};
    int alphaSize = 4;
    bool testAudio = false, redundantAudio = false, highDensity = false;
    bool klbLinks = false, klcLinks = false, klcWiring = false;
    int reservedSlots = 0;
    uint32_t largestPortsPerFrame = 0;
};

// Enabling of the Options page's controls (check boxes in the order of
// COptionPageModel::boxes).
constexpr int kOptionBoxCount = 10;
struct OptionPageView {
    std::array<bool, kOptionBoxCount> boxEnabled{};
    bool talkEnabled = false, pagesEnabled = false, keyLabelsEnabled = false;
    bool listenEnabled = false, panelsEnabled = false, keysEnabled = false, priorityEnabled = false;
    bool resetEnabled = false;
    bool readOnly = false;
};

class COptionPageModel {
public:
    enum Box {
        LookupAlphas, InputAlphas, PickupAllTalk, RemoteTrunkMaster, InUseTrunkTallies,
        OffHookBHVTallies, IndefinitePLTallies, AlwaysStack, QB9528Mode, SnoopTallies
    };
    static const std::array<const char*, kOptionBoxCount>& BoxTexts();

    void LoadFromIntercom(CIntercom& icom, bool reload);
    void ApplyToIntercom(CIntercom& icom, bool save) const;
    void FillSystemConfiguration(SystemConfiguration& record, const CIntercom& icom) const;
    bool Validate(uint32_t numPorts, SheetError* error) const;
    void ResetToDefaults();
    OptionPageView View(const CIntercom& icom, bool locked, bool restricted) const;
    // Without capability 72 the in-use box carries the other two tally boxes.
    void ClickBox(int box, bool checked, const CIntercom& icom);
    bool Changed(const CIntercom& icom) const;
    // Which figures (in the order of the fields below) and boxes differ
    // from the description.
    struct ChangedMarks {
        std::array<bool, 8> figures{};
        std::array<bool, kOptionBoxCount> boxes{};
    };
    ChangedMarks Marks(const CIntercom& icom) const;
    uint16_t OptionBits(const CIntercom& icom, uint16_t old) const;

    uint32_t talkLevels = 2, listenLevels = 1, pagesPerPort = 4, panelsPerPort = 4, keysPerPage = 16;
    uint32_t maxIFBPriority = 3, portsWithKeyLabels = 0, keyLabelsPerPort = 0;
    std::array<bool, kOptionBoxCount> boxes{};
};

// The Capabilities page: a description built from the bit's value name
// ("NoIFBPRangeQuery" -> "IFBP Range Query").
std::string CapabilityDescription(const std::string& valueName);
// Description, a tab and the state with the list control's markers; a
// restricted user's rows start with the read-only marker.
std::string CapabilityRowText(int bit, const CIntercom& icom, bool restricted);
struct CapabilityRow {
    int bit;
    std::string description;
    bool present;
};
// Every named bit, sorted by description.
std::vector<CapabilityRow> CapabilityRows(const CIntercom& icom);
// A Ctrl+click: inverts and saves the bit; false when nothing changed.
bool ToggleCapability(CIntercom& icom, int bit, bool restricted);

// What the sheet's buttons need of the frame, the document and the link.
struct ConfigSheetHooks {
    std::function<void()> rebuildMenu;
    std::function<void()> rebuildDocument;
    std::function<void()> clearUndoAndHistory;
    std::function<void()> refreshView;
    // The kind of the frame's current view and the item kind it is for.
    std::function<std::pair<int, int>()> currentView;
    std::function<void(int)> switchView;
    // ONLINE: asks the intercom for its sizing parameters (control slot 1).
    std::function<void()> requestSizingParameters;
    // ONLINE: the intercom's last sizing parameters (control slot 1 when answered).
    std::function<std::optional<SystemConfiguration>()> lastSizingParameters;
    // ONLINE: clears the answered mark of the size-test slot and hands the
    // record over as its request.
    std::function<void(std::unique_ptr<SystemConfiguration>)> sendSizing;
    // ONLINE Apply: the reconfiguration went to the link and the pages are
    // applied; madeDefault when the operator made them the profile's default.
    std::function<void(bool madeDefault)> reconfigurationSent;
    std::function<void()> resetRequests;
    std::function<bool()> createRequestManagers;
    std::function<void()> restartPolling;
};

// Whether a view kind (with the item kind it shows) shows a row's item kind.
bool ViewShowsKind(int viewKind, int viewItemKind, int itemKind);

// The sheet's Test and Apply steps after the active page validated.
class CConfigSheetModel {
public:
    CConfigSheetModel(CIntercom& icom, const ConfigSheetEnv& env, const ConfigSheetHooks& hooks);

    CResourcePageModel resources;
    COptionPageModel options;

    void Load(bool reload);
    // On opening the sheet or the wizard: ONLINE with capability 22 the
    // intercom is asked for its sizing parameters, which Test and Apply
    // start from once they are answered.
    void RequestSizingParameters() const;
    // The key-label check; false when the user cancels.
    bool KeyLabelCheck();
    // The sizing request of Test (requestFlag 0) and Apply (1); null when
    // the ONLINE conditions are not met.
    std::unique_ptr<SystemConfiguration> BuildSizingRequest(bool apply) const;
    // Test: true when a request went to the link (the size test dialog follows).
    bool Test();
    // Apply: true when the sheet applied and closes.
    bool Apply();

private:
    CIntercom& m_icom;
    ConfigSheetEnv m_env;
    ConfigSheetHooks m_hooks;
};

// The Resources page's texts for the warnings of the Apply button.
namespace ConfigSheetText {
extern const char* const kOnlineWarning;
extern const char* const kFileWarning;
extern const char* const kMakeDefault;
extern const char* const kKeyLabels;
extern const char* const kUseWizard;
} // namespace ConfigSheetText
