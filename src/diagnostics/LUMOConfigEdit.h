#pragma once
// The edit rules of the network audio card configuration: storing the
// dialog's working values into a card's record with the change flags of the
// fields that really changed, and the rate index split into the codec,
// voice activity detection and packet size choices and put back together.

#include <cstdint>
#include <vector>

#include "diagnostics/LUMOCard.h"

// The values of one card and one of its channels as the dialog edits them.
struct LUMOWorkingValues {
    uint32_t cardAddress = 0, netMask = 0, gateway = 0, passThroughAddress = 0;
    uint16_t baudRate = LUMOCardConfig::kDefaultBaudRate;
    uint32_t deviceAddress = 0;
    uint8_t deviceType = 0, deviceChannel = 0, rateIndex = 0;
};

// Writes every value that differs from the record and sets its own flag,
// its group flag and cardChanged; the channel's values only for a channel
// below the card's channel count. True when anything was written.
bool StoreLUMOWorkingValues(LUMOCardConfig& config, const LUMOWorkingValues& values, int channel, int channelCount);

// The three choices a rate index stands for.
struct LUMORateChoice {
    int codec = 0;
    int vadFlag = 1;
    int packetCode = 0;
};
// False (choice untouched) for an index outside the rate table.
bool SplitLUMORateIndex(int rateIndex, LUMORateChoice& choice);
// The packet codes a codec offers, in the table's order.
std::vector<int> LUMOPacketCodesOf(int codec);
// The choice after the user picked a codec: the packet code stays when the
// codec offers it, else becomes the codec's first.
LUMORateChoice ChooseLUMOCodec(LUMORateChoice choice, int codec);
// The rate index of a choice after one of its parts changed: the new index,
// or the current one when the combination does not exist (the caller then
// shows the current index's choices again).
int LUMORateIndexOf(const LUMORateChoice& choice, int currentIndex);
