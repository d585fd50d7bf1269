/*
 * Describes the size and abilities of an intercom and moves that description between the settings,
 * a big-endian sizing record and a device's configuration record. From the frame, port and family
 * figures it derives the slot layout: first port of a frame, reserved slots, then the map between
 * ports and slot channels, which reads the other two. Capabilities have to be loaded before gains,
 * options and resources, because those loads test them. Some steps ask CIntercom::Current() even
 * while they work on another object, so a scratch description depends in part on the program's
 * current one.
 */
#include "icom/Intercom.h"

#include <algorithm>

#include "platform/ByteIO.h"
#include "icom/IntercomLimits.h"
#include "icom/Preferences.h"
#include "icom/SysConfig.h"
#include "icom/XptGainTable.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "platform/TextFormat.h"

namespace {

// Item kinds by number, as the document, the file blocks and the protocol use them.
constexpr int kKindMTX = 7;
constexpr int kKindInputAlphas = 10;
constexpr int kKindLookupAlphas = 11;
constexpr int kKindGroup = 13;
constexpr int kKindIFBSpecialList = 14;
constexpr int kKindFrames = 51;
constexpr int kKindFramePorts1 = 64;
constexpr int kKindFramePorts8 = 71;
constexpr int kKindKeypanel = 35;
constexpr int kKindSLFunction = 44;
constexpr int kKindUPLStatement = 42;
constexpr int kKindIOGains = 36;
constexpr int kKindXptGains = 38;
constexpr int kKindPLGains = 39;
// The setup-file code handles description blocks under this pseudo kind.
constexpr int kKindDescriptions = 16380;

// Each frame's share of the panel count when slave RWS panels follow the frames.
constexpr uint16_t kPanelsPerFrame = 20;
// Trunking figure read from the profile: 20 to 31, anything else is 20.
constexpr int kMinMaxMatrices = 20;
constexpr int kMaxMaxMatrices = 31;

// Sizing record layout.
constexpr size_t kSizingFramesOffset = 48;
// Sum of what EncodeSizing writes ahead of the frame count: 20 bytes up to numUPLResources, 4 zero
// bytes and 51 words, so 20 + 4 + 102 = 126. The word of numFrames lies at 48 in the same way: 20
// + 4 + 12 words. A field added before either of them moves both the offset and kSizingFixedBytes.
constexpr size_t kSizingFrameCountOffset = 126;
// Bytes of the record besides the frame words, slot words and capability
// bytes: 126 fixed bytes, three counts and the 386 bytes of link settings.
constexpr size_t kSizingFixedBytes = 518;
constexpr size_t kSizingTextWidth = 128;

constexpr const char* kSizingShort = "The intercom configuration block is cut short.";
constexpr const char* kSizingSizeMismatch =
    "The intercom configuration block is not as long as its own counts say.";
constexpr const char* kSizingFrames = "The intercom configuration block names more than 8 frames.";
constexpr const char* kSizingPorts = "The intercom configuration block names more than 1024 ports.";
constexpr const char* kSizingBeyondLimits = "The intercom configuration block is beyond what the program can hold (%1).";

// Registry sections of the intercom profile.
constexpr const char* kCapabilitiesSection = "capabilities";
constexpr const char* kGainsSection = "gains";
constexpr const char* kOptionsSection = "options";
constexpr const char* kResourcesSection = "resources";
constexpr const char* kKeypanelsSection = "keypanels";
constexpr const char* kPrioritiesSection = "priorities";
constexpr const char* kQorvixSection = "qorvix";

// Option values in the order the profile reads them.
struct OptionName { const char* name; uint16_t bit; };
// KLCLinks has no entry here, so SaveOptions does not write it and LoadOptions, which builds the
// options from zero, drops it.
constexpr OptionName kOptionNames[] = {
    {"UseLookupAlphas", IntercomOption::UseLookupAlphas},
    {"UseInputAlphas", IntercomOption::UseInputAlphas},
    {"PickupAllTalkLevels", IntercomOption::PickupAllTalkLevels},
    {"RemoteTrunkMaster", IntercomOption::RemoteTrunkMaster},
    {"ReduceTallies", IntercomOption::ReduceTallies},
    {"NoBHVTallies", IntercomOption::NoBHVTallies},
    {"ShortPLTallies", IntercomOption::ShortPLTallies},
    {"AlwaysStackCallersInCWW", IntercomOption::AlwaysStackCallersInCWW},
    {"RelaysInQB9528Mode", IntercomOption::RelaysInQB9528Mode},
    {"UseTestAudio", IntercomOption::UseTestAudio},
    {"UseRedundantAudio", IntercomOption::UseRedundantAudio},
    {"UseHighDensity", IntercomOption::UseHighDensity},
    {"GenerateSnoopTallies", IntercomOption::GenerateSnoopTallies},
};
constexpr uint16_t kSplitTallyBits = IntercomOption::NoBHVTallies | IntercomOption::ShortPLTallies;

std::string FramePortsName(int frame) { return "DefaultNumPortsInFrame" + std::to_string(frame + 1); }

// A figure the profile keeps as a number: its value name, the member that
// holds it and the default a missing value takes (and is written back as).
template <class T>
struct ProfileFigure {
    // The member pointer lets one table row serve reading and writing, and for the clamped gains
    // also the comparison in SaveGains.
    const char* name;
    T CIntercom::*field;
    int32_t deflt;
};

// In the order the profile reads and writes them.
constexpr ProfileFigure<uint16_t> kKeypanelFigures[] = {
    {"NumTalkLevels", &CIntercom::talkLevels, 2},
    {"NumListenLevels", &CIntercom::listenLevels, 1},
    {"NumKeysPerPage", &CIntercom::keysPerPage, 16},
    {"NumPagesPerPort", &CIntercom::pagesPerPort, 4},
    {"NumPanelsPerPort", &CIntercom::panelsPerPort, 4},
    {"NumPortsWithKeyLabels", &CIntercom::portsWithKeyLabels, 0},
    {"NumKeyLabelsPerPort", &CIntercom::keyLabelsPerPort, 64},
};
// The gain ranges a load clamps into the gain table and around the unity
// trims.
constexpr ProfileFigure<uint8_t> kClampedGainFigures[] = {
    {"MaxTrim", &CIntercom::maxTrim, 232},
    {"MinTrim", &CIntercom::minTrim, 152},
    {"MaxCrosspointVolume", &CIntercom::maxCrosspointLevel, 255},
    {"MinCrosspointVolume", &CIntercom::minCrosspointLevel, 0},
};
constexpr ProfileFigure<uint8_t> kIFBPriorityFigures[] = {
    {"MaxIFBPriority", &CIntercom::maxIFBPriority, 3},
    {"MinIFBPriority", &CIntercom::minIFBPriority, 1},
};
constexpr ProfileFigure<uint8_t> kTrunkPriorityFigures[] = {
    {"MaxTrunkPriority", &CIntercom::maxTrunkPriority, 10},
    {"MinTrunkPriority", &CIntercom::minTrunkPriority, 0},
    {"MaxTrunkIFBPriority", &CIntercom::maxTrunkIFBPriority, 3},
    {"MinTrunkIFBPriority", &CIntercom::minTrunkIFBPriority, 1},
};

template <class T, size_t N>
void ReadFigures(CIntercom& icom, const std::string& section, const ProfileFigure<T> (&figures)[N])
{
    // The profile's 32-bit number is cut to the width of the member: 300 read into an 8-bit figure
    // becomes 44.
    for (const ProfileFigure<T>& figure : figures)
        icom.*figure.field = T(GetProfileInt(section, figure.name, figure.deflt));
}

template <class T, size_t N>
void WriteFigures(const CIntercom& icom, const std::string& section, const ProfileFigure<T> (&figures)[N])
{
    for (const ProfileFigure<T>& figure : figures)
        WriteProfileInt(section, figure.name, icom.*figure.field);
}

uint16_t PXB16UnitsFor(uint16_t inputs, uint16_t outputs)
{
    // One unit covers 16 inputs and 16 outputs together, so the larger figure decides and is
    // rounded up: 96 gives (96 + 15) / 16 = 6 units, 97 gives 7.
    return uint16_t((std::max<int>(inputs, outputs) + 15) / 16);
}

// The lower bound of 1 matters as much as the upper one: DistributePortsOverFrames divides by the
// frame count, and a description of 0 frames would stop it there. The upper bound keeps loops over
// frames inside the per-frame arrays.
uint16_t ClampFrames(int frames) { return uint16_t(std::clamp(frames, 1, kMaxFrames)); }

void Fail(std::string* error, const char* text)
{
    if (error)
        *error = text;
}

// Keeps the crosspoint level range inside the gain table and around its
// unity level. The count is 8-bit: a full table counts 0, so count - 1 is 255.
void ClampCrosspointRange(CIntercom& icom, const CXptGainTable& table = CXptGainTable::Current())
{
    const uint8_t used = table.CountUsedEntries();
    // With 200 used entries a maximum of 255 becomes 199, the last used index.
    if (icom.maxCrosspointLevel >= used)
        icom.maxCrosspointLevel = uint8_t(used - 1);
    // Runs after the cut to the table's end, so the unity level wins should it lie beyond the used
    // entries. Together with the next test it leaves minimum <= unity <= maximum, and the range
    // cannot turn round.
    if (icom.maxCrosspointLevel < table.unityIndex)
        icom.maxCrosspointLevel = table.unityIndex;
    if (icom.minCrosspointLevel > table.unityIndex)
        icom.minCrosspointLevel = table.unityIndex;
}

// The trim range takes in both unity trims; the crosspoint range stays in
// the gain table.
void ClampGains(CIntercom& icom, const CXptGainTable& table)
{
    // Widens the range and leaves the unity trims alone: with both at 192, a maximum of 180 rises
    // to 192 and a minimum of 200 falls to 192.
    icom.maxTrim = std::max({icom.maxTrim, icom.unityInputTrim, icom.unityOutputTrim});
    icom.minTrim = std::min({icom.minTrim, icom.unityInputTrim, icom.unityOutputTrim});
    ClampCrosspointRange(icom, table);
}

} // namespace

