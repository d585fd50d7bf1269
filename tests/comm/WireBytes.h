#pragma once
// Bytes of requests and replies as the comm tests write them out: texts and
// assignments in their three-byte key form, joined with the shared Join.

#include <cstdint>
#include <string>
#include <vector>

#include "RecordBytes.h"
#include "icom/KeyAssn.h"

inline std::vector<uint8_t> Text(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

inline std::vector<uint8_t> Packed(const KeyAssn& a)
{
    const auto w = a.PackWire();
    return {w[0], w[1], w[2]};
}
