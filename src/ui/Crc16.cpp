/*
 * Computes a CRC-16 one byte at a time from a table built at compile time, and uses it to check
 * blocks or to append their CRC.
 */
#include "ui/Crc16.h"

#include <array>

namespace {

constexpr uint16_t kPolynomial = 0xA001; // 0x8005 reflected

constexpr std::array<uint16_t, 256> MakeTable()
{
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t crc = uint16_t(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ kPolynomial) : uint16_t(crc >> 1);
        table[i] = crc;
    }
    return table;
}
constexpr std::array<uint16_t, 256> kTable = MakeTable();

} // namespace

uint16_t Crc16Update(uint16_t reg, std::span<const uint8_t> data)
{
    // The register's low byte combined with the data byte picks the entry; the high byte moves
    // down.
    for (uint8_t byte : data)
        reg = uint16_t((reg >> 8) ^ kTable[(reg ^ byte) & 0xFF]);
    return reg;
}

int CRC16Check(std::span<const uint8_t> block)
{
    return !block.empty() && Crc16(block) == 0 ? 0 : 1;
}

int CRC16Check(std::span<uint8_t> buffer, size_t length, bool append)
{
    if (length > buffer.size())
        return -1;
    const uint16_t reg = Crc16(buffer.first(length));
    if (length > 0 && reg == 0)
        return 0;
    if (!append)
        return 1;
    if (buffer.size() - length < 2)
        return -1;
    buffer[length] = uint8_t(reg & 0xFF);
    buffer[length + 1] = uint8_t(reg >> 8);
    // Reads the block back with its two new bytes; success gives 1, which keeps a CRC just written
    // apart from one found valid.
    return CRC16Check(std::span<const uint8_t>(buffer.first(length + 2))) == 0 ? 1 : -1;
}
