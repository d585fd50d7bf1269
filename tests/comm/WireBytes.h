#pragma once
// Bytes of requests and replies as the comm tests write them out: texts,
// assignments in their three-byte key form, and pieces joined in order.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "icom/KeyAssn.h"

inline std::vector<uint8_t> Text(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

inline std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

inline std::vector<uint8_t> Packed(const KeyAssn& a)
{
    const auto w = a.PackWire();
    return {w[0], w[1], w[2]};
}