int MapAlphaItemKind(int kind)
{
    // The five listed kinds answer 0 and so share the texts of kind 0. Any other number comes back
    // unchanged, including one that names no kind.
    switch (kind) {
    case 34: case 38: case 39: case 61: case 76:
        return 0;
    default:
        return kind;
    }
}

CIntercom::CIntercom() : capabilities(kCapabilityCount) {}

CIntercom& CIntercom::Current()
{
    // Created at the first call. It is not constant: loads and setters called on it change what
    // later calls such as SetPortCount and SetFrameCount do on other objects.
    static CIntercom current;
    return current;
}

// ---------------------------------------------------------------- counts

uint16_t CIntercom::GetMaxCount(int kind) const
{
    // Several kinds share one figure because they are views of the same items, such as the many
    // kinds counted by numPorts. An unknown kind counts 0, so a loop over its items does not run.
    switch (kind) {
    case 0: case 10: case 11: case 34: case 35: case 36: case 38: case 40: case 43: case 52:
    case 61: case 63:
        return numPorts;
    case 1: return numPartyLines;
    case 2: return numIFBs;
    case 3: case 44: return numSpecialLists;
    case 4: return numGPIOutputs;
    case 5: return numISOs;
    case 6: return numSpecialFunctions;
    // One more than the stored figure: the default of 20 gives 21.
    case kKindMTX: return uint16_t(maxMatrices + 1);
    case 9: return numUPLResources;
    case 13: return numGroups;
    case 14: return numIFBSpecialLists;
    case 32: return numDims;
    case 33: return numGPIInputs;
    // Needs both ports and party lines; without party lines there is nothing to list for any port.
    case 39: return numPartyLines ? numPorts : 0;
    case 41: case 47: case 55: case 74: return numPanels;
    case 42: return numUPLStatements;
    case 45: case 72: return 1;
    case 46: return 2;
    case kKindFrames: return numFrames;
    case 53: return numKind53;
    case 56: case 75: return numPXB16Units;
    case 59: return numCardSlots;
    // Counts the keys of one page across the panels of a port: with the defaults 4 * 16 = 64.
    case 60: return uint16_t(panelsPerPort * keysPerPage);
    case 73: return 250;
    case 76: return uint16_t(numPorts + 1);
    default:
        // Kinds 64 to 71 stand for the port counts of the first to the eighth frame, so kind 66
        // reads framePorts[2].
        if (kind >= kKindFramePorts1 && kind <= kKindFramePorts8)
            return framePorts[size_t(kind - kKindFramePorts1)];
        return 0;
    }
}

uint16_t CIntercom::SetMaxCount(uint16_t count, int kind)
{
    // Changes the figure of a kind and answers the count that was asked for, not the one stored:
    // 2000 ports are stored as 1024 but 2000 is returned. A kind without a case changes nothing
    // and still returns its count. The slot layout is not recalculated here, so after a change of
    // ports or frames it fits again only once RecalcSlotLayout has run.
    switch (kind) {
    case 0: SetPortCount(count); break;
    case 1: numPartyLines = count; break;
    case 2: numIFBs = count; break;
    case 3: numSpecialLists = count; break;
    case 5: numISOs = count; break;
    case 9: numUPLResources = count; break;
    case 13: numGroups = count; break;
    case 14: numIFBSpecialLists = count; break;
    case 32: numDims = count; break;
    case 42: numUPLStatements = count; break;
    case 4: SetGPIOutputCount(count); break;
    case 33: SetGPIInputCount(count); break;
    case 41: case 47: case 74: numPanels = count; break;
    case kKindFrames: SetFrameCount(count); break;
    default:
        if (kind >= kKindFramePorts1 && kind <= kKindFramePorts8)
            framePorts[size_t(kind - kKindFramePorts1)] = std::min<uint16_t>(count, kMaxPorts);
        break;
    }
    return count;
}

void CIntercom::SetPortCount(uint16_t ports)
{
    ports = std::min<uint16_t>(ports, kMaxPorts);
    // The three copies are written to the sizing record and compared by IsSameAs, so they have to
    // move together with numPorts.
    numPorts = numPortsCopy1 = numPortsCopy2 = numPortsCopy3 = ports;
    // The family decides the card slots, and it is the current intercom's
    // family even while a scratch description is being sized.
    const CIntercom& current = Current();
    // FrameCount() reads this object's own frames, so numFrames must be set before the ports when
    // the slot count is to come out right. With 2 frames the first branch gives 8 slots.
    if (current.isDalvex)
        numCardSlots = uint16_t(FrameCount() * 4);
    else if (current.isVirn)
        numCardSlots = 0;
    else if (ports == 64)
        numCardSlots = 8;
    else
        numCardSlots = uint16_t(SlotsPerFrame() * FrameCount());
}

void CIntercom::SetGPIInputCount(uint16_t n)
{
    numGPIInputs = n;
    // Both GPIO setters recompute the units from both figures. When inputs and outputs change
    // together, the unit count is final only after the second call.
    numPXB16Units = PXB16UnitsFor(numGPIInputs, numGPIOutputs);
}

void CIntercom::SetGPIOutputCount(uint16_t n)
{
    numGPIOutputs = n;
    numPXB16Units = PXB16UnitsFor(numGPIInputs, numGPIOutputs);
}

void CIntercom::SetFrameCount(uint16_t frames)
{
    numFrames = ClampFrames(frames);
    // With this capability the panel count follows the frames, 3 frames giving 60 panels. Without
    // it numPanels keeps its value.
    if (Current().HasCapability(Capability::SlaveRWSS))
        numPanels = uint16_t(numFrames * kPanelsPerFrame);
}

uint16_t CIntercom::GetCountOf(int typeCode) const
{
    // The type codes here are a different numbering from the kinds of GetMaxCount: code 3 counts
    // panels, kind 3 special lists. Without the slave RWS capability, codes 0 and 5 see one frame
    // at most, whatever numFrames says.
    const uint16_t frames = HasCapability(Capability::SlaveRWSS) ? numFrames : 1;
    switch (typeCode) {
    case 0: return frames;
    case 1: return numCardSlots;
    case 2: return numPorts;
    case 3: case 10: return numPanels;
    case 5: return (!isDalvex && !isVirn) ? frames : 0;
    case 8: return 1;
    case 9: return numPXB16Units;
    case 12: return isDalvex ? uint16_t(numFrames * 2) : 0;
    default: return 0;
    }
}

