#pragma once
// The big-endian reader of the network audio card status. The panel row
// accessors of the RWS-32 and MFL-32 panels are document members
// (MEROeditDoc.h).

#include <cstdint>
#include <span>

// The 32-bit value of the next four bytes, most significant first; moves
// the cursor on by four. With fewer than four bytes left it answers 0 and
// leaves the cursor empty.
uint32_t ReadBigEndian32(std::span<const uint8_t>& cursor);
