/*
 * Holds the state and rules of the sheet that sizes and configures an intercom, without drawing
 * anything. ConfigSheetEnv captures mode, preferences and rights; the lock and button functions
 * combine it with the intercom's capabilities. The resource and option page models copy their
 * figures out of CIntercom, get edited and validated there, and reach the intercom again when
 * applied. CConfigSheetModel joins both pages: Test sends a sizing record built from them, while
 * Apply asks the user first, then writes the pages back and calls the hooks. Capabilities are the
 * exception, since a toggle changes and saves the intercom at once.
 */
#include "setup/ConfigSheetModel.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/TextFormat.h"
#include "platform/UserPrompt.h"
#include "icom/Preferences.h"
#include "icom/Rights.h"
#include "icom/Capabilities.h"
#include "icom/Intercom.h"
#include "ui/AppState.h"

namespace ConfigSheetText {
const char* const kOnlineWarning =
    "WARNING! You are about to reconfigure the intercom! The existing intercom setup will be ERASED and intercom "
    "system will be reset!";
const char* const kFileWarning =
    "WARNING! You are about to create a new setup file that may not have the same configuration as your intercom!";
const char* const kMakeDefault = "Would you like to make this configuration the Qorvix default?";
const char* const kKeyLabels =
    "The number of ports with key labels is greater than the number of actual ports requested.\nThe number of ports "
    "with key labels will be set equal to the number of actual ports.";
const char* const kUseWizard = "Use the Intercom Sizing Wizard to change this setting.";
} // namespace ConfigSheetText

namespace {

// Capability bits this file passes by number to HasCapability and SetCapability, beside the ones
// it takes from Capability.
constexpr int kCapResizing = 2;           // "NoIntercomResizing"
constexpr int kCapTalkLevelChanges = 35;
constexpr int kCapSoftDIPSwitches = 36;
constexpr int kCapAutoListen = 34;
constexpr int kCapRelayModes = 37;
constexpr int kCapKeyLabels = 77;
constexpr int kCapSnoopTally = 81;
constexpr int kCapNotReserved3 = 96;
// Combined total of key-assignable resources with the extended limits.
constexpr uint32_t kMaxAssignableTotal = 2038;
// The option bits of the resource page's four boxes, in box order.
constexpr uint16_t kPageBoxBits[] = {IntercomOption::UseTestAudio, IntercomOption::UseRedundantAudio,
                                     IntercomOption::UseHighDensity, IntercomOption::KLCLinks};
// The bits WithPageOptions replaces. An option bit outside this mask passes through the resource
// page unchanged.
constexpr uint16_t kPageOptionBits = kPageBoxBits[0] | kPageBoxBits[1] | kPageBoxBits[2] | kPageBoxBits[3];

// FormatText fills %1 and %2 in the order of the list it is given.
const char* const kRangeText = "Please enter an integer between %1 and %2.";
const char* const kMultipleText = "Please enter an integer that is a multiple of %1";

std::string Num(long long v) { return std::to_string(v); }

// Returns true on a fault, so checks can be chained with || and stop at the first one. Both bounds
// are inclusive, and error may be null when just the verdict is wanted. Where long has 32 bits, a
// value of 2^31 or more turns negative and still fails, because the lower bounds used here are 0
// or higher.
bool RangeFails(uint32_t value, long low, long high, int row, SheetError* error)
{
    if (long(value) >= low && long(value) <= high)
        return false;
    if (error)
        *error = {row, FormatText(kRangeText, {Num(low), Num(high)})};
    return true;
}

// Same convention as RangeFails: true means a fault, and error may be null. Zero passes as a
// multiple, so a minimum needs its own check. of must not be 0.
bool MultipleFails(uint32_t value, uint32_t of, int row, SheetError* error)
{
    if (value % of == 0)
        return false;
    if (error)
        *error = {row, FormatText(kMultipleText, {Num(of)})};
    return true;
}

// ResourceRow has four columns of defaults, so single-frame and multi-frame MERO share column 3. A
// lower type is itself the column number and must not be negative.
int TypeDefaultColumn(int type)
{
    return type >= IntercomType::MeroSingle ? 3 : type;
}

// Card slots in one frame, indexed by type. At 8 ports a slot they give the port defaults in
// ResourceRows: 3, 4, 8 and 17 slots make 24, 32, 64 and 136 ports. A type outside 0 to 4 counts
// as 17 slots.
int SlotsPerFrameOfType(int type)
{
    static const int kSlots[] = {3, 4, 8, 17, 17};
    return (type >= 0 && type <= 4) ? kSlots[type] : 17;
}

// Picks the kinds that Validate adds up against kMaxAssignableTotal. GPI inputs, UPL statements,
// inter-panel dims and the frame rows stay out of that total.
bool IsKeyAssignableKind(int kind)
{
    return (kind >= 0 && kind <= 5) || kind == 9 || kind == 13 || kind == 14;
}

// The order must match kPageBoxBits, because WithPageOptions and BoxChanged pair the two arrays by
// index.
std::array<bool, 4> PageBoxes(const CResourcePageModel& page)
{
    return {page.testAudio, page.redundantAudio, page.highDensity, page.klcWiring};
}

// options with the page's four option bits as its boxes say.
uint16_t WithPageOptions(const CResourcePageModel& page, uint16_t options)
{
    const std::array<bool, 4> boxes = PageBoxes(page);
    uint16_t bits = 0;
    for (size_t box = 0; box < boxes.size(); ++box)
        if (boxes[box])
            bits |= kPageBoxBits[box];
    // The four bits are cleared before the new ones go in; with a plain OR, a box the user
    // unticked would leave its old bit set.
    return uint16_t((options & ~kPageOptionBits) | bits);
}

// The option page's figures into the description or a sizing record: both
// name them alike (the IFB priority is narrower in the description).
template <class Target>
void PutOptionFigures(const COptionPageModel& page, Target& target)
{
    // The casts drop high bits, so the figures should already be within the ranges of
    // COptionPageModel::Validate. Those fit easily: key labels, for example, reach at most 64 keys
    // x 15 pages = 960.
    target.talkLevels = uint16_t(page.talkLevels);
    target.listenLevels = uint16_t(page.listenLevels);
    target.pagesPerPort = uint16_t(page.pagesPerPort);
    target.panelsPerPort = uint16_t(page.panelsPerPort);
    target.keysPerPage = uint16_t(page.keysPerPage);
    target.maxIFBPriority = decltype(target.maxIFBPriority)(page.maxIFBPriority);
    target.portsWithKeyLabels = uint16_t(page.portsWithKeyLabels);
    target.keyLabelsPerPort = uint16_t(page.keyLabelsPerPort);
}

} // namespace

// ---------------------------------------------------------------------------