size_t CIntercom::RecordSize(int kind) const
{
    if (kind == kKindKeypanel) {
        const size_t keys = keysPerPage;
        // For 16 keys, 2 talk levels and 1 listen level a page takes (16 * 3 + 2) * 4 + 2 = 202
        // bytes, where the 2 is one bit per key rounded up to bytes. With 4 pages and 4 panels the
        // record is 202 * 4 + 8 + 13 = 829 bytes.
        const size_t perPage = (keys * (size_t(talkLevels) + listenLevels) + (keys + 7) / 8) * 4 + 2;
        return perPage * pagesPerPort + size_t(panelsPerPort) * 2 + 13;
    }
    if (kind == kKindSLFunction)
        return size_t(numSLFunctions) * 4 + 6;
    // Zero means that this method has no size for the kind, not that its record is empty.
    return 0;
}

// ---------------------------------------------------------------- alphas

int CIntercom::GetAlphaSize() const
{
    int size = alphaSize;
    if (HasCapability(Capability::KeypanelMultipleAlphaSizes)) {
        // A reference to the shared preferences: although the method is const, a preferred size
        // above 8 is set back to 4 there for the whole program. A size such as 5 stays in the
        // preferences, and the return below answers 4 for it.
        AlphaPreferences& prefs = CurrentAlphaPreferences();
        if (prefs.PreferredAlphaSize > 8)
            prefs.PreferredAlphaSize = 4;
        size = prefs.PreferredAlphaSize;
    }
    // Texts are kept only in lengths 4, 6 and 8; an edit in any other length
    // would have nowhere to go.
    return AlphaSizeIndex(size) ? size : 4;
}

int CIntercom::AlphaSizeIndex(int size)
{
    // The index starts at 1 so that 0 can mean an unsupported length; GetAlphaSize uses that as
    // its validity test.
    switch (size) {
    case 4: return 1;
    case 6: return 2;
    case 8: return 3;
    default: return 0;
    }
}

bool CIntercom::SupportsMultipleAlphaSizes() const
{
    return HasCapability(Capability::KeypanelMultipleAlphaSizes);
}

bool CIntercom::UsesLookupAlphas() const
{
    // Needs both the capability and the user's option. LoadCapabilities clears the capability
    // whatever the profile holds, so after a load from the settings this is false until another
    // source, such as a sizing record, grants the bit.
    return HasCapability(Capability::LookupAlphas) && (options & IntercomOption::UseLookupAlphas);
}

bool CIntercom::UsesInputAlphas() const
{
    return HasCapability(Capability::InputAlphas) && (options & IntercomOption::UseInputAlphas);
}

bool CIntercom::IsAlphaType(int kind)
{
    return (kind >= 0 && kind <= 6) || kind == 9 || kind == 13 || kind == 14;
}

bool CIntercom::IsDescriptionType(int kind)
{
    // Differs from the alpha kinds in both directions: kind 6 has alphas but no description, while
    // 32, 33, 55 and 59 have descriptions but no alphas.
    return (kind >= 0 && kind <= 5) || kind == 9 || kind == 13 || kind == 14 || kind == 32 || kind == 33 ||
           kind == 55 || kind == 59;
}

bool CIntercom::IsBasicListType(int kind)
{
    return (kind >= 0 && kind <= 5) || kind == 9 || kind == 13 || kind == 14;
}

bool CIntercom::IsTypeAvailable(int number, int kind) const
{
    // These kinds are available for any number and without asking a capability. For kind 9 the
    // missing feature shows elsewhere: LoadResources sets its count to 0.
    if ((kind >= 0 && kind <= 5) || kind == 9)
        return true;
    switch (kind) {
    // For this kind, the two alpha kinds and the groups there is a single list, so number 0 alone
    // is accepted. The kinds below that ignore number may have several.
    case kKindMTX: return number == 0;
    case kKindInputAlphas: return number == 0 && UsesInputAlphas();
    case kKindLookupAlphas: return number == 0 && UsesLookupAlphas();
    case kKindGroup: return number == 0 && HasCapability(Capability::AssignmentGroups);
    case kKindIFBSpecialList: return HasCapability(Capability::IFBSpecialLists);
    case kKindUPLStatement: return HasCapability(Capability::UserProgrammableLogic);
    default: return false;
    }
}

// ---------------------------------------------------------------- gains

uint8_t CIntercom::GetGainRangeEnd(int type) const
{
    // Kind 36 uses the trim range, kinds 37 to 39 the crosspoint range. Another type gets 0, which
    // is also a possible gain value, so the answer does not show that the type was unknown.
    if (type == kKindIOGains)
        return maxTrim;
    if (type >= 37 && type <= kKindPLGains)
        return maxCrosspointLevel;
    return 0;
}

uint8_t CIntercom::GetGainRangeCurrent(int type) const
{
    if (type == kKindIOGains)
        return unityInputTrim;
    // The crosspoint kinds take their unity level from the program's gain table and not from this
    // description, so it moves when the table is edited.
    if (type >= 37 && type <= kKindPLGains)
        return CXptGainTable::Current().unityIndex;
    return 0;
}

void CIntercom::SaveGainTableAndClampRange()
{
    // The table is stored before the clamp, which then fits this description's range to it. The
    // adjusted range stays in memory; SaveGains is what stores it.
    CXptGainTable::Current().SaveToRegistry();
    ClampCrosspointRange(*this);
}

// ---------------------------------------------------------------- capabilities

int CIntercom::CapabilityOfType(int kind)
{
    // Answers the capability bit a kind depends on. The -1 at the end means that no bit governs
    // the kind, and since it is not a bit number it has to be tested before use as one.
    switch (kind) {
    case 9: case kKindUPLStatement: return Capability::UserProgrammableLogic;
    case kKindGroup: return Capability::AssignmentGroups;
    case kKindIFBSpecialList: return Capability::IFBSpecialLists;
    case kKindXptGains: case kKindPLGains: return Capability::Volumes;
    case 40: return 83;
    case 41: return 18;
    case 43: return 39;
    case 45: return 50;
    case 46: return 55;
    case 47: return 74;
    case 72: return 84;
    case 74: return 94;
    case 75: return 99;
    case 76: return 100;
    case kKindDescriptions: return Capability::Descriptions;
    default: return -1;
    }
}

void CIntercom::ResetCapabilities(int flag)
{
    // Flag 0 clears everything. Any other flag adds the features present by default and takes none
    // away, so a bit that was granted earlier, such as 20, survives.
    if (flag == 0) {
        capabilities.SetAll(false);
        return;
    }
    for (int bit = 0; bit < capabilities.GetSize(); ++bit)
        if (!capabilities.GetAt(bit) && IsCapabilityPresentByDefault(bit))
            capabilities.SetAt(bit, true);
    // Bit 64 is absent by default but bit 63 is present, so the reset turns card types on through
    // this dependency.
    if (HasCapability(Capability::LUMOSupport))
        SetCapability(Capability::CardTypes, true);
}

// ---------------------------------------------------------------- registry

void CIntercom::LoadFromRegistry()
{
    ProfileBatch batch;
    // The gain table has to be read first, since LoadFromProfile clamps the crosspoint range
    // against it.
    CXptGainTable::Current().LoadGainTableFromRegistry();
    LoadFromProfile(CXptGainTable::Current(), true);
}

