/*
 * Turns the raw records of audio cards and ports into figures and text for the status pages.
 * Packet counts go into a ring per channel through AddRxSample and AddTxSample; the rate functions
 * combine the ring with the packet size that the channel's active rate index selects in the rate
 * table. That table is not stored but walked in a fixed order, and both lookups use the same walk,
 * so they stay inverse to each other. The port functions at the end split a status byte into an OK
 * bit and a type and append tab-separated cells to the caller's text.
 */
#include "diagnostics/LUMOCard.h"

#include <cstdio>
#include <limits>

#include "diagnostics/StatusEntries.h"

void InitLUMOCardConfig(LUMOCardConfig& config)
{
    config.cardAddress = config.netMask = config.gateway = config.passThroughAddress = 0;
    config.baudRate = LUMOCardConfig::kDefaultBaudRate;
    config.deviceAddress.fill(0);
    config.deviceType.fill(0);
    config.deviceChannel.fill(0);
    config.rateIndex.fill(0);
    ClearLUMOCardChanges(config);
}

// Clears the change marks and leaves the settings themselves as they are.
void ClearLUMOCardChanges(LUMOCardConfig& config)
{
    config.cardChanged = config.networkChanged = 0;
    config.addressChanged = config.maskChanged = config.gatewayChanged = 0;
    config.passThroughChanged = config.passThroughAddressChanged = config.baudRateChanged = 0;
    config.channelChanged.fill(0);
    config.deviceAddressChanged.fill(0);
    config.deviceTypeChanged.fill(0);
    config.deviceChannelChanged.fill(0);
    config.rateIndexChanged.fill(0);
}

void InitLUMOCardStatus(LUMOCardStatus& status)
{
    // Assigns the values part alone, because the mutex in the full record cannot be assigned and
    // may be held by the caller. The ring counts return to -1, so the first sample after this
    // brings them to 0.
    static_cast<LUMOCardStatusValues&>(status) = LUMOCardStatusValues();
}

namespace {

constexpr int kRingLast = LUMOCardStatus::kRingSize - 1;
// Bytes of packet overhead carried with each packet's payload.
constexpr uint64_t kPacketOverheadBytes = 60;

bool ValidChannel(int channel) { return channel >= 0 && channel < LUMOCardStatus::kChannels; }

// Moves to the next slot, then writes, so index stands on the newest sample. From index 9 the next
// slot is 0; an index below -1 also restarts at 0. The count stops at 10, after which new samples
// overwrite the oldest.
void AddSample(std::array<uint32_t, LUMOCardStatus::kRingSize>& ring, int32_t& index, int32_t& count,
               uint32_t value)
{
    index = index + 1 > kRingLast || index + 1 < 0 ? 0 : index + 1;
    ring[size_t(index)] = value;
    if (count < LUMOCardStatus::kRingSize)
        ++count;
}

// Bits of one packet of the channel's active rate; 0 for an index the
// table does not have.
uint64_t PacketBits(const LUMOCardStatus& status, int channel)
{
    int codec, vad, code, payload;
    if (!GetRateTableEntry(status.activeRateIndex[size_t(channel)], codec, vad, code, payload))
        return 0;
    // Rate index 0 has 80 payload bytes, which gives 8 * (80 + 60) = 1120 bits.
    return 8 * (uint64_t(payload) + kPacketOverheadBytes);
}

// Bits per second as a 32-bit result, truncated toward zero. Counts from the
// card can make the product pass 2^32; such a rate is held at the largest
// value rather than converted out of range.
uint32_t ToRate(double bitsPerSecond)
{
    constexpr double kLargest = double(std::numeric_limits<uint32_t>::max());
    return bitsPerSecond >= kLargest ? std::numeric_limits<uint32_t>::max() : uint32_t(bitsPerSecond);
}

// The newest sample is a running total, so dividing it by the seconds counted gives the average
// since the start. 3000 packets of 1120 bits in 60 seconds give 56000. Without elapsed seconds or
// a known packet size the result is 0.
uint32_t OverallRate(const LUMOCardStatus& status, int channel, const std::array<uint32_t, 10>& ring,
                     int32_t index)
{
    if (!ValidChannel(channel))
        return 0;
    const uint32_t seconds = status.countSeconds[size_t(channel)];
    const uint64_t bits = PacketBits(status, channel);
    if (seconds == 0 || bits == 0 || index < 0 || index > kRingLast)
        return 0;
    return ToRate(double(ring[size_t(index)]) * double(bits) / double(seconds));
}

// Takes the difference between the newest and oldest sample in the ring. A number of samples spans
// one interval fewer, hence count - 1 and the need for at least two. The result is per second
// provided that samples are added once a second.
uint32_t RecentRate(const LUMOCardStatus& status, int channel, const std::array<uint32_t, 10>& ring,
                    int32_t index, int32_t count)
{
    if (!ValidChannel(channel) || count < 2 || count > LUMOCardStatus::kRingSize || index < 0 || index > kRingLast)
        return 0;
    const uint64_t bits = PacketBits(status, channel);
    // With index 2 and count 5 this gives -2, which wraps to slot 8; the samples are then in slots
    // 8, 9, 0, 1 and 2, four intervals.
    int oldest = index - count + 1;
    if (oldest < 0)
        oldest += LUMOCardStatus::kRingSize;
    if (oldest >= LUMOCardStatus::kRingSize)
        oldest -= LUMOCardStatus::kRingSize;
    // The samples are cumulative counts: a count that wrapped past 2^32
    // still gives the right difference.
    const uint32_t packets = ring[size_t(index)] - ring[size_t(oldest)];
    return ToRate(double(packets) * double(bits) / double(count - 1));
}

} // namespace

