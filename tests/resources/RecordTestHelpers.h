#pragma once
// Small helpers of the resource record tests: the shared record bytes,
// zero runs, and an intercom to decode against.

#include <cstddef>

#include "RecordBytes.h"
#include "icom/Intercom.h"

inline Bytes Zeros(size_t n) { return Bytes(n, 0); }

// The description the records are read against: 136 ports, levels 1 to 200,
// VOX supported.
inline CIntercom RecordIntercom()
{
    CIntercom icom;
    icom.numPorts = 136;
    icom.minCrosspointLevel = 1;
    icom.maxCrosspointLevel = 200;
    icom.SetCapability(83, true);
    return icom;
}
