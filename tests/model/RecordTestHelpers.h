#pragma once
// What the model tests build and compare: assignments of a port or an IFB,
// and an object's record encoded over a filler that shows untouched bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "icom/IcomObject.h"
#include "icom/Intercom.h"
#include "icom/KeyAssn.h"

constexpr KeyAssn Port(uint16_t n) { return KeyAssn{0, n, 0}; }
constexpr KeyAssn Ifb(uint16_t n) { return KeyAssn{2, n, 0}; }

// The record in form 0, its change marks cleared as clearChanges says.
inline std::vector<uint8_t> Encoded(CIcomObject& object, const CIntercom& icom, int clearChanges = 0)
{
    std::vector<uint8_t> out(object.RecordSize(0, icom), 0xEE);
    EXPECT_TRUE(object.Encode(out, 0, clearChanges, icom));
    return out;
}
