#pragma once
// The description of one intercom: how many items of each kind it holds, its
// keypanel geometry, options, ranges and capability bits. The program keeps
// one current instance; scratch copies serve dialogs and file scans.

#include <cstdint>
#include <string>

#include "model/BitArray.h"

constexpr int kCapabilityCount = 101;

class CIntercom {
public:
    CIntercom();

    // The one current description of the run (window thread changes it).
    static CIntercom& Current();

    // Item count of a kind; 0 for kinds the intercom has none of.
    uint16_t GetMaxCount(int kind) const;
    // Alpha length in use: the user's preference when the intercom supports
    // several sizes (capability 57), else its own alphaSize.
    int GetAlphaSize() const;

    bool HasCapability(int bit) const { return bit >= 0 && capabilities.GetAt(bit); }
    void SetCapability(int bit, bool on) { capabilities.SetAt(bit, on); }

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
    std::string name;
    CBitArray capabilities;
};