ConfigSheetEnv ConfigSheetEnv::FromProgram(int appMode)
{
    // A snapshot taken at the time of the call: a preference or right that changes later is not
    // seen until a new environment is built. Note the inversion in configRestricted, which is true
    // when the right is missing.
    ConfigSheetEnv env;
    env.appMode = appMode;
    env.viewOrServer = IsViewOrServerState();
    env.allowOnlineResizing = CurrentPreferences().advanced.AllowOnlineResizing;
    env.showCapabilities = CurrentPreferences().advanced.ShowCapabilities;
    env.configRestricted = !CurrentRights().IsRightHeld("Icom.Config");
    return env;
}

// View and server states lock the page whatever the mode, and without a live intercom nothing else
// does. Online, it takes both capabilities and the user's preference to unlock it.
bool IsResourcePageLocked(const CIntercom& icom, const ConfigSheetEnv& env)
{
    if (env.viewOrServer)
        return true;
    if (!env.IsOnline())
        return false;
    return !icom.HasCapability(Capability::UserProgrammableLogic) || !icom.HasCapability(kCapResizing)
           || !env.allowOnlineResizing;
}

// Looser than the resource page: any one of the three capabilities will do, but the preference is
// still required. An online intercom that has just LimitedIntercomResizing therefore leaves this
// page open while the resource page is locked.
bool IsOptionPageLocked(const CIntercom& icom, const ConfigSheetEnv& env)
{
    if (env.viewOrServer)
        return true;
    if (!env.IsOnline())
        return false;
    const bool none = !icom.HasCapability(Capability::UserProgrammableLogic) && !icom.HasCapability(kCapResizing)
                      && !icom.HasCapability(Capability::LimitedIntercomResizing);
    return none || !env.allowOnlineResizing;
}

// Says what the intercom itself can do and leaves the user's preference out; IsTestButtonEnabled
// adds that. BuildSizingRequest depends on this check to decide whether it returns a record.
bool CanResizeOnline(const CIntercom& icom, const ConfigSheetEnv& env)
{
    return env.IsOnline() && icom.HasCapability(Capability::UserProgrammableLogic)
           && (icom.HasCapability(kCapResizing) || icom.HasCapability(Capability::LimitedIntercomResizing));
}

bool IsTestButtonEnabled(const CIntercom& icom, const ConfigSheetEnv& env)
{
    return CanResizeOnline(icom, env) && env.allowOnlineResizing;
}

bool IsApplyButtonEnabled(const CIntercom& icom, const ConfigSheetEnv& env)
{
    // In VIEW, and for a user without the configuration right, the sheet
    // changes nothing: Apply would store a default, rebuild the document or
    // resize the intercom.
    if (!env.MayChange())
        return false;
    // Without a live intercom no resizing capability is needed, so passing MayChange is enough.
    if (!env.IsOnline())
        return true;
    return IsTestButtonEnabled(icom, env);
}

// The row order is part of the contract. CResourcePageModel::rows is parallel to this table by
// index, the kRow constants point into it, and the eight frame rows must stay together.
// TakeWizardResult treats every row after them as one to reset from the defaults.
const std::array<ResourceRow, kResourceRowCount>& ResourceRows()
{
    // Each row holds the item kind, caption, needed capability (-1 for none) and the defaults by
    // TypeDefaultColumn. Party Lines on a DALVEX, for instance, start at 64, the second column.
    static const std::array<ResourceRow, kResourceRowCount> rows = {{
        {51, "Frames", -1, {1, 1, 1, 1}},
        {0, "Ports", -1, {24, 32, 64, 136}},
        {64, "Frame 1", -1, {24, 32, 64, 136}},
        {65, "Frame 2", -1, {0, 0, 0, 0}},
        {66, "Frame 3", -1, {0, 0, 0, 0}},
        {67, "Frame 4", -1, {0, 0, 0, 0}},
        {68, "Frame 5", -1, {0, 0, 0, 0}},
        {69, "Frame 6", -1, {0, 0, 0, 0}},
        {70, "Frame 7", -1, {0, 0, 0, 0}},
        {71, "Frame 8", -1, {0, 0, 0, 0}},
        {1, "Party Lines", -1, {16, 64, 64, 96}},
        {2, "IFBs", -1, {24, 32, 64, 64}},
        {14, "IFB Special Lists", 75, {10, 24, 32, 32}},
        {3, "Special Lists", -1, {24, 64, 64, 64}},
        {4, "GPI Outputs", -1, {64, 64, 64, 96}},
        {5, "ISOs", -1, {24, 32, 64, 64}},
        {13, "Assignment Groups", 73, {16, 32, 32, 32}},
        {9, "UPL Resources", 22, {64, 120, 120, 120}},
        {42, "UPL Statements", 22, {128, 256, 256, 256}},
        {33, "GPI Inputs", -1, {64, 64, 64, 96}},
        {32, "Inter-panel Dims", -1, {16, 24, 32, 32}},
    }};
    return rows;
}

// ---------------------------------------------------------------------------
// Resources page

uint32_t CResourcePageModel::LargestPortsPerFrame(const CIntercom& icom, const ConfigSheetEnv& env) const
{
    // A reserved slot carries no ports, and a slot gives 16 ports in high density and 8 otherwise.
    // With 17 slots and 1 reserved that is 256 or 128 ports. The floor of 0 stops an excess of
    // reserved slots from wrapping to a huge unsigned count.
    const int usable = std::max(0, SlotsPerFrameOfType(type) - reservedSlots);
    if (highDensity)
        return uint32_t(usable * 16);
    // Without high density a multi-frame MERO linked by bus expanders keeps
    // to what one link carries.
    if (type == IntercomType::MeroMulti && (klbLinks || klcLinks)
        && (env.IsFile() || icom.HasCapability(Capability::VAC16Support)))
        return 128;
    return uint32_t(usable * 8);
}

