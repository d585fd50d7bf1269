/*
 * Copies edited values into a card's record while marking what changed, and converts between a
 * rate index and its codec, voice activity and packet parts. Flags are raised here and not
 * lowered, so storing the old value again later leaves them set. The rate functions share the rate
 * table: splitting looks an index up, choosing a codec collects that codec's packet codes, and
 * recombining searches for the matching index.
 */
#include "diagnostics/LUMOConfigEdit.h"

#include <algorithm>

namespace {

// Writes one field when it differs and sets its own flag and group flag.
template <class T, class V>
bool Store(T& field, V value, int32_t& own, int32_t& group)
{
    // Both sides are compared in the field's own type, so a value that would be stored as the same
    // bits does not count as a change.
    if (field == T(value))
        return false;
    field = T(value);
    own = group = 1;
    return true;
}

} // namespace

bool StoreLUMOWorkingValues(LUMOCardConfig& c, const LUMOWorkingValues& v, int channel, int channelCount)
{
    bool changed = false;
    // The |= runs Store for the later fields too; a short-circuiting || would stop at the first
    // change.
    changed |= Store(c.cardAddress, v.cardAddress, c.addressChanged, c.networkChanged);
    changed |= Store(c.netMask, v.netMask, c.maskChanged, c.networkChanged);
    changed |= Store(c.gateway, v.gateway, c.gatewayChanged, c.networkChanged);
    changed |= Store(c.passThroughAddress, v.passThroughAddress, c.passThroughAddressChanged, c.passThroughChanged);
    changed |= Store(c.baudRate, v.baudRate, c.baudRateChanged, c.passThroughChanged);
    // A channel of -1 or one past the card's count skips just the per-channel values; the
    // card-wide ones above are stored already.
    if (channel >= 0 && channel < LUMOCardConfig::kChannels && channel < channelCount) {
        const size_t k = size_t(channel);
        int32_t& group = c.channelChanged[k];
        changed |= Store(c.deviceAddress[k], v.deviceAddress, c.deviceAddressChanged[k], group);
        changed |= Store(c.deviceType[k], v.deviceType, c.deviceTypeChanged[k], group);
        changed |= Store(c.deviceChannel[k], v.deviceChannel, c.deviceChannelChanged[k], group);
        changed |= Store(c.rateIndex[k], v.rateIndex, c.rateIndexChanged[k], group);
    }
    if (changed)
        c.cardChanged = 1;
    return changed;
}

bool SplitLUMORateIndex(int rateIndex, LUMORateChoice& choice)
{
    int payload = 0;
    LUMORateChoice split;
    if (!GetRateTableEntry(rateIndex, split.codec, split.vadFlag, split.packetCode, payload))
        return false;
    choice = split;
    return true;
}

std::vector<int> LUMOPacketCodesOf(int codec)
{
    std::vector<int> codes;
    for (int index = 0; index < kRateTableSize; ++index) {
        LUMORateChoice entry;
        // Entries without voice activity detection are skipped, so a packet code listed for the
        // codec just in that form is not offered.
        if (SplitLUMORateIndex(index, entry) && entry.codec == codec && entry.vadFlag == 1)
            codes.push_back(entry.packetCode);
    }
    return codes;
}

LUMORateChoice ChooseLUMOCodec(LUMORateChoice choice, int codec)
{
    const std::vector<int> codes = LUMOPacketCodesOf(codec);
    choice.codec = codec;
    // With codes 1 and 2 on offer, packet code 2 stays and 3 becomes 1. A codec without codes
    // keeps the old packet code, and LUMORateIndexOf then decides whether that combination exists.
    if (!codes.empty() && std::find(codes.begin(), codes.end(), choice.packetCode) == codes.end())
        choice.packetCode = codes.front();
    return choice;
}

int LUMORateIndexOf(const LUMORateChoice& choice, int currentIndex)
{
    int index = 0;
    return FindRateTableIndex(index, choice.codec, choice.vadFlag, choice.packetCode) ? index : currentIndex;
}
