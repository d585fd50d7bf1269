#pragma once
// What the keypanel view shows in its sixteen key slots: which form and alpha
// length a port's panel asks for, which key of the document each edit of a
// slot edits, which slots are shown and numbered how, which keys are reserved
// and what they are called, and which edits take no typing. The view asks
// these rules and draws; nothing here touches a widget.

#include <array>
#include <string>

#include "icom/KeyAssn.h"

class CIntercom;
class CMEROeditDoc;

constexpr int kKeySlots = 16;
// The two forms of the view: listen, two talk and label bands of 16 keys, or
// two rows of 16 keys for panels with an upper row.
constexpr int kForm16Key = 336;
constexpr int kForm32Key = 339;
// A key edit bound to no key, and a panel position that shows no page.
constexpr int kNoSetupPage = 15;
constexpr int kPanelPositionCount = 4;
// Ports of this panel type are trunk ports: their keys are never typed into.
constexpr int kTrunkPortPanelType = 3;
// Capabilities the keypanel view asks about.
namespace KpCapability {
constexpr int Volumes = 3;
constexpr int KeyLatchDisable = 29;
constexpr int KeypanelTypeInfo = 39;
constexpr int ListenFunction8 = 44; // special function 8 on listen keys
constexpr int KeypanelAlphaSizes = 57;
constexpr int DimWithSpecialList = 62;
constexpr int PplFunctions = 78;
} // namespace KpCapability

// Whether the view shows a port by panel type (else by setup page): the
// user's choice for the port when there is one, else the default view of its
// panel configuration; always by setup page without panel type information.
bool IsPortViewedByPanelType(const CMEROeditDoc& doc, int port, const CIntercom& icom);

// A main panel type with an upper row of keys.
bool IsUpperRowMainPanelType(int panelType);
// The form for a port: 32 keys when it is viewed by panel type and its main
// panel has an upper row, else 16 keys.
int ChooseKeypanelForm(bool viewByPanelType, int mainPanelType);
// The alpha length of the key edits: the panel type's own with keypanels of
// different alpha sizes (capability 57), else the intercom's.
int ChooseShownAlphaLength(int panelType, const CIntercom& icom);

// What one key edit edits. stateBit is the key's index in the port's chain of
// panels, its bit in the key-state sets; -1 when it has none.
struct KeyEditBinding {
    int setupPage = kNoSetupPage;
    int key = 0;
    int talk = 0;
    int level = 0;
    int stateBit = -1;
    bool labelMode = false;

    bool IsBound() const { return setupPage != kNoSetupPage; }
    friend bool operator==(const KeyEditBinding&, const KeyEditBinding&) = default;
};

// The edits of one key slot. In the 32-key form `listen` is the upper row's
// edit and `talk` the lower row's; that form has no second talk or label edit.
struct SlotBinding {
    KeyEditBinding listen, talk, talk2, label;
    int keyNumber = 0;      // the number under the slot (32-key form: the lower row's)
    bool numberEnabled = false;
    int upperKeyNumber = 0; // 32-key form: the upper row's number
};

// The view's state the binding depends on.
struct KeySlotView {
    int form = kForm16Key;
    bool viewByPanelType = false;
    int panelType = 0; // at the shown position
    int position = 0;  // 0 main panel, 1-3 expansions
    int setupPage = kNoSetupPage;
    std::array<int, kPanelPositionCount> pageMap{0, kNoSetupPage, kNoSetupPage, kNoSetupPage};
    int keyOffset = 0;
    int talkLevel = 0, listenLevel = 0;
    // The intercom's talk levels: a second talk edit past the last stays unbound.
    int talkLevels = 2;
    bool compactShowsTalk = true, compactShowsLabels = false;
};

// Binds every key slot. Panels whose keys continue on another position's page
// (types 18, 19, 20, 25-28, 29, 49, 52, 57) are bound key by key when shown
// by panel type in the 16-key form.
std::array<SlotBinding, kKeySlots> BindKeySlots(const KeySlotView& view);

// The keys of the shown panel: its key count, the first and last slot it
// shows, and the paging of panels of more than 16 keys.
struct PanelKeyRange {
    int keyCount = 0;
    int first = 0, last = 0;
    int keyOffset = 0; // as asked, or 0 when the panel does not page
    bool prevWanted = false, nextWanted = false;
};
PanelKeyRange PanelKeyRangeOf(int panelType, bool viewByPanelType, int keyOffset);

// The bands a slot shows, and of those the sides bound to a key.
struct SlotBands {
    bool listen = false, talk = false, label = false;
    friend bool operator==(const SlotBands&, const SlotBands&) = default;
};
SlotBands ShownBands(int slot, const PanelKeyRange& range, bool viewByPanelType, int panelType, bool labelsEnabled,
                     int form);
SlotBands BoundSides(int slot, const SlotBands& shown, const SlotBinding& binding, bool viewByPanelType,
                     int panelType, int keyCount);

// The texts of the paging buttons over the first and last slot.
std::string PrevKeysText(const std::string& numberText);
std::string NextKeysText(const std::string& numberText);

// Keys the panel keeps for its call-waiting window, headset or mode key:
// slot of the shown range whose side takes no assignment.
bool IsReservedKey(int slot, int last, int panelType, bool talkSide, bool viewByPanelType, int position,
                   int numCWWs);
// The string number of a reserved key's name; the 32-key form names its last
// upper key with UpperReservedKeyNameId.
int ReservedKeyNameId(int panelType, bool headset);
int UpperReservedKeyNameId(int panelType, bool headset);

// Read-only rules. oneLevelLower is the same key and side one level below the
// shown level (ignored at level 0).
bool IsKeyEditReadOnly(bool reserved, bool bound, int panelType, bool viewByPanelType, int shownLevel,
                       const KeyAssn& oneLevelLower);
bool IsSecondTalkEditReadOnly(bool reserved, bool bound, int panelType, bool viewByPanelType,
                              const KeyAssn& firstTalkShown);
bool IsCompactKeyEditReadOnly(bool reserved, bool bound, int panelType, bool showsLabels, int shownLevel,
                              const KeyAssn& oneLevelLower);

// Lamps: a bound key side is lit while the intercom reports its key on. The
// listen band of a type 29 panel edits talk keys but shows their listen state.
bool IsListenLampLit(const CMEROeditDoc& doc, int port, const KeyEditBinding& listenEdit, bool bound, int panelType,
                     bool viewByPanelType);
bool IsTalkLampLit(const CMEROeditDoc& doc, int port, const KeyEditBinding& talkEdit, bool bound);

// Whether the key number of a slot is drawn in red: KOR panels (types
// 64-99) whose key listens to a special function (unless it is an IFB
// program key or empty on both sides), and type 29 keys whose listen
// assignment differs from their talk assignment. Shown by panel type only.
bool IsKeyNumberMarked(const CMEROeditDoc& doc, int port, int setupPage, int key, int panelType,
                       bool viewByPanelType, int alphaSize);

// Panels on which turning a key on or off may not do what the operator
// expects; the view warns first.
bool KeyStateChangeMayMisbehave(int panelType);
