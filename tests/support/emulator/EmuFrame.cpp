/*
 * Builds, checks and cuts apart the emulator's wire frames. Encoding lays out header and data,
 * appends a checksum, escapes reserved bytes and adds the start and end bytes; decoding undoes
 * this in reverse order. The stream splitter works one step earlier: it finds frame boundaries in
 * arriving bytes and hands out frames still escaped, the form EmuDecodeFrame takes. It keeps its
 * state between feeds, so a frame may arrive in parts.
 */
#include "emulator/EmuFrame.h"

bool EmuIsReserved(uint8_t value)
{
    switch (value) {
    case 0x1A:
    case 0x9E:
    case 0xA5:
    case 0xAD:
    case 0xD5:
    case 0xDA:
    case 0xDD:
        return true;
    default:
        return false;
    }
}

std::vector<uint8_t> EmuFrameBody(const EmuFrame& frame, bool udp)
{
    std::vector<uint8_t> body;
    body.reserve(5 + frame.data.size());
    if (udp) {
        body.push_back(uint8_t(frame.linkId >> 8));
        body.push_back(uint8_t(frame.linkId & 0xFF));
    }
    body.push_back(uint8_t(frame.code & 0xFF));
    // The flags byte carries the top bits of code and number: code 0x130 with number 0x205 gives
    // 0x30, 0x12, 0x05. Code bits above the tenth and number bits above the eleventh are dropped.
    uint8_t flags = uint8_t((frame.code >> 8 & 0x03) << 4 | (frame.number >> 8 & 0x07));
    if (frame.nak)
        flags |= 0x80;
    if (frame.ctrl)
        flags |= 0x40;
    if (frame.auth)
        flags |= 0x08;
    body.push_back(flags);
    body.push_back(uint8_t(frame.number & 0xFF));
    body.insert(body.end(), frame.data.begin(), frame.data.end());
    return body;
}

std::vector<uint8_t> EmuEscapeBody(std::span<const uint8_t> body, uint8_t checksumDelta)
{
    uint8_t sum = 0;
    for (uint8_t b : body)
        sum = uint8_t(sum + b);
    // Makes body and checksum add up to 0 modulo 256: a sum of 0x35 gives 0xCB. A nonzero delta
    // spoils this on purpose, and decoding then answers Checksum.
    const uint8_t checksum = uint8_t(uint8_t(0x100 - sum) + checksumDelta);

    std::vector<uint8_t> out;
    // Worst case: each body byte escaped, plus start, end and an escaped checksum.
    out.reserve(2 * body.size() + 4);
    out.push_back(kEmuStartByte);
    auto put = [&out](uint8_t b) {
        if (EmuIsReserved(b))
            out.push_back(kEmuEscapeByte);
        out.push_back(b);
    };
    for (uint8_t b : body)
        put(b);
    // The checksum may itself be a reserved value, so it is escaped like the body.
    put(checksum);
    out.push_back(kEmuEndByte);
    return out;
}

std::vector<uint8_t> EmuEncodeFrame(const EmuFrame& frame, bool udp)
{
    const std::vector<uint8_t> body = EmuFrameBody(frame, udp);
    return EmuEscapeBody(body);
}

