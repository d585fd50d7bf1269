#pragma once
// The intercom emulator's own frame codec. It is written apart from the
// program's framing on purpose: a test that passes through both sides then
// checks one reading of the wire format against another.
//
// A frame is D5, the body (on UDP the 16-bit link id first, then three header
// bytes and the data), a checksum that makes the body plus checksum sum to
// zero, and DD. Every reserved byte value inside the frame is preceded by DA.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr uint8_t kEmuStartByte = 0xD5;
inline constexpr uint8_t kEmuEndByte = 0xDD;
inline constexpr uint8_t kEmuEscapeByte = 0xDA;
inline constexpr uint8_t kEmuConnectByte = 0x9E;         // connect and poll, short hello
inline constexpr uint8_t kEmuExtendedConnectByte = 0xAD; // connect and poll, versioned hello
inline constexpr uint8_t kEmuDisconnectByte = 0x1A;
inline constexpr size_t kEmuMaxData = 2000;
// Longest frame on the line: every body byte and the checksum escaped.
inline constexpr size_t kEmuMaxStreamFrame = 2 + 2 * (3 + kEmuMaxData + 1);   // 4010
inline constexpr size_t kEmuMaxUdpFrame = 2 + 2 * (2 + 3 + kEmuMaxData + 1);  // 4014

bool EmuIsReserved(uint8_t value);

struct EmuFrame {
    uint16_t linkId = 0xFFFF; // UDP only
    uint16_t code = 0;        // 10 bits on the wire
    uint16_t number = 0;      // 11 bits on the wire
    bool nak = false;
    bool ctrl = false;
    bool auth = false;
    std::vector<uint8_t> data;
    friend bool operator==(const EmuFrame&, const EmuFrame&) = default;
};

// The unescaped body: [link id,] three header bytes, data. No checksum.
std::vector<uint8_t> EmuFrameBody(const EmuFrame& frame, bool udp);
// Start byte, escaped body and checksum, end byte. checksumDelta is added to
// the correct checksum (non-zero only to build a corrupt frame on purpose).
std::vector<uint8_t> EmuEscapeBody(std::span<const uint8_t> body, uint8_t checksumDelta = 0);
std::vector<uint8_t> EmuEncodeFrame(const EmuFrame& frame, bool udp);

enum class EmuDecodeResult {
    Ok,
    NotAFrame, // does not begin with D5 and end with an unescaped DD
    Short,     // fewer bytes than an empty message after unescaping
    Checksum,  // body and checksum do not sum to zero
    TooLong,   // more than 2000 data bytes
};
// Decodes exactly one frame, D5 through DD; out is changed only on Ok.
EmuDecodeResult EmuDecodeFrame(std::span<const uint8_t> raw, bool udp, EmuFrame& out);

// Splits a byte stream into single unframed bytes, frames and skipped bytes.
// Outside a frame an unescaped 9E, AD or 1A is a message of its own and any
// other byte but D5 is noise. Inside a frame an unescaped reserved byte other
// than DD means the frame was cut short: the frame is dropped and the byte is
// taken again as if outside.
class EmuStreamSplitter {
public:
    struct Piece {
        enum Kind { RawByte, Frame, Noise, Broken } kind;
        uint8_t byte = 0;         // RawByte
        std::vector<uint8_t> raw; // Frame: D5 .. DD as received; Noise, Broken: the bytes skipped
    };
    explicit EmuStreamSplitter(size_t maxFrame = kEmuMaxStreamFrame) : m_maxFrame(maxFrame) {}
    std::vector<Piece> Feed(std::span<const uint8_t> bytes);
    void Reset();

private:
    void Outside(uint8_t b, std::vector<Piece>& out);
    void FlushNoise(std::vector<Piece>& out);

    size_t m_maxFrame;
    bool m_inFrame = false;
    bool m_escaped = false;
    std::vector<uint8_t> m_frame;
    std::vector<uint8_t> m_noise;
};
