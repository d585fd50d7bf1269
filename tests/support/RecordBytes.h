#pragma once
// Byte strings of records as the tests write them out: pieces joined in
// order, and an object's record encoded so that a byte the encoder leaves
// alone or skips shows.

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