void ResetChannelRates(LUMOCardStatus& status, int channel)
{
    if (!ValidChannel(channel))
        return;
    const size_t c = size_t(channel);
    // Standing on the last slot makes the next sample land in slot 0. The count starts at 0 here,
    // not at -1, so that sample is counted.
    status.rxRingIndex[c] = status.txRingIndex[c] = kRingLast;
    status.rxRingCount[c] = status.txRingCount[c] = 0;
    status.rxPacketRing[c].fill(0);
    status.txPacketRing[c].fill(0);
}

void AddRxSample(LUMOCardStatus& status, int channel, uint32_t value)
{
    if (ValidChannel(channel))
        AddSample(status.rxPacketRing[size_t(channel)], status.rxRingIndex[size_t(channel)],
                  status.rxRingCount[size_t(channel)], value);
}

void AddTxSample(LUMOCardStatus& status, int channel, uint32_t value)
{
    if (ValidChannel(channel))
        AddSample(status.txPacketRing[size_t(channel)], status.txRingIndex[size_t(channel)],
                  status.txRingCount[size_t(channel)], value);
}

uint32_t GetOverallRxRate(const LUMOCardStatus& s, int channel)
{
    // The channel is checked before the call because the arrays are indexed while the arguments
    // are built, ahead of the check in OverallRate.
    return ValidChannel(channel) ? OverallRate(s, channel, s.rxPacketRing[size_t(channel)], s.rxRingIndex[size_t(channel)]) : 0;
}

uint32_t GetOverallTxRate(const LUMOCardStatus& s, int channel)
{
    return ValidChannel(channel) ? OverallRate(s, channel, s.txPacketRing[size_t(channel)], s.txRingIndex[size_t(channel)]) : 0;
}

uint32_t GetRecentRxRate(const LUMOCardStatus& s, int channel)
{
    if (!ValidChannel(channel))
        return 0;
    const size_t c = size_t(channel);
    return RecentRate(s, channel, s.rxPacketRing[c], s.rxRingIndex[c], s.rxRingCount[c]);
}

uint32_t GetRecentTxRate(const LUMOCardStatus& s, int channel)
{
    if (!ValidChannel(channel))
        return 0;
    const size_t c = size_t(channel);
    return RecentRate(s, channel, s.txPacketRing[c], s.txRingIndex[c], s.txRingCount[c]);
}

// ---------------------------------------------------------------------------
// Rate table

namespace {

// packetCodes and payloadBytes run in parallel, and just the first count entries of each are used;
// the rest are zero filler.
struct CodecRow {
    const char* text;
    int count;
    int packetCodes[4];
    int payloadBytes[4];
};

// The order of rows and codes defines the rate indexes kept in the card records, so inserting or
// moving one changes what existing indexes mean. The counts add up to 14, doubled by the two VAD
// settings to the 28 of kRateTableSize.
constexpr CodecRow kCodecs[] = {
    {"G.711 mu-law (64kbps)", 3, {0, 1, 2}, {80, 160, 240}},
    {"G.711 a-law (64kbps)", 3, {0, 1, 2}, {80, 160, 240}},
    {"G.729A (8kbps)", 4, {0, 1, 3, 5}, {10, 20, 40, 60}},
    {"G.723.1 (6.3kbps)", 2, {2, 5}, {24, 48}},
    {"G.723.1 (5.3kbps)", 2, {2, 5}, {24, 48}},
};

constexpr const char* kPacketCodeTexts[] = {"10ms audio / packet", "20ms audio / packet", "30ms audio / packet",
                                            "40ms audio / packet", "50ms audio / packet", "60ms audio / packet"};

// The position in the table is the device type number.
struct DeviceTypeRow {
    const char* text;
    int channels;
};
constexpr DeviceTypeRow kDeviceTypes[] = {{"LUMO-8", 8}, {"LUMO-1 / SNQ", 2}, {"LUMO-IO", 8}, {"LUMO-C", 8}};

// Walks the table in index order: codec, then VAD 1 before VAD 0, then
// packet code; stops when visit returns true.
template <class Visit>
bool WalkRateTable(Visit visit)
{
    // The index runs on across all three loops. Codecs 0 and 1 take 6 entries each, so codec 2
    // starts at 12 with VAD 1 and at 16 with VAD 0; its packet code 3 is third in the row, giving
    // index 18 with VAD 0.
    int index = 0;
    for (int codec = 0; codec < int(std::size(kCodecs)); ++codec)
        for (int vad = 1; vad >= 0; --vad)
            for (int k = 0; k < kCodecs[codec].count; ++k, ++index)
                if (visit(index, codec, vad, kCodecs[codec].packetCodes[k], kCodecs[codec].payloadBytes[k]))
                    return true;
    return false;
}

} // namespace

