#pragma once
// What the intercom answers when asked why one crosspoint is open or closed,
// turned into the lines the inspection dialog lists: the state, the gains
// along the path and one line per reason the intercom gives. The answer is
// outside input: its own length field and the bytes that arrived both bound
// what is read.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CIntercom;

namespace XptInspect {

// The answer as kept for the dialog: the payload length L (little-endian,
// two bytes), then the payload.
constexpr size_t kLengthBytes = 2;
// Payload bytes before the first reason record.
constexpr size_t kHeaderSize = 8;
constexpr size_t kReasonSize = 4;

// Payload offsets of the header.
constexpr size_t kClosed = 0;
constexpr size_t kGain = 1; // mixer value, big-endian
constexpr size_t kInputGain = 3;
constexpr size_t kInputNa = 4;
constexpr size_t kOutputGain = 5;
constexpr size_t kOutputNa = 6;

// Text of a source reference: "Mtx 2 IFB 1284" or "Party Line 3".
std::string FormatSourceRef(uint8_t matrix, uint8_t classByte, uint8_t numberByte);
// value times 10 to the power (dB / 20).
double ApplyGainDb(double value, double db);
// The overall path gain as a mixer value: the crosspoint's gain with the
// input and output trims applied where they apply.
double ComputePathGain(double mixerValue, uint8_t inputGain, uint8_t inputNa, uint8_t outputGain, uint8_t outputNa,
                       const CIntercom& icom);
// type 1 a mixer value ("Mute", "-6.0 dB"), 2 an input trim step, 3 an
// output trim step; any other type "??".
std::string FormatGain(double value, int type, const CIntercom& icom);
// The line of one reason record; false when the record gives none (the
// record that completes an auto-table reason). next is the record after it,
// empty when there is none.
bool FormatReason(std::span<const uint8_t> record, std::span<const uint8_t> next, std::string& out);

// The dialog's rows (label, tab, value) for the answer kept in block, with
// the crosspoint's input and output 0-based. False, with no rows, when the
// block is too short to hold the header its length field claims.
bool BuildRows(std::span<const uint8_t> block, int input, int output, const CIntercom& icom,
               std::vector<std::string>& rows);

} // namespace XptInspect
