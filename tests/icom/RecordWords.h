#pragma once
// Words of the intercom's records, high byte first, read and patched by
// offset so a test can check or break one field of an encoded record.

#include <cstddef>
#include <cstdint>
#include <vector>

inline uint16_t WordAt(const std::vector<uint8_t>& b, size_t offset)
{
    return uint16_t(b.at(offset) << 8 | b.at(offset + 1));
}

inline void PutWord(std::vector<uint8_t>& b, size_t offset, uint16_t v)
{
    b.at(offset) = uint8_t(v >> 8);
    b.at(offset + 1) = uint8_t(v);
}
