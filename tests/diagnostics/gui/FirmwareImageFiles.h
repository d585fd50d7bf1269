#pragma once
// Firmware files for the download tests: an image (with its CRC-16 behind
// it when asked) written as Motorola S-records.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ui/Crc16.h"

inline std::vector<uint8_t> WithCrc(std::vector<uint8_t> data)
{
    const uint16_t crc = Crc16(data);
    data.push_back(uint8_t(crc));
    data.push_back(uint8_t(crc >> 8));
    return data;
}

// Records of 32 bytes (S2 with 24-bit addresses), then the end record.
inline void WriteSRecordFile(const std::string& path, const std::vector<uint8_t>& data)
{
    std::string text;
    char two[3];
    for (size_t at = 0; at < data.size(); at += 32) {
        const size_t n = std::min<size_t>(32, data.size() - at);
        std::vector<uint8_t> rec = {uint8_t(n + 4), uint8_t(at >> 16), uint8_t(at >> 8), uint8_t(at)};
        rec.insert(rec.end(), data.begin() + long(at), data.begin() + long(at + n));
        uint8_t sum = 0;
        text += "S2";
        for (uint8_t b : rec) {
            sum = uint8_t(sum + b);
            std::snprintf(two, sizeof two, "%02X", b);
            text += two;
        }
        std::snprintf(two, sizeof two, "%02X", uint8_t(~sum));
        text += two;
        text += "\r\n";
    }
    text += "S804000000FB\r\n";
    std::ofstream(path, std::ios::binary) << text;
}

// A pattern that never holds the fill byte.
inline std::vector<uint8_t> PatternBytes(size_t count, int seed)
{
    std::vector<uint8_t> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = uint8_t((i * 7 + size_t(seed)) % 255);
    return out;
}