// Leaves index untouched and returns false when the combination is not in the table. vadFlag has
// to be exactly 0 or 1 to match.
bool FindRateTableIndex(int& index, int codec, int vadFlag, int packetCode)
{
    return WalkRateTable([&](int i, int c, int v, int p, int) {
        if (c != codec || v != vadFlag || p != packetCode)
            return false;
        index = i;
        return true;
    });
}

// For an index outside 0 to 27 this returns false and writes none of the outputs, so callers must
// test the result before using them.
bool GetRateTableEntry(int index, int& codec, int& vadFlag, int& packetCode, int& payloadBytes)
{
    return WalkRateTable([&](int i, int c, int v, int p, int bytes) {
        if (i != index)
            return false;
        codec = c;
        vadFlag = v;
        packetCode = p;
        payloadBytes = bytes;
        return true;
    });
}

const char* GetCodecText(int codec)
{
    return codec >= 0 && codec < int(std::size(kCodecs)) ? kCodecs[codec].text : "";
}

const char* GetPacketCodeText(int code)
{
    return code >= 0 && code < int(std::size(kPacketCodeTexts)) ? kPacketCodeTexts[code] : "";
}

const char* GetDeviceTypeText(int type)
{
    return type >= 0 && type < int(std::size(kDeviceTypes)) ? kDeviceTypes[type].text : "";
}

int GetDeviceTypeChannels(int type)
{
    return type >= 0 && type < int(std::size(kDeviceTypes)) ? kDeviceTypes[type].channels : 0;
}

// ---------------------------------------------------------------------------
// Port status cells

namespace {

// The list control's marker for an empty cell, shown dim, with a dash.
const std::string kEmptyCell = std::string(1, char(6)) + "-";

std::string CounterCell(uint8_t value)
{
    if (value == 0)
        return kEmptyCell;
    char buf[8];
    // Pads to three characters on the right: 7 becomes "7" and two spaces, 255 fills the width.
    std::snprintf(buf, sizeof buf, "%-3d", int(value));
    return buf;
}

// Copies the byte under the entry's lock, so the OK bit and the type a caller takes from it belong
// to the same report.
uint8_t StatusByte(LiveStatusEntry& entry)
{
    std::lock_guard guard(entry.lock);
    return entry.status;
}

std::string TypeCell(int type, bool ok, int viewKind)
{
    static const char* const kKeypanels[] = {"KP 0", "KP 1", "KP 2", "KP 3", "KP 4", "KP 5", "KP 6", "KP 7"};
    // Relies on type being 0 to 127, as the mask in FormatPortStatus ensures; a negative value
    // would index before the array.
    if (type <= 7)
        return kKeypanels[type];
    switch (type) {
    case 8: return "BHV";
    case 9:
    case 16:
    // These types are named only while the port is OK, unlike the fixed names around them.
    case 17: return ok ? "RWS" : kEmptyCell;
    case 10: return "Cut";
    case 11: return "XY";
    case 12: return "PXLA";
    case 13: return "Cur";
    case 14: return "Old";
    default: break;
    }
    if (type >= 18 && type <= 27)
        return "DMT-102";
    if (type >= 28 && type <= 31)
        return "RWS-32";
    if (type == 32 || type == 33)
        return "RWS-24";
    if (type == 34 || type == 35)
        return "RWS-20";
    if (type == 36 || type == 37)
        return "MFL-32";
    // 15 and 38 to 127.
    if (!ok)
        return kEmptyCell;
    return viewKind == 0 || viewKind == 5 ? "Cur" : "???";
}

} // namespace

void FormatPortCounters(const LiveStatusEntry& entry, std::string& text)
{
    const auto& c = entry.commStatus;
    // The cells follow the column order 1, 3, 0, 2 of the counters, not their storage order. No
    // tab follows the last one.
    text += CounterCell(c[1]) + "\t" + CounterCell(c[3]) + "\t" + CounterCell(c[0]) + "\t" + CounterCell(c[2]);
}

// The top bit means OK and the lower seven are the type. 0x89 is type 9 and OK, giving "OK" and
// "RWS"; 0x09 gives two dimmed dashes; 0x12 is type 18 and not OK, giving "Bad" and "DMT-102".
void FormatPortStatus(LiveStatusEntry& entry, std::string& text, int viewKind)
{
    const uint8_t status = StatusByte(entry);
    const bool ok = (status & 0x80) != 0;
    const int type = status & 0x7F;
    if (ok)
        text += "OK";
    else if (type == 127 || type == 9 || type == 16)
        text += kEmptyCell;
    else
        text += "Bad";
    text += "\t";
    text += TypeCell(type, ok, viewKind);
    text += "\t";
}

bool IsPortStatusOk(LiveStatusEntry& entry) { return (StatusByte(entry) & 0x80) != 0; }

bool IsSameKLBLinkRecord(const BusExpanderLinkRecord& a, const BusExpanderLinkRecord& b) { return a == b; }
