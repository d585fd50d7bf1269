#pragma once
// Small helpers of the resource record tests: byte strings, encoding into a
// buffer that shows any byte left unwritten, and an intercom to decode
// against.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "icom/IcomObject.h"
#include "icom/Intercom.h"

using Bytes = std::vector<uint8_t>;

inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes r;
    for (const Bytes& p : parts)
        r.insert(r.end(), p.begin(), p.end());
    return r;
}

inline Bytes Zeros(size_t n) { return Bytes(n, 0); }

// Encodes into a buffer filled with 0xEE, so that a byte the encoder leaves
// alone shows; clearChanges as the encoder takes it.
inline Bytes Encoded(CIcomObject& object, const CIntercom& icom = CIntercom(), int clearChanges = 0)
{
    Bytes out(object.RecordSize(0, icom), 0xEE);
    EXPECT_TRUE(object.Encode(out, 0, clearChanges, icom));
    return out;
}

// Encodes twice, over 0x00 and over 0xFF, so that a byte the encoder skips
// shows as a difference; answers the bytes.
inline Bytes EncodeAll(CIcomObject& object, const CIntercom& icom, int form = 0)
{
    const size_t size = object.RecordSize(form, icom);
    Bytes low(size, 0x00), high(size, 0xFF);
    EXPECT_TRUE(object.Encode(low, form, 0, icom));
    EXPECT_TRUE(object.Encode(high, form, 0, icom));
    EXPECT_EQ(low, high) << "every byte of the record is written";
    return low;
}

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
