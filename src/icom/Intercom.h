#pragma once
// The description of one intercom: how many items of each kind it holds, its
// keypanel geometry, options, priorities and gain ranges, its family, its
// frame, card-slot and port layout, its name and its capability bits. The
// program keeps one current instance; scratch copies serve dialogs, file
// scans and the comparison with what a connected intercom reports.
//
// Only the window thread changes the current instance; the comm worker reads
// counts and capability bits without a lock.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/BitArray.h"
#include "icom/Capabilities.h"

class CSysConfigRecord;
class CXptGainTable;

// Largest layout the program accepts from any source: 8 frames of at most 17
// card slots, 16 channels per card, 1024 ports over all frames.
constexpr int kMaxFrames = 8;
constexpr int kMaxSlotsPerFrame = 17;
constexpr int kMaxSlots = kMaxFrames * kMaxSlotsPerFrame; // 136
constexpr int kChannelsPerSlot = 16;
constexpr int kMaxPorts = 1024;
// A card channel that serves no port.
constexpr uint16_t kUnusedChannel = 1024;

// Option bits of CIntercom::options.
namespace IntercomOption {
enum Bit : uint16_t {
    UseLookupAlphas = 0x0001,
    PickupAllTalkLevels = 0x0002,
    AlwaysStackCallersInCWW = 0x0004,
    ReduceTallies = 0x0008,
    RemoteTrunkMaster = 0x0010,
    UseInputAlphas = 0x0020,
    RelaysInQB9528Mode = 0x0040,
    UseTestAudio = 0x0080,
    UseRedundantAudio = 0x0100,
    NoBHVTallies = 0x0800,
    ShortPLTallies = 0x1000,
    UseHighDensity = 0x2000,
    GenerateSnoopTallies = 0x4000,
    KLCLinks = 0x8000, // frames linked by KLC triple bus expanders; no registry value
};
} // namespace IntercomOption

// The kinds of item whose alphas name items of this kind: the port for the
// per-port gain, force and listen kinds; any other kind itself.
int MapAlphaItemKind(int kind);

class CIntercom {
public:
    CIntercom();

    // The one current description of the run.
    static CIntercom& Current();

    // ---- Counts ----
    // Item count of a kind; 0 for kinds the intercom has none of.
    uint16_t GetMaxCount(int kind) const;
    // Stores a count announced for a settable kind; other kinds change nothing.
    uint16_t SetMaxCount(uint16_t count, int kind);
    // Ports (at most 1024) with their three copies, then the card slots by family.
    void SetPortCount(uint16_t ports);
    void SetGPIInputCount(uint16_t n);
    void SetGPIOutputCount(uint16_t n);
    // Frames 1 to 8 (0 is taken as 1, more than 8 as 8).
    void SetFrameCount(uint16_t frames);
    // The count a status or version view shows for its page type code.
    uint16_t GetCountOf(int typeCode) const;
    // Bytes of the records whose size depends on the description (kinds 35, 44).
    size_t RecordSize(int kind) const;

    // ---- Alphas ----
    // The alpha length in use: 4, 6 or 8. With capability 57 the user's
    // preference (a preference above 8 is set back to 4), else alphaSize; any
    // other length is used as 4 so that texts always have a place to go.
    int GetAlphaSize() const;
    // 1, 2 or 3 for an alpha size of 4, 6 or 8; 0 for anything else.
    static int AlphaSizeIndex(int size);
    bool SupportsMultipleAlphaSizes() const;
    bool UsesLookupAlphas() const;
    bool UsesInputAlphas() const;
    static bool IsAlphaType(int kind);
    static bool IsDescriptionType(int kind);
    static bool IsBasicListType(int kind);
    bool IsTypeAvailable(int number, int kind) const;

    // ---- Gains (levels are indexes into the crosspoint gain table) ----
    uint8_t GetGainRangeEnd(int type) const;
    uint8_t GetGainRangeCurrent(int type) const;
    // Writes the whole gain table to the settings, then keeps the crosspoint
    // level range inside the table and around its unity level.
    void SaveGainTableAndClampRange();

