#pragma once
// The two records the document keeps per network audio card (its settings
// as sent to and read from the intercom, and the live statistics the card
// reports), the card's codec and packet table, the bandwidth figures of the
// status pages, and the list cells of a port status entry.

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

struct LiveStatusEntry;
struct BusExpanderLinkRecord;

// A card's network and channel settings. A field's own change flag always
// comes with its group flag (networkChanged, passThroughChanged or the
// channel's channelChanged) and cardChanged.
struct LUMOCardConfig {
    static constexpr int kChannels = 8;
    static constexpr uint16_t kDefaultBaudRate = 9600;

    uint32_t cardAddress = 0;
    uint32_t netMask = 0;
    uint32_t gateway = 0;
    uint32_t passThroughAddress = 0;
    uint16_t baudRate = kDefaultBaudRate;
    std::array<uint32_t, kChannels> deviceAddress{};
    std::array<uint8_t, kChannels> deviceType{};
    std::array<uint8_t, kChannels> deviceChannel{}; // 0-based
    std::array<uint8_t, kChannels> rateIndex{};

    int32_t cardChanged = 0;
    int32_t networkChanged = 0;
    int32_t addressChanged = 0, maskChanged = 0, gatewayChanged = 0;
    int32_t passThroughChanged = 0;
    int32_t passThroughAddressChanged = 0, baudRateChanged = 0;
    std::array<int32_t, kChannels> channelChanged{};
    std::array<int32_t, kChannels> deviceAddressChanged{}, deviceTypeChanged{}, deviceChannelChanged{},
        rateIndexChanged{};
};

// The values of a card's live statistics (see LUMOCardStatus).
struct LUMOCardStatusValues {
    static constexpr int kChannels = 8;
    static constexpr int kRingSize = 10;
    static constexpr int kPages = 6;
    static constexpr int kSerialValues = 10;
    template <class T>
    using PerChannel = std::array<T, kChannels>;

    PerChannel<uint16_t> callAttempts{}, callDrops{};
    PerChannel<uint16_t> avgPlayoutDelay{};
    PerChannel<uint32_t> missingSeqPackets{}, replayedPackets{}, playoutUnderruns{}, playoutOverruns{}, voipValue5{};
    PerChannel<uint16_t> avgFrameJitter{};
    PerChannel<std::array<uint32_t, kRingSize>> rxPacketRing{}, txPacketRing{};
    PerChannel<uint32_t> silenceSuppressedTx{}, interarrivalMin{}, interarrivalMax{};
    PerChannel<uint32_t> dtmfRx{}, dtmfTx{}, silenceDetectRx{}, silenceDetectTx{};
    PerChannel<uint32_t> countSeconds{};
    PerChannel<int32_t> rxRingIndex{}, txRingIndex{};
    // -1 at first, so that the first sample, which starts the counts, is not counted.
    PerChannel<int32_t> rxRingCount{-1, -1, -1, -1, -1, -1, -1, -1}, txRingCount{-1, -1, -1, -1, -1, -1, -1, -1};
    PerChannel<uint32_t> invalidHeaders{}, dspOverruns{}, lostPackets{}, invalidMac{}, invalidSsrc{},
        invalidPayload{}, invalidDestination{};
    PerChannel<int32_t> localOrigination{}, localTermination{};
    PerChannel<uint8_t> callState{}, releaseReason{}, activeRateIndex{};
    PerChannel<uint32_t> connectSeconds{};
    PerChannel<uint16_t> callValueA{}, callValueB{};
    std::array<uint32_t, kSerialValues> serialValues{};
    std::array<int32_t, kPages> pageValid{};
};

// A card's live statistics, written by the status receiver thread and read
// by the status pages. Both hold `lock` while they store or read, so a page
// sees whole replies and rings whose indexes and counts match their samples;
// the functions below expect the caller to hold it.
struct LUMOCardStatus : LUMOCardStatusValues {
    std::mutex lock; // guards every value of this record
};

void InitLUMOCardConfig(LUMOCardConfig& config);
void ClearLUMOCardChanges(LUMOCardConfig& config);
void InitLUMOCardStatus(LUMOCardStatus& status);
void ResetChannelRates(LUMOCardStatus& status, int channel);
void AddRxSample(LUMOCardStatus& status, int channel, uint32_t value);
void AddTxSample(LUMOCardStatus& status, int channel, uint32_t value);
// Bits per second since the card's counts began.
uint32_t GetOverallRxRate(const LUMOCardStatus& status, int channel);
uint32_t GetOverallTxRate(const LUMOCardStatus& status, int channel);
// Bits per second over the samples in the ring.
uint32_t GetRecentRxRate(const LUMOCardStatus& status, int channel);
uint32_t GetRecentTxRate(const LUMOCardStatus& status, int channel);

// The rate table: every (codec, voice activity detection, packet code)
// combination the cards offer, 28 in all.
constexpr int kRateTableSize = 28;
bool FindRateTableIndex(int& index, int codec, int vadFlag, int packetCode);
bool GetRateTableEntry(int index, int& codec, int& vadFlag, int& packetCode, int& payloadBytes);
const char* GetCodecText(int codec);      // "" beyond the table
const char* GetPacketCodeText(int code);  // "" beyond the table
const char* GetDeviceTypeText(int type);  // "" beyond the table
int GetDeviceTypeChannels(int type);      // 0 beyond the table

// List cells of a port status entry: the four counters, and the status and
// type cells each followed by a tab.
void FormatPortCounters(const LiveStatusEntry& entry, std::string& text);
void FormatPortStatus(LiveStatusEntry& entry, std::string& text, int viewKind);
bool IsPortStatusOk(LiveStatusEntry& entry);

bool IsSameKLBLinkRecord(const BusExpanderLinkRecord& a, const BusExpanderLinkRecord& b);