// Fills the page from the description; reload makes the intercom read its resources again first,
// which is why icom is not const. The order of the steps matters, because the link flags, the
// boxes and the port limit at the end build on the type and counts found before them.
void CResourcePageModel::LoadFromIntercom(CIntercom& icom, const ConfigSheetEnv& env, bool reload)
{
    if (reload)
        icom.LoadResources();
    const auto& table = ResourceRows();
    for (int r = 0; r < kResourceRowCount; ++r)
        rows[size_t(r)] = icom.GetMaxCount(table[size_t(r)].kind);
    // VIRN has to be tested before MERO-RN, since ApplyToIntercom gives a VIRN the
    // LimitedIntercomResizing capability as well. If none of the three capabilities is present,
    // the frame count tells multi-frame from single-frame MERO.
    if (icom.HasCapability(Capability::VirnIntercom))
        type = IntercomType::Virn;
    else if (icom.HasCapability(Capability::DalvexIntercom))
        type = IntercomType::Dalvex;
    else if (icom.HasCapability(Capability::LimitedIntercomResizing))
        type = IntercomType::MeroRN;
    else
        type = rows[kRowFrames] > 1 ? IntercomType::MeroMulti : IntercomType::MeroSingle;
    // The KLC flags come from the description too, so that an Apply keeps
    // the capability and the wiring option the page offers no box for.
    klcLinks = icom.HasCapability(Capability::KLCSupport);
    klcWiring = (icom.options & IntercomOption::KLCLinks) != 0;
    // ApplyToIntercom sets KLBSystem for KLC links too, so the capability means KLB links just
    // when KLC support is absent. After a load at most one of the two link flags is true.
    klbLinks = icom.HasCapability(Capability::KLBSystem) && !klcLinks;
    // A VIRN without TrunkInspect gets a fixed alpha size of 4; elsewhere the intercom's own value
    // is used.
    alphaSize = (type != IntercomType::Virn || icom.HasCapability(Capability::TrunkInspect)) ? icom.GetAlphaSize() : 4;
    const bool links = klbLinks || klcLinks;
    // These two options count only with KLB or KLC links. Without links the boxes load as off even
    // if the option bits are set, and a later Apply then clears those bits.
    testAudio = links && (icom.options & IntercomOption::UseTestAudio);
    redundantAudio = links && (icom.options & IntercomOption::UseRedundantAudio);
    highDensity = (env.IsFile() || icom.HasCapability(Capability::VAC16Support))
                  && (icom.options & IntercomOption::UseHighDensity);
    // KLC wiring implies high density, even where the option bit or VAC16Support is missing.
    if (klcWiring)
        highDensity = true;
    reservedSlots = icom.reservedSlotsPerFrame;
    // Must come last: the limit depends on the type, links, density and reserved slots set above.
    // Validate uses this stored value and does not work it out again.
    largestPortsPerFrame = LargestPortsPerFrame(icom, env);
}

// Checks the rows in table order and stops at the first fault, giving its row and text if error is
// set. It is not const because it may correct the Ports row to the sum of the frames.
bool CResourcePageModel::Validate(const CIntercom& icom, SheetError* error)
{
    const auto& table = ResourceRows();
    // The capability widens the single ranges, from 120 to 256 for GPIs and from 127 to 999 for
    // the general rows, but in return adds the limit on the combined total.
    const bool extended = icom.HasCapability(Capability::ExtendedResourceLimits);
    const int frames = MultiFrameCount();
    uint32_t total = 0;
    uint32_t frameSum = 0;
    for (int r = 0; r < kResourceRowCount; ++r) {
        const int kind = table[size_t(r)].kind;
        const uint32_t v = rows[size_t(r)];
        if (extended && IsKeyAssignableKind(kind)) {
            // The total is tested after each row, so the row that tips it over gets the blame.
            // With 1500 ports and 500 party lines the total is 2000 and passes; 64 IFBs then make
            // 2064 and the IFB row is reported.
            total += v;
            if (total > kMaxAssignableTotal) {
                if (error)
                    *error = {r, FormatText("You may only have a combined total of %1 key assignable resources",
                                            {Num(kMaxAssignableTotal)})};
                return false;
            }
        }
        if (kind == 4 || kind == 33) {
            if (RangeFails(v, 0, extended ? 256 : 120, r, error) || MultipleFails(v, 8, r, error))
                return false;
        } else if (kind == 42) {
            if (RangeFails(v, 0, 2000, r, error))
                return false;
        } else if (r >= kRowFrame1 && r < kRowFrame1 + 8) {
            const int frame = r - kRowFrame1;
            // Rows of frames beyond the count in use are not checked, whatever they still hold.
            if (frame >= frames)
                continue;
            if (v < 8) {
                if (error)
                    *error = {r, "Each frame must have at least 8 ports."};
                return false;
            }
            if (v > largestPortsPerFrame) {
                if (error)
                    *error = {r, FormatText("The current configuration supports no more than %1 ports per frame.",
                                            {Num(largestPortsPerFrame)})};
                return false;
            }
            if (MultipleFails(v, 8, r, error))
                return false;
            frameSum += v;
            // Reached at the last frame in use, when the sum is complete. Two frames of 128 and 64
            // ports set the Ports row to 192, whatever was there before.
            if (frame == frames - 1 && frameSum != rows[kRowPorts])
                rows[kRowPorts] = frameSum;
        } else if (r != kRowFrames && r != kRowPorts) {
            if (RangeFails(v, 0, extended ? 999 : 127, r, error))
                return false;
        }
    }
    return true;
}

// Writes the page into the description, then works out the slot and port layout from it. Online,
// the capabilities and family flags stay as they are; otherwise they are set to suit the chosen
// type. Without save the change stays in memory.
void CResourcePageModel::ApplyToIntercom(CIntercom& icom, const ConfigSheetEnv& env, bool save) const
{
    const auto& table = ResourceRows();
    // SetMaxCount is given a 16-bit count, so a larger figure is capped at 65535 instead of being
    // cut to its low bits.
    for (int r = 0; r < kResourceRowCount; ++r)
        icom.SetMaxCount(uint16_t(std::min<uint32_t>(rows[size_t(r)], 0xFFFF)), table[size_t(r)].kind);
    icom.alphaSize = uint16_t(alphaSize);
    icom.options = WithPageOptions(*this, icom.options);
    if (!env.IsOnline()) {
        struct CapRule { int cap93, cap46, cap20, cap96, cap65, cap43, cap79; };
        // -1: follows the page (KLC links, KLB or KLC links, high density).
        static const CapRule kRules[] = {
            {0, 0, 1, 0, 0, 1, 0},   // VIRN
            {0, 0, 0, 0, 1, 0, 0},   // DALVEX
            {0, 0, 0, 0, 0, 1, 0},   // MERO-RN
            {0, 0, 0, 0, 0, 0, -1},  // MERO single frame
            {-1, -1, 0, 0, 0, 0, -1} // MERO multi-frame
        };
        // The table is indexed by type, and the clamp keeps an unexpected value inside it. For a
        // multi-frame MERO with KLB links the -1 entries turn KLCSupport off and KLBSystem on;
        // with KLC links both go on.
        const CapRule& rule = kRules[std::clamp(type, 0, 4)];
        auto pick = [](int v, bool follow) { return v < 0 ? follow : v != 0; };
        icom.SetCapability(Capability::KLCSupport, pick(rule.cap93, klcLinks));
        icom.SetCapability(Capability::KLBSystem, pick(rule.cap46, klbLinks || klcLinks));
        icom.SetCapability(Capability::VirnIntercom, rule.cap20 != 0);
        icom.SetCapability(kCapNotReserved3, rule.cap96 != 0);
        icom.SetCapability(Capability::DalvexIntercom, rule.cap65 != 0);
        icom.SetCapability(Capability::LimitedIntercomResizing, rule.cap43 != 0);
        icom.SetCapability(Capability::VAC16Support, pick(rule.cap79, highDensity));
        // The family flags follow the type just given, so that the layout
        // below is that of the new family (slots per frame, reserved slots).
        icom.isDalvex = type == IntercomType::Dalvex;
        icom.isVirn = type == IntercomType::Virn;
        // True for MERO-RN and for single-frame and multi-frame MERO alike. The two flags below
        // have no meaning for another family and are reset there.
        icom.isMero = type >= IntercomType::MeroRN;
        if (!icom.isMero)
            icom.isMeroSlave = 0;
        icom.isRn9x = icom.isMero ? icom.isRn9x : 0;
        // The card slots follow the family (SetPortCount reads the current one).
        if (icom.isDalvex)
            icom.numCardSlots = uint16_t(icom.FrameCount() * 4);
        else if (icom.isVirn)
            icom.numCardSlots = 0;
    }
    // These work from the counts, options and family flags set above, so they must follow them,
    // and they must be done before anything is saved.
    icom.RecalcSlotOffsets();
    icom.RecalcReservedSlots();
    icom.RecalcPortMap();
    if (save) {
        icom.SaveResources();
        icom.SaveCapabilities();
    }
}

