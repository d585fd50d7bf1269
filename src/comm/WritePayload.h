#pragma once
// What every write builder lays out the same way: the item range headers,
// the presence and value bitmaps, the packed key assignment, nibble packing,
// and the two rules that keep data the user may not change at home (the
// named-right rule and the item rule). The builders of item, list and key
// writes share them so the intercom sees one layout for every family.
//
// Window thread only, like the builders.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "icom/KeyAssn.h"
#include "platform/ByteIO.h"

class CIntercom;
class CMEROMsg;

// ---- Rules ----

// The named-right rule: false when restrictions are in force and either no
// user profile is loaded or the right is withheld; true otherwise.
bool IsWriteRightHeld(std::string_view right);

// The item rule: true when the item is to be left out as if unchanged, i.e.
// its number is not 0 and it is restricted for the current user in the
// restriction table of its item kind (or assignment class). Item 0 ("no
// item") always passes.
bool IsWriteItemRestricted(int kind, int number);

// ---- Codes ----

// Whether the intercom takes the extended resource messages (capability bit
// 26): 16-bit item numbers and the four-byte range header. False without an
// intercom.
bool UsesExtendedWrites(const CIntercom* icom);
// The code to send for a base code of a family with an extended form: the
// extended code when UsesExtendedWrites, else the base code itself.
int WriteCodeOf(int baseCode, const CIntercom* icom);

// ---- Payload ----

// A writer over the message's whole data area, starting at byte 0. Every
// Put* below writes through it; a payload that would pass the end of the
// data area makes the writer fail instead of writing out of bounds.
ByteWriter StartPayload(CMEROMsg& message);
// Sets the message's code and its length to what the writer wrote. False
// (length 0) when the writer failed, i.e. the payload did not fit.
bool FinishPayload(CMEROMsg& message, int code, const ByteWriter& writer);

// Range header (4 bytes): first-1 as 16 bits big-endian, then count as 16
// bits big-endian. `first` is 1-based.
void PutRangeHeader(ByteWriter& out, int first, int count);
// Base or extended header: with `extended` the range header (4 bytes);
// without, first-1 in one byte and count in one byte (2 bytes).
void PutBaseOrExtendedHeader(ByteWriter& out, int first, int count, bool extended);
// All-ports header (4 bytes): 0 as 16 bits, then the port count as 16 bits.
void PutAllPortsHeader(ByteWriter& out, int portCount);

// Bytes of a bitmap of `bits` bits: (bits+7)/8 (0 for 0 or fewer).
size_t BitmapBytes(int bits);

// A zero-filled presence bitmap placed in the payload. Bit k (mask 1 << k%8
// in byte k/8) stands for item first+k.
struct PresenceBitmap {
    size_t offset = 0; // where the bitmap starts in message.data
    int bits = 0;      // the items it covers
};
// Appends a zero-filled bitmap of BitmapBytes(count) bytes.
PresenceBitmap PutPresenceBitmap(ByteWriter& out, int count);
// Sets bit k of a bitmap placed earlier; k outside 0..bits-1 is ignored.
void MarkPresent(CMEROMsg& message, const PresenceBitmap& bitmap, int k);

// Appends a bitmap of the given bits in the shared bit order (bit j in byte
// j/8, mask 1 << j%8): BitmapBytes(size) bytes. Flag messages use it for
// their value bitmap, with one bit per included item.
void PutBits(ByteWriter& out, const std::vector<bool>& bits);

// Packed assignment (3 bytes): intercom; class in the top 4 bits and bits 8
// to 11 of number-1 in the low 4 bits; low 8 bits of number-1. The empty
// assignment goes as 0x00 0x60 0x00.
void PutAssignment(ByteWriter& out, const KeyAssn& assignment);

// Nibble packing: two 4-bit values per byte, the first in the low nibble; an
// odd last value fills the low nibble of a last byte. Values are masked to 4
// bits. Appends (size+1)/2 bytes.
void PutNibbles(ByteWriter& out, std::span<const uint8_t> values);

// Text of a fixed width: the text's bytes, cut at `width`, zero padded.
void PutZeroPadded(ByteWriter& out, std::string_view text, size_t width);
