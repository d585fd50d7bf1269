#include "comm/MsgFrame.h"

#include <cstring>

#include "platform/ByteIO.h"

namespace Frame {
bool IsReserved(uint8_t b)
{
    switch (b) {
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
} // namespace Frame

namespace {

// The body between start and end byte before escaping: link id, header, data,
// checksum.
constexpr size_t kMaxBody = kMaxMessageData + Frame::kUdpOverhead - 2;

uint8_t HeaderByte1(const CMessage& m)
{
    return uint8_t((m.nak & 1) << 7 | (m.ctrl & 1) << 6 | ((m.code >> 8) & 0x03) << 4 |
                   (m.auth & 1) << 3 | ((m.number >> 8) & 0x07));
}

} // namespace

CMsgFrame::CMsgFrame(std::unique_ptr<CComm> link) : m_link(std::move(link)) {}

CMsgFrame::~CMsgFrame() = default;

CMEROFrame::CMEROFrame(std::unique_ptr<CComm> link) : CMsgFrame(std::move(link))
{
    m_link->SetParams(-1, Frame::kEnd);
}

CMEROUDPFrame::CMEROUDPFrame(std::unique_ptr<CComm> link) : CMEROFrame(std::move(link)) {}

int CMEROFrame::Write(const CMessage& message)
{
    // The data area holds 2000 bytes; a longer length would read past it.
    if (message.length > kMaxMessageData)
        return FRAME_LENGTH;

    uint8_t body[kMaxBody];
    ByteWriter w(body, sizeof body);
    if (HasLinkId())
        w.u16be(OutgoingLinkId());
    w.u8(uint8_t(message.code));
    w.u8(HeaderByte1(message));
    w.u8(uint8_t(message.number));
    w.bytes(message.data.data(), message.length);
    uint8_t sum = 0;
    for (size_t i = 0; i < w.position(); ++i)
        sum = uint8_t(sum + body[i]);
    w.u8(uint8_t(-sum));

    uint8_t line[Frame::kMaxUdpFrame];
    size_t n = 0;
    line[n++] = Frame::kStart;
    for (size_t i = 0; i < w.position(); ++i) {
        if (Frame::IsReserved(body[i]))
            line[n++] = Frame::kEscape;
        line[n++] = body[i];
    }
    line[n++] = Frame::kEnd;
    return m_link->Write(line, n);
}

int CMEROFrame::WriteRaw(const CMessage& message)
{
    if (message.length == 0 || message.length > kMaxMessageData)
        return FRAME_LENGTH;
    return m_link->Write(message.data.data(), message.length);
}

int CMEROFrame::Read(CMessage& message)
{
    uint8_t buf[Frame::kReceiveBufferSize];
    size_t held = sizeof buf;
    int result = m_link->Read(buf, held);
    // What a failed read stored is discarded with the buffer below; a link
    // never reports more than it was given room for.
    if (result != LINK_OK || held > sizeof buf)
        held = 0;

    for (;;) {
        // Skip everything before the first start byte that is not escaped data.
        size_t start = held;
        for (size_t i = 0; i < held; ++i) {
            if (buf[i] == Frame::kEscape) {
                ++i;
                continue;
            }
            if (buf[i] == Frame::kStart) {
                start = i;
                break;
            }
        }
        if (start == held)
            held = 0;
        else if (start > 0) {
            std::memmove(buf, buf + start, held - start);
            held -= start;
        }

        if (result != LINK_OK)
            return result;

        size_t end = held;
        bool escaped = false;
        for (size_t i = 0; i < held; ++i) {
            if (buf[i] == Frame::kEscape) {
                escaped = !escaped;
                continue;
            }
            if (buf[i] == Frame::kEnd && !escaped) {
                end = i;
                break;
            }
            escaped = false;
        }

        if (end < held) {
            if (end + 1 < Frame::kSerialOverhead)
                return FRAME_LENGTH;
            // Remove the escapes between start and end byte in place.
            size_t out = 1;
            escaped = false;
            for (size_t i = 1; i < end; ++i) {
                if (buf[i] == Frame::kEscape && !escaped) {
                    escaped = true;
                    continue;
                }
                escaped = false;
                buf[out++] = buf[i];
            }
            uint8_t sum = 0;
            for (size_t i = 1; i < out; ++i)
                sum = uint8_t(sum + buf[i]);
            if (sum != 0)
                return FRAME_CHECKSUM;

            // out counts the start byte and the unescaped body; the end byte
            // makes the frame one longer.
            const size_t frameLength = out + 1;
            const size_t overhead = HasLinkId() ? Frame::kUdpOverhead : Frame::kSerialOverhead;
            // Escapes count in the raw test, so a frame can pass it and still be
            // shorter than an empty message; and no message holds more than
            // 2000 data bytes.
            if (frameLength < overhead || frameLength - overhead > kMaxMessageData)
                return FRAME_LENGTH;

            ByteReader in(buf + 1, out - 1);
            uint32_t linkId = message.linkId;
            if (HasLinkId())
                linkId = in.u16be();
            const uint8_t h0 = in.u8();
            const uint8_t h1 = in.u8();
            const uint8_t h2 = in.u8();
            const size_t length = frameLength - overhead;

            message.linkId = linkId;
            message.code = h0 | ((h1 >> 4) & 0x03) << 8;
            message.number = h2 | (h1 & 0x07) << 8;
            message.nak = (h1 >> 7) & 1;
            message.ctrl = (h1 >> 6) & 1;
            message.auth = (h1 >> 3) & 1;
            in.bytes(message.data.data(), length);
            message.length = uint32_t(length);
            return LINK_OK;
        }

        // No end byte yet. A full buffer cannot take the rest of any legal frame.
        if (held == sizeof buf)
            return LINK_BUFFER;
        size_t more = sizeof buf - held;
        result = m_link->Read(buf + held, more);
        if (result == LINK_OK)
            held += more <= sizeof buf - held ? more : sizeof buf - held;
    }
}