// Writes just the fields this page knows, so the caller must supply a record already filled with
// defaults or earlier parameters. For a VIRN the loop starts at the Ports row and numFrames keeps
// what the record had.
void CResourcePageModel::FillSystemConfiguration(SystemConfiguration& record) const
{
    const auto& table = ResourceRows();
    const int frames = int(std::clamp<uint32_t>(rows[kRowFrames], 1, 8));
    for (int r = type == IntercomType::Virn ? kRowPorts : kRowFrames; r < kResourceRowCount; ++r) {
        const uint16_t v = uint16_t(std::min<uint32_t>(rows[size_t(r)], 0xFFFF));
        switch (table[size_t(r)].kind) {
        case 0:
            record.numPorts = record.numPortsCopy1 = record.numPortsCopy2 = record.numPortsCopy3 = v;
            // Rounded up to whole cards of 8 ports: 136 ports need 17 slots, and 130 ports also
            // need 17.
            record.numCardSlots = uint16_t((v + 7) / 8);
            break;
        case 1: record.numPartyLines = v; break;
        case 2: record.numIFBs = v; break;
        case 3: record.numSpecialLists = v; break;
        case 4: record.numGPIOutputs = v; break;
        case 5: record.numISOs = v; break;
        case 9: record.numUPLResources = v; break;
        case 13: record.numGroups = v; break;
        case 14: record.numIFBSpecialLists = v; break;
        case 32: record.numDims = v; break;
        case 33: record.numGPIInputs = v; break;
        case 42: record.numUPLStatements = v; break;
        case 51: record.numFrames = uint16_t(frames); break;
        default: {
            // The frame rows are found by position, not by kind. Frames beyond the count are
            // written as 0 so that a count from an earlier record does not survive in them.
            const int frame = r - kRowFrame1;
            if (frame >= 0 && frame < 8)
                record.framePorts[size_t(frame)] = frame < frames ? v : 0;
            break;
        }
        }
    }
    record.options = WithPageOptions(*this, record.options);
    record.alphaSize = uint16_t(alphaSize);
}

// Compares the edited row with what the intercom holds now, so after an Apply the mark disappears
// by itself. A row outside the table counts as unchanged.
bool CResourcePageModel::RowChanged(int row, const CIntercom& icom) const
{
    if (row < 0 || row >= kResourceRowCount)
        return false;
    return rows[size_t(row)] != icom.GetMaxCount(ResourceRows()[size_t(row)].kind);
}

// box is the index into kPageBoxBits: test audio, redundant audio, high density, KLC wiring.
bool CResourcePageModel::BoxChanged(int box, const CIntercom& icom) const
{
    if (box < 0 || box > 3)
        return false;
    return PageBoxes(*this)[size_t(box)] != ((icom.options & kPageBoxBits[box]) != 0);
}

// Works out captions and enabled states afresh from the page, the intercom and the environment,
// and changes none of them. Call it again after each edit, since the port ranges and type text
// depend on the rows.
ResourcePageView CResourcePageModel::View(const CIntercom& icom, const ConfigSheetEnv& env) const
{
    ResourcePageView v;
    const bool locked = IsResourcePageLocked(icom, env);
    switch (type) {
    case IntercomType::Virn: v.typeText = "Virn"; break;
    case IntercomType::Dalvex: v.typeText = "Dalvex"; break;
    case IntercomType::MeroRN: v.typeText = "MERO-RN"; break;
    default:
        if (klcLinks)
            v.typeText = "MERO w/KLC";
        else if (klbLinks)
            v.typeText = "MERO w/KLB";
        else if (rows[kRowFrames] <= 1)
            v.typeText = "MERO";
        else
            v.typeText = "MERO w/KLA";
        break;
    }
    // For these two types the page's rows, audio boxes and reset are disabled. The wizard can
    // still be opened for them when working on a file.
    const bool fixedType = type == IntercomType::Virn || type == IntercomType::MeroRN;
    const int frames = MultiFrameCount();
    const bool links = klbLinks || klcLinks;
    const auto& table = ResourceRows();
    uint32_t first = 1;
    for (int r = 0; r < kResourceRowCount; ++r) {
        const ResourceRow& row = table[size_t(r)];
        const bool capOk = row.capability < 0 || icom.HasCapability(row.capability);
        bool enabled = !locked && !fixedType && capOk;
        bool shown = true;
        if (r >= kRowFrame1 && r < kRowFrame1 + 8) {
            const int frame = r - kRowFrame1;
            shown = frame < frames;
            // Ports per frame can be edited only with KLB or KLC links, and online only if the
            // intercom also has VAC16Support.
            enabled = enabled && links && (!env.IsOnline() || icom.HasCapability(Capability::VAC16Support));
            if (shown) {
                const uint32_t count = rows[size_t(r)];
                // Port numbers run on from frame to frame: frames of 128 and 64 ports read "(001 -
                // 128)" and "(129 - 192)". An empty frame shows the next port number twice and
                // does not advance it, which also avoids first + count - 1 going one too low.
                const uint32_t last = count ? first + count - 1 : first;
                char text[32];
                std::snprintf(text, sizeof text, "(%03u - %03u)", unsigned(first), unsigned(last));
                v.frameRangeText[size_t(frame)] = text;
                first += count;
            }
        }
        v.rowEnabled[size_t(r)] = enabled && shown;
        v.rowShown[size_t(r)] = shown;
    }
    v.framesCaptionShown = frames >= 2;
    v.alphaGroupShown = icom.HasCapability(Capability::AlphaSizeConfiguration)
                        && !icom.HasCapability(Capability::KeypanelMultipleAlphaSizes);
    v.alphaGroupEnabled = v.alphaGroupShown && !locked && !env.configRestricted;
    v.testAudioEnabled = v.redundantEnabled = !locked && !fixedType && links;
    v.highDensityShown = type != IntercomType::Dalvex && (env.IsFile() || icom.HasCapability(Capability::VAC16Support));
    v.highDensityEnabled = v.highDensityShown && v.testAudioEnabled;
    v.klcWiringShown = klcLinks;
    v.resetEnabled = !locked && !fixedType && !env.configRestricted;
    // A file needs no more than the right to change; online, the wizard has the same conditions as
    // the reset button.
    v.wizardEnabled = env.MayChange() && (env.IsFile() || v.resetEnabled);
    v.readOnly = env.configRestricted;
    return v;
}