namespace {

// The description as a store and a load would give it back, its gain ranges
// kept inside table.
CIntercom StoredAndLoaded(const CIntercom& description, const CXptGainTable& table)
{
    // The round trip runs against a scratch registry, so the real profile is not touched. Because
    // back starts as a new object, a figure that the store does not write, such as numSLFunctions,
    // comes back as its default. Two descriptions that differ in nothing else therefore become
    // equal.
    Registry scratch;
    CIntercom back;
    {
        // Redirects profile access for this block; the scratch registry is declared outside it and
        // so outlives the redirection.
        ScopedProfileRegistry use(scratch);
        description.SaveToRegistry();
        back.LoadCapabilities();
        back.LoadOptions();
        back.LoadResources();
        back.LoadKeypanels();
        back.LoadPriorities();
        ResetFiguresBeyondLimits(back);
    }
    // A store leaves the gains out; a load reads the profile's, which the
    // description already holds, and keeps them in range.
    back.unityInputTrim = description.unityInputTrim;
    back.unityOutputTrim = description.unityOutputTrim;
    back.maxTrim = description.maxTrim;
    back.minTrim = description.minTrim;
    back.maxCrosspointLevel = description.maxCrosspointLevel;
    back.minCrosspointLevel = description.minCrosspointLevel;
    ClampGains(back, table);
    return back;
}

// The unity trims' value names: a description with capability 20 keeps its
// own beside a MERO one's.
struct UnityTrimNames {
    const char* input;
    const char* output;
};

UnityTrimNames UnityTrimNamesOf(const CIntercom& icom)
{
    // The choice follows the description passed in, not the current intercom, so the two kinds of
    // description can keep different unity trims in one profile.
    if (icom.HasCapability(Capability::VirnIntercom))
        return {"VIRNUnityInputTrim", "VIRNUnityOutputTrim"};
    return {"MEROUnityInputTrim", "MEROUnityOutputTrim"};
}

// The gain section of the profile into icom, its ranges kept inside table;
// the clamped values stay in memory only, the profile keeps what it holds.
void ReadGainRanges(CIntercom& icom, const CXptGainTable& table)
{
    const std::string section = IntercomSection(kGainsSection);
    const UnityTrimNames unity = UnityTrimNamesOf(icom);
    // The default follows the current intercom's capability: 195 with bit 20 and 192 without it.
    // It counts when the profile has no value under the chosen name.
    const int32_t unityDefault = CIntercom::Current().HasCapability(Capability::VirnIntercom) ? 195 : 192;
    icom.unityInputTrim = uint8_t(GetProfileInt(section, unity.input, unityDefault));
    icom.unityOutputTrim = uint8_t(GetProfileInt(section, unity.output, unityDefault));
    ReadFigures(icom, section, kClampedGainFigures);
    ClampGains(icom, table);
}

} // namespace

void CIntercom::LoadFromProfile(const CXptGainTable& table, bool whole)
{
    // Has to come first: the gains choose their value names by capability 20, the options depend
    // on split tallies and the resources on several bits.
    LoadCapabilities();
    ReadGainRanges(*this, table);
    LoadOptions();
    // Without whole, the counts and keypanel figures stay as this object has them, and just
    // capabilities, gains, options and priorities are read.
    if (whole) {
        LoadResources();
        LoadKeypanels();
    }
    LoadPriorities();
    // A profile edited by hand may name sizes the program cannot hold or
    // save; those figures fall back to their defaults.
    if (whole)
        ResetFiguresBeyondLimits(*this);
}

CIntercom CIntercom::AsStoredAndLoaded(const CIntercom& description)
{
    return StoredAndLoaded(description, CXptGainTable::Current());
}

bool CIntercom::MatchesProfileDefault(bool wholeDescription) const
{
    ProfileBatch batch;
    // The profile's gain table read aside: the program's own stays as it is.
    CXptGainTable table;
    table.LoadGainTableFromRegistry();
    // Starts from a copy of this description, so whatever the load does not read is equal on both
    // sides. With wholeDescription false that takes the resource counts out of the comparison.
    CIntercom profile = *this;
    profile.LoadFromProfile(table, wholeDescription);
    // A store leaves out what the profile has no value for, and the load
    // clamps the gain ranges: a description made the default compares equal
    // with it again, whatever its file said beyond that.
    return IsSameAs(StoredAndLoaded(profile, table), StoredAndLoaded(*this, table));
}

void CIntercom::SaveToRegistry() const
{
    // The gains are not part of this store; SaveGains writes them separately, under its own rule
    // for ranges that were clamped.
    ProfileBatch batch;
    SaveCapabilities();
    SaveOptions();
    SaveResources();
    SaveKeypanels();
    SavePriorities();
}

void CIntercom::LoadCapabilities()
{
    ProfileBatch batch;
    const std::string section = IntercomSection(kCapabilitiesSection);
    const CCapabilityStrings& names = CCapabilityStrings::Instance();
    for (int bit = 0; bit < kCapabilityCount; ++bit) {
        // Bit 71 has no name of its own: it is the section's unnamed value.
        const std::string& name = names.GetAt(bit);
        // The stored value says that the feature is missing, so 0 grants the bit and any other
        // number withholds it. Bit 12 without a stored value defaults to 1 and ends up cleared;
        // bit 13 defaults to 0 and ends up set.
        const int32_t value = GetProfileInt(section, name, IsCapabilityPresentByDefault(bit) ? 0 : 1);
        // KLC support is only ever reported by the intercom or a setup file.
        if (bit != Capability::KLCSupport)
            SetCapability(bit, value == 0);
    }
    if (HasCapability(Capability::LUMOSupport))
        SetCapability(Capability::CardTypes, true);
    // Comes after the loop on purpose: whatever the profile says about bit 33 is overridden here.
    SetCapability(Capability::LookupAlphas, false);

    // Tested before bit 20, so a profile that grants both makes a Dalvex description. These two
    // branches clear isMeroSlave, while the MERO branch leaves it as it was.
    if (HasCapability(Capability::DalvexIntercom)) {
        isDalvex = 1;
        isMero = isMeroSlave = isRn9x = isVirn = 0;
    } else if (HasCapability(Capability::VirnIntercom)) {
        isVirn = 1;
        isMero = isMeroSlave = isRn9x = isDalvex = 0;
    } else if (capabilities.GetCount() > 0) {
        // One family at a time: a description read as RN9X from a file or
        // a device is MERO now.
        isMero = 1;
        isDalvex = isVirn = isRn9x = 0;
    }
}

void CIntercom::SaveCapabilities() const
{
    ProfileBatch batch;
    const std::string section = IntercomSection(kCapabilitiesSection);
    const CCapabilityStrings& names = CCapabilityStrings::Instance();
    for (int bit = 0; bit < kCapabilityCount; ++bit) {
        // Writes the inverted value that LoadCapabilities expects. Bit 71 goes to the empty value
        // name, and bit 93 is written too although the load takes no notice of it.
        WriteProfileInt(section, names.GetAt(bit), HasCapability(bit) ? 0 : 1);
    }
}

void CIntercom::LoadGains()
{
    ProfileBatch batch;
    // Refreshes the program's shared table, not a private one as SaveGains does, so the clamp that
    // follows uses what the profile holds now.
    CXptGainTable::Current().LoadGainTableFromRegistry();
    ReadGainRanges(*this, CXptGainTable::Current());
}

void CIntercom::SaveGains() const
{
    ProfileBatch batch;
    const std::string section = IntercomSection(kGainsSection);
    const UnityTrimNames unity = UnityTrimNamesOf(*this);
    // The unity trims are stored before the ranges are read back, because ReadGainRanges reads
    // them from the profile and clamps the trim range around them. In the other order the
    // comparison below would use the old unity trims.
    WriteProfileInt(section, unity.input, unityInputTrim);
    WriteProfileInt(section, unity.output, unityOutputTrim);
    // The load clamps the ranges and writes nothing back: a stored value
    // that loads as this description's stays as stored (a crosspoint
    // maximum beyond the gain table among them), any other gives way to
    // this description's.
    CXptGainTable table;
    table.LoadGainTableFromRegistry();
    CIntercom loaded = *this;
    ReadGainRanges(loaded, table);
    for (const ProfileFigure<uint8_t>& figure : kClampedGainFigures) {
        // A stored maximum of 255 with 200 used table entries loads as 199. If this description
        // also holds 199 the 255 stays in the profile; if it holds 198, that replaces it.
        if (loaded.*figure.field != this->*figure.field)
            WriteProfileInt(section, figure.name, this->*figure.field);
    }
}

void CIntercom::LoadOptions()
{
    ProfileBatch batch;
    const std::string section = IntercomSection(kOptionsSection);
    const bool split = HasCapability(Capability::SplitTallies);
    uint16_t bits = 0;
    for (const OptionName& option : kOptionNames) {
        // Without split tallies the stored values of these two options are not even read. They are
        // set or left clear together with ReduceTallies instead.
        const bool splitOnly = (option.bit & kSplitTallyBits) != 0;
        if (splitOnly && !split)
            continue;
        if (!GetProfileBool(section, option.name, false))
            continue;
        bits |= option.bit;
        // Without split tallies the one option stands for all three.
        if (option.bit == IntercomOption::ReduceTallies && !split)
            bits |= kSplitTallyBits;
    }
    options = bits;
}

void CIntercom::SaveOptions() const
{
    ProfileBatch batch;
    const std::string section = IntercomSection(kOptionsSection);
    // The bits that ReduceTallies implied are stored as set too. An intercom with split tallies
    // that later reads this profile therefore finds all three set.
    for (const OptionName& option : kOptionNames)
        WriteProfileBool(section, option.name, (options & option.bit) != 0);
}

