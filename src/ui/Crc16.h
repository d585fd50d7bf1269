#pragma once
// The CRC-16 that guards firmware images and device data blocks: the
// reflected polynomial 0x8005 (0xA001 applied to a register shifted right),
// no final exclusive-or, stored after the data low byte first, so that a
// block followed by its own CRC leaves the register at 0. The program and
// the device firmware start the register from the same value.

#include <cstddef>
#include <cstdint>
#include <span>

// The start value of the register, the same wherever a block is checked or
// its CRC appended.
constexpr uint16_t kCrc16Start = 0xFFFF;

// Runs the register over data.
uint16_t Crc16Update(uint16_t reg, std::span<const uint8_t> data);
inline uint16_t Crc16(std::span<const uint8_t> data) { return Crc16Update(kCrc16Start, data); }

// Checks the first length bytes of buffer. 0: they end with their valid CRC
// (a length of 0 never does). Otherwise without append 1 (the check failed);
// with append the CRC is written into the two bytes after them and the result
// is 1, or -1 when the appended CRC does not check. -1 too, with nothing
// written, when length or the two appended bytes lie outside the buffer.
int CRC16Check(std::span<uint8_t> buffer, size_t length, bool append);
// Check only: 0 when block ends with its valid CRC, else 1.
int CRC16Check(std::span<const uint8_t> block);