// Starting values for the sizing wizard, taken back by TakeWizardResult. The KLC links and wiring
// are not handed over, so they pass through a wizard run unchanged.
WizardState CResourcePageModel::MakeWizardState() const
{
    WizardState s;
    s.ports = s.requestedPorts = int(rows[kRowPorts]);
    s.type = type;
    s.byFrames = 1;
    s.exactPorts = 1;
    s.redundantAudio = redundantAudio;
    s.klbLinks = klbLinks;
    s.reservedSlots = reservedSlots;
    s.frames = int(rows[kRowFrames]);
    s.testAudio = testAudio;
    s.highDensity = highDensity;
    return s;
}

// Flags and type are taken first because the port limit and the split over the frames depend on
// them. The frame and port totals are stored last, since the split is redone only when they differ
// from the old rows.
void CResourcePageModel::TakeWizardResult(const WizardState& s, const CIntercom& icom, const ConfigSheetEnv& env)
{
    klbLinks = s.klbLinks != 0;
    reservedSlots = s.reservedSlots;
    testAudio = s.testAudio != 0;
    highDensity = s.highDensity != 0;
    redundantAudio = s.redundantAudio != 0;
    const auto& table = ResourceRows();
    // A new type discards the counts from Party Lines down and puts in that type's defaults, or 0
    // where the intercom lacks the needed capability. With the same type the user's figures stay.
    if (s.type != type) {
        type = s.type;
        const int column = TypeDefaultColumn(type);
        for (int r = kRowFrame1 + 8; r < kResourceRowCount; ++r) {
            const ResourceRow& row = table[size_t(r)];
            const bool capOk = row.capability < 0 || icom.HasCapability(row.capability);
            rows[size_t(r)] = capOk ? row.defaults[size_t(column)] : 0;
        }
    }
    const int frames = std::clamp(s.frames, 1, 8);
    const uint32_t ports = uint32_t(std::max(s.ports, 0));
    largestPortsPerFrame = LargestPortsPerFrame(icom, env);
    // If both totals are unchanged, the existing split is kept, including counts the user typed in
    // by hand.
    if (uint32_t(frames) != rows[kRowFrames] || ports != rows[kRowPorts]) {
        std::array<uint32_t, 8> split{};
        if (highDensity) {
            // Whole blocks of 8 spread evenly, the remainder over the first frames.
            const uint32_t base = ((ports / 8) / uint32_t(frames)) * 8;
            for (int f = 0; f < frames; ++f)
                split[size_t(f)] = base;
            // Hands out one extra block of 8 per frame until the ports are covered. 200 ports over
            // 3 frames give a base of 64 and then 72, 64, 64. A total that is not a multiple of 8
            // rounds up: 130 over 2 frames gives 72 and 64, and Validate later raises the Ports
            // row to 136.
            for (uint32_t k = 0; uint32_t(frames) * base + k * 8 < ports && k < uint32_t(frames); ++k)
                split[k] = base + 8;
        } else {
            uint32_t left = ports;
            const uint32_t capacity = uint32_t(std::max(0, SlotsPerFrameOfType(type) - reservedSlots)) * 8;
            // Fills each frame before starting the next. With 16 usable slots the capacity is 128,
            // so 200 ports over 3 frames become 128, 72 and 0.
            for (int f = 0; f < frames; ++f) {
                split[size_t(f)] = std::min(capacity, left);
                left -= split[size_t(f)];
            }
        }
        // split starts out as zeros, so frames no longer in use lose their old counts here.
        for (int f = 0; f < 8; ++f)
            rows[size_t(kRowFrame1 + f)] = split[size_t(f)];
    }
    rows[kRowFrames] = uint32_t(frames);
    rows[kRowPorts] = ports;
}

// ---------------------------------------------------------------------------
// Options page

const std::array<const char*, kOptionBoxCount>& COptionPageModel::BoxTexts()
{
    // Indexed by the box constants, LookupAlphas to SnoopTallies, so a new text must go in at the
    // same position as its constant. For the three "Don't generate" boxes a tick sets the option
    // bit and means fewer tallies.
    static const std::array<const char*, kOptionBoxCount> texts = {
        "Use lookup alphas",
        "Use input alphas",
        "Auto listen functions pick up all talk levels",
        "Allow for remote trunk master",
        "Don't generate tallies for in-use trunk assignments",
        "Don't generate tallies for off-hook BHV assignments",
        "Don't generate indefinite PL tallies",
        "Always stack callers in call waiting window",
        "Configure onboard GPI Outputs in QB9528 mode",
        "Generate snoop tallies",
    };
    return texts;
}

// With reload the intercom reads its key panels and options again first. Without it the
// description is just read, which Marks relies on.
void COptionPageModel::LoadFromIntercom(CIntercom& icom, bool reload)
{
    if (reload) {
        icom.LoadKeypanels();
        icom.LoadOptions();
    }
    talkLevels = icom.talkLevels;
    listenLevels = icom.listenLevels;
    pagesPerPort = icom.pagesPerPort;
    panelsPerPort = icom.panelsPerPort;
    keysPerPage = icom.keysPerPage;
    maxIFBPriority = icom.maxIFBPriority;
    portsWithKeyLabels = icom.portsWithKeyLabels;
    keyLabelsPerPort = icom.keyLabelsPerPort;
    const uint16_t o = icom.options;
    const bool split = icom.HasCapability(Capability::SplitTallies);
    boxes[LookupAlphas] = o & IntercomOption::UseLookupAlphas;
    boxes[InputAlphas] = o & IntercomOption::UseInputAlphas;
    boxes[PickupAllTalk] = o & IntercomOption::PickupAllTalkLevels;
    boxes[RemoteTrunkMaster] = o & IntercomOption::RemoteTrunkMaster;
    boxes[InUseTrunkTallies] = o & IntercomOption::ReduceTallies;
    // Without SplitTallies the three tally options act as one, so these two boxes copy the in-use
    // trunk box instead of reading their own bits.
    boxes[OffHookBHVTallies] = split ? bool(o & IntercomOption::NoBHVTallies) : boxes[InUseTrunkTallies];
    boxes[IndefinitePLTallies] = split ? bool(o & IntercomOption::ShortPLTallies) : boxes[InUseTrunkTallies];
    boxes[AlwaysStack] = o & IntercomOption::AlwaysStackCallersInCWW;
    boxes[QB9528Mode] = o & IntercomOption::RelaysInQB9528Mode;
    boxes[SnoopTallies] = o & IntercomOption::GenerateSnoopTallies;
}

