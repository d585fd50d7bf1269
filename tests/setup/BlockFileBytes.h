#pragma once
// Blocks of the small block files (logins, SNMP settings) framed by hand, so
// a test can build files the program would never write.

#include <cstdint>
#include <vector>

#include "FileBytes.h"

// A block: its kind (two bytes) and length (four bytes), low byte first,
// then the data, which need not be as long as the length says.
inline void PutBlock(std::vector<uint8_t>& bytes, uint16_t kind, uint32_t length, const std::vector<uint8_t>& data)
{
    bytes.push_back(uint8_t(kind));
    bytes.push_back(uint8_t(kind >> 8));
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(length >> (8 * i)));
    bytes.insert(bytes.end(), data.begin(), data.end());
}