void CIntercom::LoadResources()
{
    ProfileBatch batch;
    const std::string section = IntercomSection(kResourcesSection);
    const auto read = [&section](const char* name, int32_t deflt) {
        // Stored numbers are cut to 16 bits, so -1 arrives as 65535. In a whole load
        // ResetFiguresBeyondLimits looks at the results at the end.
        return uint16_t(GetProfileInt(section, name, deflt));
    };
    // Frames 1 to 8 and at most 1024 ports, in memory only.
    numFrames = ClampFrames(read("DefaultNumFrames", 1));
    // Follows the frame count because SetPortCount works out the card slots from it.
    SetPortCount(read("DefaultNumPort", 136));
    numPartyLines = read("DefaultNumPL", 96);
    numSpecialLists = read("DefaultNumSL", 64);
    numIFBs = read("DefaultNumIFB", 64);
    numISOs = read("DefaultNumISO", 64);
    // Uses the setters, unlike the plain counts around it, so that the number of PXB-16 units
    // follows. With 96 of both it ends at 6.
    SetGPIOutputCount(read("DefaultNumRY", 96));
    SetGPIInputCount(read("DefaultNumDI", 96));
    numDims = read("DefaultNumDIM", 32);
    numUPLStatements = read("DefaultNumUPL", 256);
    numUPLResources = read("DefaultNumUR", 120);
    numPanels = read("DefaultNumRWS", 15);
    numBI = read("DefaultNumBI", 10);
    numSpecialFunctions = read("DefaultNumSF", 10);
    alphaSize = read("DefaultAlphaSize", 4);
    numGroups = read("DefaultNumAGRP", 32);
    numIFBSpecialLists = read("DefaultNumIFBSL", 32);
    name = GetProfileString(IntercomSection(kQorvixSection), "IntercomName", "");

    bool spread = true;
    // The capability is bit 79, so a bit array needs at least 80 entries before it can be asked.
    if (capabilities.GetSize() >= 80 && HasCapability(Capability::VAC16Support)) {
        std::array<int32_t, kMaxFrames> stored{};
        for (int frame = 0; frame < kMaxFrames; ++frame)
            stored[size_t(frame)] = GetProfileInt(section, FramePortsName(frame), 0);
        // The stored split is used when every frame has ports and all of
        // them fit the port map; otherwise the ports are spread evenly.
        int32_t total = 0;
        bool usable = true;
        // Looks at the frames in use and ignores stored values beyond them. For two frames, 512
        // and 256 are taken as they stand, while 512 and 0 make the split unusable. An entry above
        // 1024 is not added, which keeps the total small.
        for (int frame = 0; frame < numFrames; ++frame) {
            const int32_t ports = stored[size_t(frame)];
            if (ports <= 0 || ports > kMaxPorts)
                usable = false;
            else
                total += ports;
        }
        if (usable && total <= kMaxPorts) {
            // Frames beyond the count are set to 0, so a split left over from a larger intercom
            // does not remain in framePorts.
            for (int frame = 0; frame < kMaxFrames; ++frame)
                framePorts[size_t(frame)] = frame < numFrames ? uint16_t(stored[size_t(frame)]) : 0;
            spread = false;
        }
    }
    if (spread)
        DistributePortsOverFrames();
    // The layout is rebuilt once frames, ports and the split are final. The port map comes last
    // since it reads the first ports and the reserved slots.
    RecalcSlotOffsets();
    RecalcReservedSlots();
    RecalcPortMap();

    // The capability tests come after the reads, so a stored count stays in the profile while the
    // description in memory shows none of the missing items.
    if (!HasCapability(Capability::AlphaSizeConfiguration))
        alphaSize = 4;
    if (!HasCapability(Capability::UserProgrammableLogic))
        numUPLStatements = numUPLResources = 0;
    if (!HasCapability(Capability::AssignmentGroups))
        numGroups = 0;
    if (!HasCapability(Capability::IFBSpecialLists))
        numIFBSpecialLists = 0;

    const int32_t matrices = GetProfileInt(IntercomSection(kQorvixSection), "MaxMatrices", kMinMaxMatrices);
    maxMatrices = uint16_t(matrices < kMinMaxMatrices || matrices > kMaxMaxMatrices ? kMinMaxMatrices : matrices);
}

void CIntercom::SaveResources() const
{
    ProfileBatch batch;
    const std::string section = IntercomSection(kResourcesSection);
    const std::string qorvix = IntercomSection(kQorvixSection);
    WriteProfileInt(section, "DefaultNumFrames", numFrames);
    WriteProfileInt(section, "DefaultNumPort", numPorts);
    WriteProfileInt(section, "DefaultNumPL", numPartyLines);
    WriteProfileInt(section, "DefaultNumSL", numSpecialLists);
    WriteProfileInt(section, "DefaultNumIFB", numIFBs);
    WriteProfileInt(section, "DefaultNumISO", numISOs);
    WriteProfileInt(section, "DefaultNumRY", numGPIOutputs);
    WriteProfileInt(section, "DefaultNumDI", numGPIInputs);
    WriteProfileInt(section, "DefaultNumDIM", numDims);
    WriteProfileInt(section, "DefaultNumUR", numUPLResources);
    WriteProfileInt(section, "DefaultNumUPL", numUPLStatements);
    WriteProfileInt(section, "DefaultNumRWS", numPanels);
    WriteProfileInt(section, "DefaultNumBI", numBI);
    WriteProfileInt(section, "DefaultNumSF", numSpecialFunctions);
    // With several alpha sizes the user's preferred size is what gets stored, already limited to
    // 4, 6 or 8 by GetAlphaSize.
    WriteProfileInt(section, "DefaultAlphaSize",
                    HasCapability(Capability::KeypanelMultipleAlphaSizes) ? GetAlphaSize() : alphaSize);
    WriteProfileInt(section, "DefaultNumAGRP", numGroups);
    WriteProfileInt(section, "DefaultNumIFBSL", numIFBSpecialLists);
    WriteProfileInt(qorvix, "MaxMatrices", maxMatrices);
    // Writes all frames, not just those in use, so the values of dropped frames are replaced as
    // well.
    for (int frame = 0; frame < kMaxFrames; ++frame)
        WriteProfileInt(section, FramePortsName(frame), framePorts[size_t(frame)]);
    WriteProfileString(qorvix, "IntercomName", name);
}

void CIntercom::LoadKeypanels()
{
    ProfileBatch batch;
    ReadFigures(*this, IntercomSection(kKeypanelsSection), kKeypanelFigures);
    // Stored for the record only; the program always works with one.
    numCWWs = 1;
}

void CIntercom::SaveKeypanels() const
{
    ProfileBatch batch;
    const std::string section = IntercomSection(kKeypanelsSection);
    WriteFigures(*this, section, kKeypanelFigures);
    WriteProfileInt(section, "NumCWWs", numCWWs);
}

void CIntercom::LoadPriorities()
{
    ProfileBatch batch;
    const std::string section = IntercomSection(kPrioritiesSection);
    ReadFigures(*this, section, kIFBPriorityFigures);
    ReadFigures(*this, section, kTrunkPriorityFigures);
}

void CIntercom::SavePriorities() const
{
    ProfileBatch batch;
    const std::string section = IntercomSection(kPrioritiesSection);
    WriteFigures(*this, section, kIFBPriorityFigures);
    // A VIRN intercom without trunk inspection has no trunk priorities of its own.
    if (!isVirn || HasCapability(Capability::TrunkInspect))
        WriteFigures(*this, section, kTrunkPriorityFigures);
}

// ---------------------------------------------------------------- sizing record

size_t CIntercom::SizingRecordSize() const
{
    // Depends on the fixed array sizes and not on the frames or slots in use, so descriptions with
    // equally many capability bits give records of one length. The 101 bits take (101 + 7) / 8 =
    // 13 bytes.
    return kSizingFixedBytes + 2 * kMaxFrames + 2 * kMaxSlots + size_t(capabilities.GetSize() + 7) / 8;
}