// Turns the boxes into option bits and merges them into old. Used both for the intercom's options
// and for a sizing record, so old need not be the intercom's current value.
uint16_t COptionPageModel::OptionBits(const CIntercom& icom, uint16_t old) const
{
    const bool split = icom.HasCapability(Capability::SplitTallies);
    uint16_t bits = 0;
    if (boxes[LookupAlphas])
        bits |= IntercomOption::UseLookupAlphas;
    if (boxes[InputAlphas])
        bits |= IntercomOption::UseInputAlphas;
    if (boxes[PickupAllTalk])
        bits |= IntercomOption::PickupAllTalkLevels;
    if (boxes[RemoteTrunkMaster])
        bits |= IntercomOption::RemoteTrunkMaster;
    if (split) {
        if (boxes[InUseTrunkTallies])
            bits |= IntercomOption::ReduceTallies;
        if (boxes[OffHookBHVTallies])
            bits |= IntercomOption::NoBHVTallies;
        if (boxes[IndefinitePLTallies])
            bits |= IntercomOption::ShortPLTallies;
    } else if (boxes[InUseTrunkTallies]) {
        // One box speaks for three options here; the mask below still decides which of these bits
        // reach the result.
        bits |= IntercomOption::ReduceTallies | IntercomOption::NoBHVTallies | IntercomOption::ShortPLTallies;
    }
    if (boxes[AlwaysStack])
        bits |= IntercomOption::AlwaysStackCallersInCWW;
    if (boxes[QB9528Mode])
        bits |= IntercomOption::RelaysInQB9528Mode;
    if (boxes[SnoopTallies])
        bits |= IntercomOption::GenerateSnoopTallies;
    // Bits in the mask come from the boxes, the rest from old. The first mask is wider by 0x1800,
    // so without SplitTallies those two bits keep the value they had.
    const uint16_t mask = split ? 0x587F : 0x407F;
    return uint16_t((old & ~mask) | (bits & mask));
}

void COptionPageModel::ApplyToIntercom(CIntercom& icom, bool save) const
{
    PutOptionFigures(*this, icom);
    icom.options = OptionBits(icom, icom.options);
    if (save) {
        icom.SaveKeypanels();
        icom.SaveOptions();
    }
}

// Like its counterpart on the resource page, this fills only its own fields and leaves the rest of
// the record alone.
void COptionPageModel::FillSystemConfiguration(SystemConfiguration& record, const CIntercom& icom) const
{
    PutOptionFigures(*this, record);
    // One bit per key, rounded up to whole bytes: 16 keys take 2 bytes, 20 keys take 3.
    record.keyBytesPerPage = uint16_t((keysPerPage + 7) / 8);
    record.options = OptionBits(icom, record.options);
}

// The || chain stops at the first fault, so error describes one row. The last two limits depend on
// other figures: labelled ports on numPorts, and labels on keys times pages, so 16 keys on 4 pages
// allow 64. Keys and pages are checked before they are multiplied.
bool COptionPageModel::Validate(uint32_t numPorts, SheetError* error) const
{
    // Rows: 0 talk, 1 listen, 2 pages, 3 panels, 4 keys, 5 priority, 6 labelled ports, 7 labels.
    return !(RangeFails(talkLevels, 2, 4, 0, error) || RangeFails(listenLevels, 1, 2, 1, error)
             || RangeFails(pagesPerPort, 4, 15, 2, error) || RangeFails(panelsPerPort, 4, 8, 3, error)
             || RangeFails(keysPerPage, 4, 64, 4, error) || MultipleFails(keysPerPage, 4, 4, error)
             || RangeFails(maxIFBPriority, 1, 8, 5, error) || RangeFails(portsWithKeyLabels, 0, long(numPorts), 6, error)
             || RangeFails(keyLabelsPerPort, 0, long(keysPerPage) * long(pagesPerPort), 7, error));
}

// Changes the page alone; the intercom keeps its settings until the page is applied. The QB9528
// box is the one that starts ticked.
void COptionPageModel::ResetToDefaults()
{
    talkLevels = 2;
    listenLevels = 1;
    pagesPerPort = 4;
    panelsPerPort = 4;
    keysPerPage = 16;
    maxIFBPriority = 3;
    portsWithKeyLabels = keyLabelsPerPort = 0;
    boxes.fill(false);
    boxes[QB9528Mode] = true;
}

// A locked page returns early with nothing enabled, but readOnly is already set by then.
OptionPageView COptionPageModel::View(const CIntercom& icom, bool locked, bool restricted) const
{
    OptionPageView v;
    v.readOnly = restricted;
    if (locked)
        return v;
    auto has = [&](int bit) { return icom.HasCapability(bit); };
    v.boxEnabled[LookupAlphas] = has(Capability::LookupAlphas);
    v.boxEnabled[InputAlphas] = has(Capability::InputAlphas);
    v.boxEnabled[PickupAllTalk] = has(kCapAutoListen);
    v.boxEnabled[QB9528Mode] = has(kCapRelayModes);
    v.boxEnabled[SnoopTallies] = has(kCapSnoopTally);
    // A VIRN needs TrunkInspect for this box; other families have it unless the DIP switch check
    // below takes it away.
    v.boxEnabled[RemoteTrunkMaster] = !(icom.isVirn && !has(Capability::TrunkInspect));
    v.boxEnabled[InUseTrunkTallies] = v.boxEnabled[OffHookBHVTallies] = v.boxEnabled[IndefinitePLTallies] = true;
    v.boxEnabled[AlwaysStack] = true;
    // Has to follow the assignments above, because it overrides them: without this capability five
    // boxes are disabled again. Having it but not SplitTallies disables just the two boxes that
    // copy the in-use trunk box.
    if (!has(kCapSoftDIPSwitches)) {
        v.boxEnabled[RemoteTrunkMaster] = v.boxEnabled[InUseTrunkTallies] = false;
        v.boxEnabled[OffHookBHVTallies] = v.boxEnabled[IndefinitePLTallies] = v.boxEnabled[AlwaysStack] = false;
    } else if (!has(Capability::SplitTallies)) {
        v.boxEnabled[OffHookBHVTallies] = v.boxEnabled[IndefinitePLTallies] = false;
    }
    v.talkEnabled = v.pagesEnabled = has(kCapTalkLevelChanges);
    v.keyLabelsEnabled = has(kCapKeyLabels);
    v.priorityEnabled = true;
    v.resetEnabled = true;
    return v;
}

