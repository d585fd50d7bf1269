/*
 * Answers how many items of a kind an intercom holds and which alpha length applies. Counts are
 * computed from the public fields on each call, so changes to a field show at once.
 */
#include "setup/Intercom.h"

#include "prefs/Preferences.h"

CIntercom::CIntercom() : capabilities(kCapabilityCount) {}

CIntercom& CIntercom::Current()
{
    static CIntercom current;
    return current;
}

uint16_t CIntercom::GetMaxCount(int kind) const
{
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
    case 7: return uint16_t(maxMatrices + 1);
    case 9: return numUPLResources;
    case 13: return numGroups;
    case 14: return numIFBSpecialLists;
    case 32: return numDims;
    case 33: return numGPIInputs;
    // Without party lines there are no gain records, whatever the port count.
    case 39: return numPartyLines ? numPorts : 0;
    case 41: case 47: case 55: case 74: return numPanels;
    case 42: return numUPLStatements;
    case 45: case 72: return 1;
    case 46: return 2;
    case 51: return numFrames;
    case 53: return numKind53;
    case 56: case 75: return numPXB16Units;
    case 59: return numCardSlots;
    // Four panels of 16 keys, the defaults, give 64.
    case 60: return uint16_t(panelsPerPort * keysPerPage);
    case 73: return 250;
    case 76: return uint16_t(numPorts + 1);
    default: return 0;
    }
}

int CIntercom::GetAlphaSize() const
{
    if (HasCapability(57)) {
        AlphaPreferences& prefs = CurrentAlphaPreferences();
        // Despite being const, this method changes the shared preference: a size above 8, say 12,
        // is reset to 4 and stays so for later callers.
        if (prefs.PreferredAlphaSize > 8)
            prefs.PreferredAlphaSize = 4;
        return prefs.PreferredAlphaSize;
    }
    return alphaSize;
}