bool CIntercom::EncodeSizing(std::span<uint8_t> out) const
{
    const size_t size = SizingRecordSize();
    if (out.size() < size)
        return false;

    // The record is built in a buffer of its own, so a failure leaves out untouched. The order and
    // width of the fields here must match DecodeSizing field by field; the same offsets are also
    // used directly by its checks.
    ByteWriter w;
    w.u16be(statusFlags);
    w.u16be(configVersion);
    w.u16be(reservedA);
    w.u16be(numPorts);
    for (uint16_t v : {numPartyLines, numIFBs, numSpecialLists, numGPIOutputs, numISOs, numUPLResources})
        w.u16be(v);
    w.zeros(4);
    for (uint16_t v : {numGroups, numIFBSpecialLists, numSpecialFunctions, numGPIInputs, numBI, numUPLStatements,
                       numDims, numSLFunctions, reservedB, numPortsCopy1, numPortsCopy2, numPortsCopy3, numFrames,
                       numCardSlots, numPanels, numPXB16Units, panelsPerPort, pagesPerPort, keysPerPage, talkLevels,
                       listenLevels, reservedC, alphaSize, options, portsWithKeyLabels, keyLabelsPerPort})
        w.u16be(v);
    for (uint16_t v : {numKind53, reservedD, maxMatrices, numCWWs})
        w.u16be(v);
    for (uint8_t v : {maxIFBPriority, minIFBPriority, maxTrunkIFBPriority, minTrunkIFBPriority, maxTrunkPriority,
                      minTrunkPriority, unityInputTrim, unityOutputTrim, maxTrim, minTrim, maxCrosspointLevel,
                      minCrosspointLevel})
        w.u16be(v);
    // Stored as 0 or 1 whatever nonzero value a flag holds, so equal families give equal bytes.
    for (int32_t flag : {isVirn, isMero, isRn9x, isMeroSlave, isDalvex})
        w.u16be(flag != 0);
    for (uint16_t v : {reservedSlotCount, reservedSlotsPerFrame, usableSlotsPerFrame, firstReservedSlot})
        w.u16be(v);
    w.u16be(kMaxFrames);
    for (uint16_t v : framePorts)
        w.u16be(v);
    w.u16be(kMaxSlots);
    for (int32_t reserved : slotReserved)
        w.u16be(reserved != 0);
    const int bits = capabilities.GetSize();
    w.u16be(uint16_t(bits));
    std::vector<uint8_t> bytes(capabilities.Bytes().begin(), capabilities.Bytes().end());
    // Clears the bits of the last byte that belong to no capability: 101 bits leave 5 in it, so
    // the mask is 0x1F. Stray bits would otherwise make equal descriptions encode differently.
    if (bits % 8 && !bytes.empty())
        bytes.back() &= uint8_t((1u << (bits % 8)) - 1);
    w.bytes(bytes);

    // The link settings of the profile travel with the description.
    ProfileBatch batch;
    const std::string qorvix = IntercomSection(kQorvixSection);
    for (const char* value : {"ConnectionType", "NetAddress", "PartnerAddress"}) {
        const std::string text = GetProfileString(qorvix, value, "");
        // At most 127 characters are kept, so the 128-byte field ends with at least one zero byte.
        w.text(std::string_view(text).substr(0, kSizingTextWidth - 1), kSizingTextWidth, '\0');
    }
    w.u8(0);
    w.u8(GetProfileBool(qorvix, "ConnectToPartner", false) ? 1 : 0);

    const std::vector<uint8_t>& record = w.buffer();
    // Guards the layout itself: if a field is added here without a change to kSizingFixedBytes,
    // the encoding fails instead of giving a record that DecodeSizing would refuse.
    if (record.size() != size)
        return false;
    std::copy(record.begin(), record.end(), out.begin());
    return true;
}

std::vector<uint8_t> CIntercom::SizingFigures(bool withCapabilities) const
{
    std::vector<uint8_t> record(SizingRecordSize());
    if (!EncodeSizing(record))
        return {};
    constexpr size_t kStatusWordBytes = 2;
    constexpr size_t kLinkSettingsBytes = 3 * kSizingTextWidth + 2;
    // The two bytes are the bit count ahead of the capability bytes, so 101 bits make 15 bytes.
    // They sit right before the 386 bytes of link settings, which is why one resize can cut off
    // both.
    const size_t capabilityBytes = 2 + size_t(capabilities.GetSize() + 7) / 8;
    record.resize(record.size() - kLinkSettingsBytes - (withCapabilities ? 0 : capabilityBytes));
    // The status word is blanked and the link settings are cut off, so neither makes the figures
    // of two descriptions differ. If the encoding fails the result is empty.
    std::fill_n(record.begin(), kStatusWordBytes, uint8_t(0));
    return record;
}

bool CIntercom::DecodeSizing(std::span<const uint8_t> record, std::string* error)
{
    // The record declares its own frame, slot and capability counts; its
    // size must match them exactly before anything is taken.
    ByteReader scan(record);
    scan.seek(kSizingFrameCountOffset);
    const uint16_t frameWords = scan.u16be();
    scan.skip(size_t(frameWords) * 2);
    const uint16_t slotWords = scan.u16be();
    scan.skip(size_t(slotWords) * 2);
    const uint16_t bitCount = scan.u16be();
    if (scan.failed()) {
        Fail(error, kSizingShort);
        return false;
    }
    // A record with 8 frame words, no slot words and 101 bits must be 518 + 16 + 0 + 13 = 547
    // bytes long. One byte more or less is refused.
    const size_t declared = kSizingFixedBytes + 2 * size_t(frameWords) + 2 * size_t(slotWords) + (bitCount + 7u) / 8;
    if (record.size() != declared) {
        Fail(error, record.size() < declared ? kSizingShort : kSizingSizeMismatch);
        return false;
    }

    ByteReader r(record);
    r.seek(kSizingFramesOffset);
    const uint16_t frames = r.u16be();
    // More than 8 frames is an error, but 0 passes here and becomes one frame further down.
    if (frames > kMaxFrames) {
        Fail(error, kSizingFrames);
        return false;
    }
    r.seek(6);
    const uint16_t ports = r.u16be();
    r.seek(kSizingFrameCountOffset + 2);
    uint32_t framePortTotal = 0;
    for (int frame = 0; frame < std::min<int>(frameWords, kMaxFrames); ++frame) {
        const uint16_t n = r.u16be();
        // Counts the ports of the frames in use. The value of an unused frame does not count
        // towards the limit, though it is still stored later.
        if (frame < ClampFrames(frames))
            framePortTotal += n;
    }
    if (ports > kMaxPorts || framePortTotal > kMaxPorts) {
        Fail(error, kSizingPorts);
        return false;
    }

    // Everything checked: decode into a copy and take it whole.
    CIntercom next = *this;
    r.seek(0);
    next.statusFlags = r.u16be();
    next.configVersion = r.u16be();
    next.reservedA = r.u16be();
    // Also sets the port copies and the card slots, but the record's own values for them are read
    // a few lines further on and replace these.
    next.SetPortCount(r.u16be());
    for (uint16_t* v : {&next.numPartyLines, &next.numIFBs, &next.numSpecialLists, &next.numGPIOutputs,
                        &next.numISOs, &next.numUPLResources})
        *v = r.u16be();
    r.skip(4);
    for (uint16_t* v : {&next.numGroups, &next.numIFBSpecialLists, &next.numSpecialFunctions, &next.numGPIInputs,
                        &next.numBI, &next.numUPLStatements, &next.numDims, &next.numSLFunctions, &next.reservedB,
                        &next.numPortsCopy1, &next.numPortsCopy2, &next.numPortsCopy3, &next.numFrames,
                        &next.numCardSlots, &next.numPanels, &next.numPXB16Units, &next.panelsPerPort,
                        &next.pagesPerPort, &next.keysPerPage, &next.talkLevels, &next.listenLevels, &next.reservedC,
                        &next.alphaSize, &next.options, &next.portsWithKeyLabels, &next.keyLabelsPerPort})
        *v = r.u16be();
    // A record of 0 frames describes one frame.
    next.numFrames = ClampFrames(next.numFrames);
    for (uint16_t* v : {&next.numKind53, &next.reservedD, &next.maxMatrices, &next.numCWWs})
        *v = r.u16be();
    for (uint8_t* v : {&next.maxIFBPriority, &next.minIFBPriority, &next.maxTrunkIFBPriority,
                       &next.minTrunkIFBPriority, &next.maxTrunkPriority, &next.minTrunkPriority,
                       &next.unityInputTrim, &next.unityOutputTrim, &next.maxTrim, &next.minTrim,
                       &next.maxCrosspointLevel, &next.minCrosspointLevel})
        *v = uint8_t(r.u16be());
    for (int32_t* flag : {&next.isVirn, &next.isMero, &next.isRn9x, &next.isMeroSlave, &next.isDalvex})
        *flag = r.u16be() != 0;
    // The reserved-slot figures are kept as stored so that a save writes
    // them back unchanged; the count follows the stored slot words below.
    r.skip(2);
    // The word skipped just before is the stored reserved-slot count; RebuildReservedSlotList
    // counts the flags anew at the end.
    next.reservedSlotsPerFrame = r.u16be();
    next.usableSlotsPerFrame = r.u16be();
    next.firstReservedSlot = r.u16be();

    r.skip(2);
    for (int i = 0; i < frameWords; ++i) {
        const uint16_t v = r.u16be();
        if (i < kMaxFrames)
            next.framePorts[size_t(i)] = v;
    }
    // A record with fewer frame words than the program holds leaves the rest at 0. Since next
    // began as a copy, the old description's ports would show through here otherwise.
    for (int i = frameWords; i < kMaxFrames; ++i)
        next.framePorts[size_t(i)] = 0;

    r.skip(2);
    for (int i = 0; i < slotWords; ++i) {
        const uint16_t v = r.u16be();
        if (i < kMaxSlots)
            next.slotReserved[size_t(i)] = v != 0;
    }
    for (int i = slotWords; i < kMaxSlots; ++i)
        next.slotReserved[size_t(i)] = 0;

    // As many bits as the record holds; bits beyond them keep their values.
    r.skip(2);
    const std::span<const uint8_t> bitBytes = r.view((bitCount + 7u) / 8);
    if (r.failed()) {
        Fail(error, kSizingShort);
        return false;
    }
    // A record of 80 bits changes bits 0 to 79 and leaves 80 to 100 as this description had them;
    // bits past the program's own count are ignored. The lowest bit of a byte comes first, so bit
    // 10 is bit 2 of the second byte.
    const int bits = std::min<int>(bitCount, next.capabilities.GetSize());
    for (int bit = 0; bit < bits; ++bit)
        next.capabilities.SetAt(bit, (bitBytes[size_t(bit / 8)] >> (bit % 8)) & 1);

    // Figures no frame can have are kept within the frame.
    const int perFrame = next.SlotsPerFrame();
    // The reserved count is limited first because the next line subtracts it. In a frame of 8
    // slots with 3 reserved, a first reserved slot of 7 moves to 5, so the group still ends inside
    // the frame.
    next.reservedSlotsPerFrame = uint16_t(std::min<int>(next.reservedSlotsPerFrame, perFrame));
    next.firstReservedSlot = uint16_t(std::min<int>(next.firstReservedSlot, perFrame - next.reservedSlotsPerFrame));
    next.usableSlotsPerFrame = uint16_t(std::min<int>(next.usableSlotsPerFrame, perFrame));

    // Whatever is opened must be savable again and must not make the
    // document huge.
    if (const std::string beyond = FigureBeyondLimits(DescriptionFigures::Of(next)); !beyond.empty()) {
        if (error)
            *error = FormatText(kSizingBeyondLimits, {beyond});
        return false;
    }

    // Keeps the reserved slots that the record names. RecalcSlotLayout would work them out from
    // the options instead and overwrite what was just read.
    next.RecalcLayoutFromReservedSlots();
    *this = next;
    return true;
}