// Keeps the rule of LoadFromIntercom while the user edits: without SplitTallies the other two
// tally boxes follow the in-use trunk box. Setting boxes directly would skip this.
void COptionPageModel::ClickBox(int box, bool checked, const CIntercom& icom)
{
    if (box < 0 || box >= kOptionBoxCount)
        return;
    boxes[size_t(box)] = checked;
    if (box == InUseTrunkTallies && !icom.HasCapability(Capability::SplitTallies))
        boxes[OffHookBHVTallies] = boxes[IndefinitePLTallies] = checked;
}

bool COptionPageModel::Changed(const CIntercom& icom) const
{
    const ChangedMarks marks = Marks(icom);
    const auto any = [](const auto& set) { return std::find(set.begin(), set.end(), true) != set.end(); };
    return any(marks.figures) || any(marks.boxes);
}

COptionPageModel::ChangedMarks COptionPageModel::Marks(const CIntercom& icom) const
{
    // The intercom's state is loaded into a second page model, so both sides follow the same
    // rules, such as the copied tally boxes. LoadFromIntercom wants a non-const intercom, hence
    // the copy; reload is false so nothing is read in again.
    COptionPageModel now;
    CIntercom copy = icom;
    now.LoadFromIntercom(copy, false);
    const auto figures = [](const COptionPageModel& o) {
        // The same order as the rows in Validate, so an index in marks.figures is also a row
        // number there.
        return std::array<uint32_t, 8>{o.talkLevels,    o.listenLevels,   o.pagesPerPort,       o.panelsPerPort,
                                       o.keysPerPage,   o.maxIFBPriority, o.portsWithKeyLabels, o.keyLabelsPerPort};
    };
    ChangedMarks marks;
    const std::array<uint32_t, 8> mine = figures(*this), held = figures(now);
    for (size_t i = 0; i < mine.size(); ++i)
        marks.figures[i] = mine[i] != held[i];
    for (size_t i = 0; i < boxes.size(); ++i)
        marks.boxes[i] = boxes[i] != now.boxes[i];
    return marks;
}

// ---------------------------------------------------------------------------
// Capabilities page

std::string CapabilityDescription(const std::string& name)
{
    // Drop the leading "No" or "Not": the first character and the lower-case
    // letters up to the first capital.
    size_t i = name.empty() ? 0 : 1;
    // For "NoIntercomResizing" this skips "No" and stops at the "I"; the loop below then gives
    // "Intercom Resizing". A name with no capital after its first letter ends up empty. The cast
    // is needed because islower is undefined for negative char values.
    while (i < name.size() && std::islower(static_cast<unsigned char>(name[i])))
        ++i;
    std::string out;
    auto isUpperOrDigit = [](char c) {
        return std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c));
    };
    auto isLower = [](char c) { return std::islower(static_cast<unsigned char>(c)) != 0; };
    for (; i < name.size(); ++i) {
        const char c = name[i];
        if (!out.empty()) {
            const char prev = out.back();
            if (isUpperOrDigit(c) && isLower(prev)) {
                out += ' ';
            } else if (isLower(c) && isUpperOrDigit(prev) && out.size() > 2) {
                // A capital run ended: its last capital starts the next word.
                const char last = out.back();
                // "NotVAC16Support" shows this at work: out holds "VAC16S" when "u" arrives, so
                // the "S" is taken off, a space added and the "S" put back, giving "VAC16 Su".
                // Digits count as capitals. If a space already stands before the capital, no
                // second one is added.
                out.pop_back();
                if (!out.empty() && out.back() != ' ')
                    out += ' ';
                out += last;
            }
        }
        out += c;
    }
    return out;
}

std::string CapabilityRowText(int bit, const CIntercom& icom, bool restricted)
{
    std::string text;
    if (restricted)
        text += '\x08';
    text += CapabilityDescription(CCapabilityStrings::Instance().GetAt(bit));
    text += '\t';
    // The control character before the word marks the state. A hex escape swallows any hex digits
    // that follow it, which works here because "Y" and "N" are not hex digits; a word starting
    // with A to F would need a split literal.
    text += icom.HasCapability(bit) ? "\x01Yes" : "\x02No";
    return text;
}

std::vector<CapabilityRow> CapabilityRows(const CIntercom& icom)
{
    std::vector<CapabilityRow> rows;
    for (int bit = 0; bit < kCapabilityCount; ++bit) {
        const std::string& name = CCapabilityStrings::Instance().GetAt(bit);
        if (name.empty())
            continue; // a bit without a value name has nothing to show
        rows.push_back({bit, CapabilityDescription(name), icom.HasCapability(bit)});
    }
    // Sorted by the text shown, with equal texts left in bit order. Position therefore says
    // nothing about the bit, and a toggle must use the bit stored in the row.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CapabilityRow& a, const CapabilityRow& b) { return a.description < b.description; });
    return rows;
}

// Unlike edits on the other pages this takes effect and is saved at once, without Apply. The range
// test must stand before GetAt, so that an invalid bit is not looked up. Returns false when
// nothing was changed.
bool ToggleCapability(CIntercom& icom, int bit, bool restricted)
{
    if (restricted || bit == Capability::KLCSupport || bit < 0 || bit >= kCapabilityCount
        || CCapabilityStrings::Instance().GetAt(bit).empty())
        return false;
    icom.SetCapability(bit, !icom.HasCapability(bit));
    icom.SaveCapabilities();
    return true;
}

// ---------------------------------------------------------------------------
// Test and Apply

bool ViewShowsKind(int viewKind, int viewItemKind, int itemKind)
{
    // For this view kind the item kind alone decides; for the others the table below lists the
    // view kinds that show an item.
    if (viewKind == 13)
        return viewItemKind == itemKind;
    switch (itemKind) {
    // Party Line Gains is view kind 24 over item 39; kind 23 over item 38
    // is Crosspoint Gains, which stays.
    case 1: return viewKind == 1 || ((viewKind == 23 || viewKind == 24) && viewItemKind == 39);
    case 2: return viewKind == 2 || viewKind == 3 || viewKind == 28;
    case 3: return viewKind == 4;
    case 4: return viewKind == 5 || viewKind == 40;
    case 5: return viewKind == 7;
    case 9: return viewKind == 27;
    case 13: return viewKind == 35;
    case 14: return viewKind == 36;
    case 32: return viewKind == 10;
    case 33: return viewKind == 9;
    case 42: return viewKind == 26;
    // Ports, frames and the counts per frame end up here, so a zero in one of those rows does not
    // match a view through this table.
    default: return false;
    }
}

// Any hook may be left empty, since each is tested before it is called.
CConfigSheetModel::CConfigSheetModel(CIntercom& icom, const ConfigSheetEnv& env, const ConfigSheetHooks& hooks)
    : m_icom(icom), m_env(env), m_hooks(hooks)
{
}

void CConfigSheetModel::Load(bool reload)
{
    resources.LoadFromIntercom(m_icom, m_env, reload);
    options.LoadFromIntercom(m_icom, reload);
}