    // ---- Capabilities ----
    bool HasCapability(int bit) const { return bit >= 0 && capabilities.GetAt(bit); }
    void SetCapability(int bit, bool on) { capabilities.SetAt(bit, on); }
    // The bit an item kind needs, -1 when none.
    static int CapabilityOfType(int kind);
    // flag 0 clears every bit; otherwise clear bits take their defaults.
    void ResetCapabilities(int flag);

    // ---- Settings of the intercom profile (the current intercom's key) ----
    // Every value is read with its default and written back at once.
    void LoadFromRegistry();
    void LoadCapabilities();
    void LoadGains();
    void LoadOptions();
    void LoadResources();
    void LoadKeypanels();
    void LoadPriorities();
    // Leaves the gains out: their load writes them back.
    void SaveToRegistry() const;
    // The six gain values, the unity trims under the names of this
    // description's family (capability 20); each of the four clamped ranges
    // only where the stored value would not load as this description's.
    // Only a configuration the operator makes the default before New or
    // Open stores them, since that check compares the gains too.
    void SaveGains() const;
    // The description as storing it as the profile's default and loading it
    // again would give it back (settings the profile has no value for take
    // their defaults); the settings file is not touched.
    static CIntercom AsStoredAndLoaded(const CIntercom& description);
    // Whether the profile's default description is this one, both as the
    // profile holds them (what a store leaves out counts alike; gain ranges
    // as the load keeps them inside the profile's gain table). whole also
    // compares the profile's resources and keypanels. Reads the profile as a
    // load does and changes nothing of the program's state.
    bool MatchesProfileDefault(bool wholeDescription) const;
    void SaveCapabilities() const;
    void SaveOptions() const;
    void SaveResources() const;
    void SaveKeypanels() const;
    void SavePriorities() const;

    // ---- Sizing record (setup-file block) ----
    // Bytes of the record this description writes: 806 + ceil(bits / 8).
    size_t SizingRecordSize() const;
    // Writes the record; false (nothing written) when out is too small.
    bool EncodeSizing(std::span<uint8_t> out) const;
    // The record's figures and family, and its capability bits when asked:
    // without the status word, which every hello brings up to date, and
    // without the profile's link settings at its end, which travel with
    // the record but size nothing. Empty when the record cannot be made.
    std::vector<uint8_t> SizingFigures(bool withCapabilities) const;
    // Applies a record as stored. A record whose size differs from what it
    // declares, or whose frames, ports or frame ports are beyond what the
    // program accepts, is refused with a reason and changes nothing.
    bool DecodeSizing(std::span<const uint8_t> record, std::string* error = nullptr);
    // Takes a received system configuration; false for an invalid one.
    bool AssignSysConfig(const CSysConfigRecord& record);

    // ---- Layout ----
    uint16_t SlotsPerFrame() const;
    // Slot within its frame and frame of a slot; with no slots per frame
    // (VIRN) the slot itself and frame 0.
    int SlotInFrame(int slot) const;
    int FrameOfSlot(int slot) const;
    // Channel of a 0-based port on its card; 0 for a port outside the map.
    int ChannelOfPort(int port) const;
    bool UsesHighDensity() const;
    void DistributePortsOverFrames();
    void RecalcSlotOffsets();
    void RecalcReservedSlots();
    void RecalcPortMap();
    // RecalcSlotOffsets, RecalcReservedSlots, RecalcPortMap.
    void RecalcSlotLayout();
    // Rebuilds what derives from the stored reserved-slot words (the frame
    // offsets, the reserved-slot list and the port map) without choosing the
    // reserved slots anew, so that a description read from a file is saved
    // back with the same bytes.
    void RecalcLayoutFromReservedSlots();
    // Frames the layout works with: numFrames kept within 1..8.
    int FrameCount() const;

    // ---- Compare ----
    // Equal for sizing purposes.
    static bool IsSameAs(const CIntercom& a, const CIntercom& b);