bool CIntercom::AssignSysConfig(const CSysConfigRecord& record)
{
    // An invalid record changes nothing, so the description in use stays complete.
    if (!record.valid)
        return false;
    statusFlags = record.statusFlags;
    configVersion = record.configVersion;
    // Sets the slot count as a side effect, but the device's own figure replaces it below. The
    // GPIO counts are assigned without their setters for the same reason: the record brings its
    // own number of PXB-16 units.
    SetPortCount(record.numPorts);
    numPartyLines = record.numPartyLines;
    numIFBs = record.numIFBs;
    numSpecialLists = record.numSpecialLists;
    numGPIOutputs = record.numGPIOutputs;
    numISOs = record.numISOs;
    numUPLResources = record.numUPLResources;
    numGroups = record.numGroups;
    numIFBSpecialLists = record.numIFBSpecialLists;
    numSpecialFunctions = record.numSpecialFunctions;
    numGPIInputs = record.numGPIInputs;
    numBI = record.numBI;
    numUPLStatements = record.numUPLStatements;
    numDims = record.numDims;
    numSLFunctions = record.numSLFunctions;
    numFrames = ClampFrames(record.numFrames);
    numCardSlots = record.numCardSlots;
    numPanels = record.numPanels;
    panelsPerPort = record.panelsPerPort;
    pagesPerPort = record.pagesPerPort;
    keysPerPage = record.keysPerPage;
    talkLevels = record.talkLevels;
    listenLevels = record.listenLevels;
    options = record.options;
    numPXB16Units = record.numPXB16Units;
    alphaSize = record.alphaSize;
    maxMatrices = record.maxMatrices;
    portsWithKeyLabels = record.portsWithKeyLabels;
    keyLabelsPerPort = record.keyLabelsPerPort;
    name = record.name;
    // Intercoms that report their frames' ports say so from version 8 on.
    if (configVersion >= 8) {
        // Uses numFrames after its clamp and clears the frames beyond it. First ports, reserved
        // slots and port map are left as they were, so they fit the new counts only after
        // RecalcSlotLayout.
        for (int frame = 0; frame < kMaxFrames; ++frame)
            framePorts[size_t(frame)] = frame < numFrames ? record.framePorts[size_t(frame)] : 0;
    } else {
        DistributePortsOverFrames();
    }
    return true;
}

// ---------------------------------------------------------------- layout

int CIntercom::FrameCount() const { return ClampFrames(numFrames); }

uint16_t CIntercom::SlotsPerFrame() const
{
    // The family flags are tested before the slot count, because Dalvex frames have 4 slots even
    // when the total is 8. A total of 8 slots otherwise means a small frame of 8. The 0 of the
    // second case is a valid answer that callers have to guard against before dividing.
    if (isDalvex)
        return 4;
    if (isVirn)
        return 0;
    if (numCardSlots == 8)
        return 8;
    return kMaxSlotsPerFrame;
}

int CIntercom::SlotInFrame(int slot) const
{
    const int perFrame = SlotsPerFrame();
    // With 4 slots per frame, slot 9 is slot 1 of frame 2, counted from 0. Without slots the
    // number is returned as it is and FrameOfSlot answers 0, which avoids a division by zero.
    return perFrame ? slot % perFrame : slot;
}

int CIntercom::FrameOfSlot(int slot) const
{
    const int perFrame = SlotsPerFrame();
    return perFrame ? slot / perFrame : 0;
}

int CIntercom::ChannelOfPort(int port) const
{
    if (port < 0)
        return 0;
    // A VIRN intercom has no slots and so no port map; its channel follows from the number alone,
    // port 13 being channel 5.
    if (isVirn)
        return port % 8;
    return port < kMaxPorts ? portChannel[size_t(port)] : 0;
}

bool CIntercom::UsesHighDensity() const
{
    return HasCapability(Capability::VAC16Support) && (options & IntercomOption::UseHighDensity);
}

void CIntercom::DistributePortsOverFrames()
{
    const int frames = FrameCount();
    // Works in blocks of 8: 136 ports are 17 blocks, which over 3 frames gives 5 blocks or 40
    // ports for each. The 16 left over go to the first two, so the frames get 48, 48 and 40.
    const int base = (numPorts / 8) / frames * 8;
    for (int i = 0; i < kMaxFrames; ++i)
        framePorts[size_t(i)] = i < frames ? uint16_t(base) : 0;
    // The remainder goes in blocks of 8 to the first frames; a last partial
    // block counts as a whole one.
    for (int k = 0; frames * base + k * 8 < numPorts && k < frames; ++k)
        framePorts[size_t(k)] = uint16_t(base + 8);
}

void CIntercom::RecalcSlotOffsets()
{
    const int frames = FrameCount();
    uint32_t first = 0;
    // A running sum: frames of 48, 48 and 40 ports start at ports 0, 48 and 96. The sum is kept in
    // 32 bits and capped when stored, so large counts cannot wrap round to a low port number.
    for (int i = 0; i < kMaxFrames; ++i) {
        frameFirstPort[size_t(i)] = i < frames ? uint16_t(std::min<uint32_t>(first, 0xFFFF)) : 0;
        if (i < frames)
            first += framePorts[size_t(i)];
    }
}