EmuDecodeResult EmuDecodeFrame(std::span<const uint8_t> raw, bool udp, EmuFrame& out)
{
    if (raw.size() < 2 || raw.front() != kEmuStartByte || raw.back() != kEmuEndByte)
        return EmuDecodeResult::NotAFrame;

    // Unescape everything between the start and end bytes; the end byte must
    // not itself be escaped.
    std::vector<uint8_t> body;
    body.reserve(raw.size());
    bool escaped = false;
    for (size_t i = 1; i + 1 < raw.size(); ++i) {
        const uint8_t b = raw[i];
        if (!escaped && b == kEmuEscapeByte) {
            escaped = true;
            continue;
        }
        escaped = false;
        body.push_back(b);
    }
    if (escaped)
        return EmuDecodeResult::NotAFrame;

    const size_t header = udp ? 5 : 3;
    // At least a header and the checksum: 4 bytes, or 6 over UDP; empty data is valid.
    if (body.size() < header + 1)
        return EmuDecodeResult::Short;
    uint8_t sum = 0;
    for (uint8_t b : body)
        sum = uint8_t(sum + b);
    // The sum runs over unescaped bytes, checksum included, as the encoder formed it.
    if (sum != 0)
        return EmuDecodeResult::Checksum;
    const size_t dataLength = body.size() - header - 1;
    if (dataLength > kEmuMaxData)
        return EmuDecodeResult::TooLong;

    EmuFrame frame;
    size_t pos = 0;
    if (udp) {
        frame.linkId = uint16_t(body[0] << 8 | body[1]);
        pos = 2;
    }
    const uint8_t h0 = body[pos];
    const uint8_t h1 = body[pos + 1];
    const uint8_t h2 = body[pos + 2];
    frame.code = uint16_t((h1 >> 4 & 0x03) << 8 | h0);
    frame.number = uint16_t((h1 & 0x07) << 8 | h2);
    frame.nak = (h1 & 0x80) != 0;
    frame.ctrl = (h1 & 0x40) != 0;
    frame.auth = (h1 & 0x08) != 0;
    frame.data.assign(body.begin() + long(header), body.begin() + long(header + dataLength));
    // Assigned only after all checks, so a failed decode leaves the caller's frame untouched.
    out = std::move(frame);
    return EmuDecodeResult::Ok;
}

void EmuStreamSplitter::Reset()
{
    m_inFrame = false;
    m_escaped = false;
    m_frame.clear();
    m_noise.clear();
}

void EmuStreamSplitter::FlushNoise(std::vector<Piece>& out)
{
    if (m_noise.empty())
        return;
    out.push_back({Piece::Noise, 0, std::move(m_noise)});
    // A moved-from vector has no promised content; clearing makes it empty for the next run of
    // noise.
    m_noise.clear();
}

void EmuStreamSplitter::Outside(uint8_t b, std::vector<Piece>& out)
{
    if (b == kEmuStartByte) {
        FlushNoise(out);
        m_inFrame = true;
        m_escaped = false;
        m_frame.assign(1, b);
    } else if (b == kEmuConnectByte || b == kEmuExtendedConnectByte || b == kEmuDisconnectByte) {
        FlushNoise(out);
        out.push_back({Piece::RawByte, b, {}});
    } else {
        m_noise.push_back(b);
    }
}

std::vector<EmuStreamSplitter::Piece> EmuStreamSplitter::Feed(std::span<const uint8_t> bytes)
{
    std::vector<Piece> out;
    for (uint8_t b : bytes) {
        if (!m_inFrame) {
            Outside(b, out);
            continue;
        }
        if (m_escaped) {
            m_escaped = false;
            // Taken literally, even if it equals the end byte. The escape byte before it was kept
            // too, since the decoder does the unescaping.
            m_frame.push_back(b);
        } else if (b == kEmuEscapeByte) {
            m_escaped = true;
            m_frame.push_back(b);
        } else if (b == kEmuEndByte) {
            m_frame.push_back(b);
            out.push_back({Piece::Frame, 0, std::move(m_frame)});
            m_frame.clear();
            m_inFrame = false;
            continue;
        } else if (EmuIsReserved(b)) {
            // A reserved byte never stands unescaped inside a frame: the frame
            // was cut off and this byte starts something new.
            out.push_back({Piece::Broken, 0, std::move(m_frame)});
            m_frame.clear();
            m_inFrame = false;
            // The byte that broke the frame is looked at again, so a start byte opens the next
            // frame at once.
            Outside(b, out);
            continue;
        } else {
            m_frame.push_back(b);
        }
        // Counts raw bytes, escapes included. A frame completed by its end byte has already left
        // through continue; what follows an overlong one is treated as outside a frame.
        if (m_frame.size() >= m_maxFrame) {
            out.push_back({Piece::Broken, 0, std::move(m_frame)});
            m_frame.clear();
            m_inFrame = false;
        }
    }
    // Noise is handed out at the end of each feed, so one run split over two feeds gives two
    // pieces, while an unfinished frame waits for more bytes.
    FlushNoise(out);
    return out;
}
