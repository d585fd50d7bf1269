#pragma once
// Paste special of the keypanel view: the options the operator chose (kept
// for the whole run), the rules that decide which of them the intercom and
// the user's rights allow, the dialog's update rules, and the paste itself
// of a decoded clipboard keypanel onto one destination port.

#include <array>
#include <cstdint>
#include <vector>

#include "keypanel/KeypanelClipboard.h"

class CIntercom;
class CKeypanel;
class CKeypanelConfiguration;
class CMEROeditDoc;
class CPort;
class CVoxSettings;
class UserRights;

// The options in the dialog's order.
enum PasteOption : int {
    kPasteIfbPriority, kPasteTrunkIfbPriority, kPasteTrunkPriority, kPasteIfbListenDest,
    kPasteLocalScroll, kPasteTrunkScroll, kPasteProgramScroll, kPastePanelScroll,
    kPasteTalkLatch, kPasteListenLatch, kPasteTalkRestrict, kPasteListenRestrict,
    kPasteTalkAssns, kPasteListenAssns, kPasteKeyLabels,
    kPasteTone, kPastePrivacy, kPasteDialoutRestrict, kPastePortIsBHV, kPasteLabelSwitch,
    kPasteDoNotInterrupt, kPasteActiveDevice, kPastePollDelay, kPasteTypeInfo, kPasteVox,
    kPasteSetupRestrict, kPastePageAssignments,
    kPasteOptionCount
};

// The five group boxes of the options.
enum PasteGroup : int { kGroupAdvanced, kGroupScroll, kGroupKeys, kGroupMisc, kGroupPages, kPasteGroupCount };

struct PasteOptionInfo {
    int controlId;
    const char* caption;
    PasteGroup group;
};
const PasteOptionInfo& PasteOptionInfoOf(int option);
const char* PasteGroupCaption(int group);
// The seven options that act on the chosen keys of the chosen pages.
bool IsKeyOption(int option);

constexpr int kPasteMaxPages = 15;
constexpr int kPasteKeys = 16;
constexpr int kPasteMaxDestinations = 1024;

struct PasteSpecialOptions {
    std::array<bool, kPasteOptionCount> set{};
    std::array<bool, kPasteMaxPages> pageFlag{};
    std::array<int, kPasteMaxPages> pageTarget{}; // 1-based target page, 0 none
    bool allSetupPages = true;
    bool allKeys = true;
    bool allPorts = false;
    std::vector<int> keys;         // remembered key indexes 0-15
    std::vector<int> destinations; // remembered row keys (port - 1)

    // The options at the first opening of a run.
    static PasteSpecialOptions Initial();
    bool AnyPageFlagged(int pageCount) const;
    bool AnyKeyOption() const;
    bool AnyPortOption() const;
};

// The options of the run.
PasteSpecialOptions& RememberedPasteSpecial();

// How an option's check box is offered.
enum class OptionLook : uint8_t { Normal, Locked, Disabled, Hidden };

struct PasteSpecialFacts {
    bool trunkingSupport = false;  // " Enable trunking support"
    bool pollDelaySupport = false; // " Enable panel poll delay support"
    bool phoneSupport = false;     // " Enable BHV / phone support"
};

// The availability rules: the look of every option for this intercom,
// these preferences and these rights.
std::array<OptionLook, kPasteOptionCount> PasteOptionLooks(const CIntercom& icom, const PasteSpecialFacts& facts,
                                                           const UserRights& rights);
// Clears every option whose look is not Normal.
void ApplyOptionLooks(PasteSpecialOptions& options, const std::array<OptionLook, kPasteOptionCount>& looks);

// A copy of a key block presets the options from it (nothing without one).
void PresetPasteSpecial(PasteSpecialOptions& options, const KeyBlockInfo& block);

// " All Setup Pages": when set, every page to itself and the key options
// the intercom has.
void ApplyAllSetupPages(PasteSpecialOptions& options, const CIntercom& icom);
// A row's target page changed: a target page takes one source page, the
// latest choice wins; a page without a target is not copied.
void ChooseTargetPage(PasteSpecialOptions& options, int page, int target, int pageCount);
// The key options are cleared while no page is flagged.
void ApplyKeySettingsRule(PasteSpecialOptions& options, int pageCount);
// "Select All" and "Clear All" on the options (not the lists).
void SelectAllPasteOptions(PasteSpecialOptions& options, int pageCount);
void ClearAllPasteOptions(PasteSpecialOptions& options);

bool IsPasteSpecialEnabled(const PasteSpecialOptions& options, int selectedDestinations, int selectedKeys,
                           int pageCount);

// The source of a paste: a clipboard keypanel decoded into loose objects.
struct PasteSpecialSource {
    explicit PasteSpecialSource(int pageCount);
    ~PasteSpecialSource();
    PasteSpecialSource(const PasteSpecialSource&) = delete;
    PasteSpecialSource& operator=(const PasteSpecialSource&) = delete;
    int formatType = 0;
    CPort* port;
    CKeypanel* keypanel;
    CKeypanelConfiguration* config;
    CVoxSettings* vox;
};
// Decodes a checked block into the source, as it stands.
void DecodePasteSpecialSource(const KeypanelBlockLayout& layout, std::span<const uint8_t> block,
                              PasteSpecialSource& source, const CIntercom& icom);

// Pastes the set options onto one port, every pasted field marked changed;
// false (nothing changed) when the port or one of its objects is missing.
// fileMode: the reported panel types are pasted too.
bool PasteSpecialOntoPort(CMEROeditDoc& doc, int port, const PasteSpecialSource& source,
                          const PasteSpecialOptions& options, const CIntercom& icom, bool fileMode,
                          const UserRights& rights);