void CIntercom::RecalcReservedSlots()
{
    int reserved = 0;
    // Other families reserve nothing. For 4 frames without KLC links the result is 2, or 3 with
    // high density; with redundant audio it is 3, or 6 with high density. A single frame with
    // redundant audio and no high density still reserves 2.
    if (isMero) {
        const int frames = FrameCount();
        const bool klc = HasCapability(Capability::KLCSupport) && (options & IntercomOption::KLCLinks);
        if (HasCapability(Capability::KLBSystem) && (options & IntercomOption::UseRedundantAudio))
            reserved = klc ? 2 : UsesHighDensity() ? (frames - 1) * 2 : std::max(frames - 1, 2);
        else
            reserved = klc ? 1 : UsesHighDensity() ? frames - 1 : frames / 2;
    }
    const int perFrame = SlotsPerFrame();
    // A frame cannot keep more slots than it has.
    reserved = std::min(reserved, perFrame);
    reservedSlotsPerFrame = uint16_t(reserved);
    usableSlotsPerFrame = uint16_t(perFrame - reserved);
    // Puts the reserved slots in the middle of the frame: 3 out of 8 start at 4 - 1 = 3 and take
    // slots 3, 4 and 5. In the second frame these are slots 11 to 13.
    firstReservedSlot = uint16_t(perFrame / 2 - reserved / 2);

    slotReserved.fill(0);
    reservedSlotList.fill(0);
    reservedSlotCount = 0;
    for (int frame = 0; frame < FrameCount(); ++frame) {
        for (int j = 0; j < reserved; ++j) {
            const int slot = frame * perFrame + firstReservedSlot + j;
            slotReserved[size_t(slot)] = 1;
            reservedSlotList[reservedSlotCount++] = uint16_t(slot);
        }
    }
}

void CIntercom::RebuildReservedSlotList()
{
    // Derives the list and count from the flags alone, in rising slot order. The three per-frame
    // figures are left as they were read, so saving gives them back unchanged.
    reservedSlotList.fill(0);
    reservedSlotCount = 0;
    for (int slot = 0; slot < kMaxSlots; ++slot)
        if (slotReserved[size_t(slot)])
            reservedSlotList[reservedSlotCount++] = uint16_t(slot);
}

void CIntercom::RecalcPortMap()
{
    // Everything is emptied first, since the loops below write just the channels that receive a
    // port and would leave entries of an earlier, larger layout behind.
    for (auto& channels : slotChannelPort)
        channels.fill(kUnusedChannel);
    slotChannels.fill(0);
    portSlot.fill(0);
    portChannel.fill(0);

    const int perFrame = SlotsPerFrame();
    const int frames = FrameCount();
    for (int frame = 0; frame < frames; ++frame) {
        const int first = frameFirstPort[size_t(frame)];
        const int framePortCount = framePorts[size_t(frame)];
        int placed = 0;
        // A slot takes the next block of 8 ports when the frame still has a
        // whole block and the block fits the port map.
        const auto nextBlockFits = [&] { return placed + 8 <= framePortCount && first + placed + 8 <= kMaxPorts; };
        // Every usable slot gets 8 ports before any slot takes 16.
        for (int half = 0; half < 2; ++half) {
            // A frame of 72 ports with 8 free slots fills them with 64 ports in the first pass.
            // The second pass gives the last 8 to its first slot, which then carries ports 0 to 7
            // and 64 to 71 if the frame starts at port 0. A rest of fewer than 8 ports gets no
            // slot.
            for (int j = 0; j < perFrame; ++j) {
                const size_t slot = size_t(frame * perFrame + j);
                auto& channels = slotChannelPort[slot];
                if (slotReserved[slot] || !nextBlockFits()) {
                    // The second pass must not clear the count, because the slot may already hold
                    // 8 ports from the first. A slot left empty in the first pass cannot be filled
                    // in the second: the blocks had run out or the slot is reserved.
                    if (half == 0)
                        slotChannels[slot] = 0;
                    continue;
                }
                slotChannels[slot] = uint16_t(half == 0 ? 8 : 16);
                for (int c = 0; c < 8; ++c)
                    channels[size_t(half * 8 + c)] = uint16_t(first + placed + c);
                placed += 8;
            }
        }
    }

    // Builds the way back from port to slot and channel. A port that received no slot keeps 0 in
    // both arrays, so it looks the same there as the port on channel 0 of slot 0.
    for (int slot = 0; slot < frames * perFrame; ++slot) {
        for (int c = 0; c < slotChannels[size_t(slot)]; ++c) {
            const uint16_t port = slotChannelPort[size_t(slot)][size_t(c)];
            if (port < kMaxPorts) {
                portSlot[port] = uint16_t(slot);
                portChannel[port] = uint16_t(c);
            }
        }
    }
}

void CIntercom::RecalcSlotLayout()
{
    // For descriptions whose reserved slots follow from options and family.
    // RecalcLayoutFromReservedSlots is the counterpart that keeps the flags already set.
    RecalcSlotOffsets();
    RecalcReservedSlots();
    RecalcPortMap();
}

void CIntercom::RecalcLayoutFromReservedSlots()
{
    RecalcSlotOffsets();
    RebuildReservedSlotList();
    RecalcPortMap();
}

// ---------------------------------------------------------------- compare

bool CIntercom::IsSameAs(const CIntercom& a, const CIntercom& b)
{
    // Status flags, configuration version, ports per frame and reserved slots are not compared, so
    // descriptions that differ in those alone count as the same.
    const auto counts = [](const CIntercom& i) {
        return std::array<uint16_t, 29>{i.reservedA, i.numPorts, i.numPartyLines, i.numIFBs, i.numSpecialLists,
                                        i.numGPIOutputs, i.numISOs, i.numUPLResources, i.numGroups,
                                        i.numIFBSpecialLists, i.numSpecialFunctions, i.numGPIInputs, i.numBI,
                                        i.numUPLStatements, i.numDims, i.numSLFunctions, i.reservedB,
                                        i.numPortsCopy1, i.numPortsCopy2, i.numPortsCopy3, i.numFrames,
                                        i.numCardSlots, i.numPanels, i.numPXB16Units, i.panelsPerPort,
                                        i.pagesPerPort, i.keysPerPage, i.talkLevels, i.listenLevels};
    };
    if (counts(a) != counts(b) || a.reservedC != b.reservedC)
        return false;
    // The alpha size is a user preference when several sizes are supported, so a difference in it
    // is ignored then. Asking a is enough, as the capability bits of both must match further down.
    if (!a.HasCapability(Capability::KeypanelMultipleAlphaSizes) && a.alphaSize != b.alphaSize)
        return false;
    if (a.portsWithKeyLabels != b.portsWithKeyLabels || a.keyLabelsPerPort != b.keyLabelsPerPort ||
        a.numKind53 != b.numKind53 || a.reservedD != b.reservedD || a.maxMatrices != b.maxMatrices ||
        a.numCWWs != b.numCWWs || a.maxIFBPriority != b.maxIFBPriority || a.minIFBPriority != b.minIFBPriority)
        return false;
    // The same condition as in SavePriorities: where the trunk priorities are not stored, a
    // difference in them does not count.
    if (!a.isVirn || a.HasCapability(Capability::TrunkInspect)) {
        if (a.maxTrunkIFBPriority != b.maxTrunkIFBPriority || a.minTrunkIFBPriority != b.minTrunkIFBPriority ||
            a.maxTrunkPriority != b.maxTrunkPriority || a.minTrunkPriority != b.minTrunkPriority)
            return false;
    }
    if (a.unityInputTrim != b.unityInputTrim || a.unityOutputTrim != b.unityOutputTrim || a.maxTrim != b.maxTrim ||
        a.minTrim != b.minTrim || a.maxCrosspointLevel != b.maxCrosspointLevel ||
        a.minCrosspointLevel != b.minCrosspointLevel)
        return false;
    if (a.name != b.name)
        return false;
    // The sizes are compared first because std::equal is given no end for the second range and
    // would read past a shorter one.
    if (a.capabilities.GetSize() != b.capabilities.GetSize() ||
        !std::equal(a.capabilities.Bytes().begin(), a.capabilities.Bytes().end(), b.capabilities.Bytes().begin()))
        return false;
    // Without split tallies the two tally options only follow the third.
    const uint16_t mask = Current().HasCapability(Capability::SplitTallies) ? 0xFFFF : uint16_t(~kSplitTallyBits);
    return (a.options & mask) == (b.options & mask);
}