    uint16_t statusFlags = 0;
    uint16_t configVersion = 0;
    uint16_t reservedA = 7;
    uint16_t numPorts = 136;
    uint16_t numPartyLines = 96;
    uint16_t numIFBs = 64;
    uint16_t numSpecialLists = 64;
    uint16_t numGPIOutputs = 96;
    uint16_t numISOs = 64;
    uint16_t numUPLResources = 120;
    uint16_t numGroups = 32;
    uint16_t numIFBSpecialLists = 32;
    uint16_t numSpecialFunctions = 10;
    uint16_t numGPIInputs = 96;
    uint16_t numBI = 10;
    uint16_t numUPLStatements = 256;
    uint16_t numDims = 32;
    uint16_t numSLFunctions = 4;
    uint16_t reservedB = 0;
    uint16_t numPortsCopy1 = 136;
    uint16_t numPortsCopy2 = 136;
    uint16_t numPortsCopy3 = 136;
    uint16_t numFrames = 1;
    uint16_t numCardSlots = 17;
    uint16_t numPanels = 15;
    uint16_t numPXB16Units = 6;
    uint16_t panelsPerPort = 4;
    uint16_t pagesPerPort = 4;
    uint16_t keysPerPage = 16;
    uint16_t talkLevels = 2;
    uint16_t listenLevels = 1;
    uint16_t reservedC = 4;
    uint16_t alphaSize = 4;
    uint16_t options = 0;
    uint16_t portsWithKeyLabels = 0;
    uint16_t keyLabelsPerPort = 64;
    uint32_t creatingDocument = 0;
    // Set only on the scratch description a setup file of the older
    // (Katakana) key-assignment class numbering is read against, for that
    // read: records decoded against it convert their classes, replies
    // decoded against the current description meanwhile do not. Never
    // compared, stored or sent.
    uint32_t olderKeyClassNumbering = 0;
    uint16_t numKind53 = 16;
    uint16_t reservedD = 1;
    uint16_t maxMatrices = 20;
    uint16_t numCWWs = 1;
    uint8_t maxIFBPriority = 3, minIFBPriority = 1;
    uint8_t maxTrunkIFBPriority = 3, minTrunkIFBPriority = 1;
    uint8_t maxTrunkPriority = 10, minTrunkPriority = 0;
    uint8_t unityInputTrim = 192, unityOutputTrim = 192;
    uint8_t maxTrim = 232, minTrim = 152;
    uint8_t maxCrosspointLevel = 255, minCrosspointLevel = 0;
    int32_t isVirn = 0;
    int32_t isMero = 0;
    int32_t isRn9x = 0;
    int32_t isMeroSlave = 0;
    int32_t isDalvex = 0;
    // Layout, derived from the counts above by the Recalc operations.
    uint16_t reservedSlotCount = 0;
    uint16_t reservedSlotsPerFrame = 0;
    uint16_t usableSlotsPerFrame = 0;
    uint16_t firstReservedSlot = 0;
    std::array<uint16_t, kMaxFrames> frameFirstPort{};
    std::array<uint16_t, kMaxFrames> framePorts{};
    std::array<int32_t, kMaxSlots> slotReserved{};
    std::array<uint16_t, kMaxSlots> slotChannels{};
    std::array<std::array<uint16_t, kChannelsPerSlot>, kMaxSlots> slotChannelPort{};
    std::array<uint16_t, kMaxPorts> portSlot{};
    std::array<uint16_t, kMaxPorts> portChannel{};
    // Room for every slot: an 8-frame high-density system with KLB links and
    // redundant audio reserves 14 slots in each frame.
    std::array<uint16_t, kMaxSlots> reservedSlotList{};
    std::string name;
    CBitArray capabilities;

private:
    void RebuildReservedSlotList();
    // The profile's description read into this one, its gain ranges kept
    // inside table; whole also reads the resources and keypanels and puts
    // back to their defaults the figures the program cannot hold.
    void LoadFromProfile(const CXptGainTable& table, bool whole);
};