void CConfigSheetModel::RequestSizingParameters() const
{
    if (m_env.IsOnline() && m_icom.HasCapability(Capability::UserProgrammableLogic) && m_hooks.requestSizingParameters)
        m_hooks.requestSizingParameters();
}

// Both pages are written into a scratch record, so the comparison uses the same 16-bit figures a
// sizing request would carry. On OK the page itself is corrected: 200 labelled ports with 136
// ports become 136, and stay so even if the user cancels a later prompt. Cancel makes Test and
// Apply stop.
bool CConfigSheetModel::KeyLabelCheck()
{
    SystemConfiguration scratch;
    scratch.SetDefaults();
    options.FillSystemConfiguration(scratch, m_icom);
    resources.FillSystemConfiguration(scratch);
    if (scratch.portsWithKeyLabels <= scratch.numPorts)
        return true;
    if (ShowMessage(ConfigSheetText::kKeyLabels, PromptButtons::OkCancel, PromptIcon::Question) != AnswerOk)
        return false;
    options.portsWithKeyLabels = scratch.numPorts;
    return true;
}

// Returns null if the intercom cannot be resized online. The record is built in layers: defaults,
// then the last known parameters if there are any, then both pages, so fields the pages do not
// cover keep the earlier values.
std::unique_ptr<SystemConfiguration> CConfigSheetModel::BuildSizingRequest(bool apply) const
{
    if (!CanResizeOnline(m_icom, m_env))
        return nullptr;
    auto record = std::make_unique<SystemConfiguration>();
    record->SetDefaults();
    if (m_hooks.lastSizingParameters) {
        if (auto last = m_hooks.lastSizingParameters())
            *record = *last;
    }
    options.FillSystemConfiguration(*record, m_icom);
    resources.FillSystemConfiguration(*record);
    record->extended = (m_icom.HasCapability(Capability::VAC16Support) || m_icom.HasCapability(kCapKeyLabels)) ? 1 : 0;
    // The one field in which the records sent by Test and Apply differ: 0 for a test, 1 for the
    // real thing.
    record->requestFlag = apply ? 1 : 0;
    return record;
}

// Sends the figures as a trial and leaves the intercom's description alone. False if the user
// cancels the key label prompt, the intercom cannot be resized or there is no hook to send with.
bool CConfigSheetModel::Test()
{
    if (!KeyLabelCheck())
        return false;
    auto record = BuildSizingRequest(false);
    if (!record || !m_hooks.sendSizing)
        return false;
    m_hooks.sendSizing(std::move(record));
    return true;
}

// All the questions come first, and cancelling any of them leaves the intercom as it was. After
// the last prompt come the view switch, the sizing request when online, the pages and the rebuild.
bool CConfigSheetModel::Apply()
{
    if (!m_env.MayChange())
        return false;
    if (!KeyLabelCheck())
        return false;
    const bool online = m_env.IsOnline();
    if (ShowMessage(online ? ConfigSheetText::kOnlineWarning : ConfigSheetText::kFileWarning,
                    PromptButtons::OkCancel, online ? PromptIcon::Error : PromptIcon::Warning)
        != AnswerOk)
        return false;
    // Yes also saves the configuration, No applies it without saving, and Cancel drops the whole
    // Apply.
    const int answer = ShowMessage(ConfigSheetText::kMakeDefault, PromptButtons::YesNoCancel, PromptIcon::Question);
    if (answer == AnswerCancel)
        return false;
    const bool save = answer == AnswerYes;
    // The test uses the intercom's present family, not the type chosen on the page, because it
    // concerns the cards now in the frame. KLC is asked for before KLB, as an intercom with KLC
    // links can have both capabilities.
    if (online && !m_icom.isDalvex && !m_icom.isVirn && resources.reservedSlots > 1) {
        const char* text;
        if (m_icom.HasCapability(Capability::KLCSupport))
            text = "Remove the Standby KLC Controller from the intercom frame.\n\nNote: The Standby KLC Controller is "
                   "the card in slot 8 or slot 9 that has green LED #17 on.";
        else if (m_icom.HasCapability(Capability::KLBSystem))
            text = "Remove the Standby KLB Controller from the intercom frame.\n\nNote: The Standby KLB Controller is "
                   "the card in slot 8 or slot 9 that has green LED #17 on.";
        else
            text = "Remove the Standby Master Controller from the intercom frame.\n\nNote: The Standby Master "
                   "Controller is the card in slot 19 or slot 20 that does NOT have red LED #23 on.";
        if (ShowMessage(text, PromptButtons::OkCancel, PromptIcon::Warning) != AnswerOk)
            return false;
    }
    // Leaves a view whose resource is about to drop to zero, before the counts change under it.
    // One match is enough, hence the break.
    if (m_hooks.currentView && m_hooks.switchView) {
        const auto [viewKind, viewItemKind] = m_hooks.currentView();
        const auto& table = ResourceRows();
        for (int r = 0; r < kResourceRowCount; ++r) {
            if (resources.rows[size_t(r)] == 0 && ViewShowsKind(viewKind, viewItemKind, table[size_t(r)].kind)) {
                m_hooks.switchView(0);
                break;
            }
        }
    }
    // Shared by the file and online branches. It captures save by reference, so the user's answer
    // decides whether each page also writes itself out.
    auto applyPages = [&] {
        resources.ApplyToIntercom(m_icom, m_env, save);
        if (m_hooks.rebuildMenu)
            m_hooks.rebuildMenu();
        options.ApplyToIntercom(m_icom, save);
    };
    if (m_env.IsFile()) {
        applyPages();
        if (m_hooks.rebuildDocument)
            m_hooks.rebuildDocument();
        if (m_hooks.clearUndoAndHistory)
            m_hooks.clearUndoAndHistory();
    } else if (online) {
        // The record is built and handed over before the pages change the description, so the
        // capabilities it is based on are the old ones. sendSizing takes ownership, and record
        // must not be used after that.
        if (auto record = BuildSizingRequest(true)) {
            if (m_hooks.sendSizing)
                m_hooks.sendSizing(std::move(record));
            applyPages();
            if (m_hooks.reconfigurationSent)
                m_hooks.reconfigurationSent(save);
            if (m_hooks.resetRequests)
                m_hooks.resetRequests();
            if (m_hooks.rebuildDocument)
                m_hooks.rebuildDocument();
            if (m_hooks.clearUndoAndHistory)
                m_hooks.clearUndoAndHistory();
            // Polling restarts only if the request managers could be created, so the order of
            // these conditions matters.
            if (m_hooks.createRequestManagers && m_hooks.createRequestManagers() && m_hooks.restartPolling)
                m_hooks.restartPolling();
        }
    }
    if (m_hooks.refreshView)
        m_hooks.refreshView();
    return true;
}
