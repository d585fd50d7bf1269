#pragma once
// The framing of the intercom link: start byte 0xD5, three header bytes
// (code, number, NAK/CTRL/AUTH flags), the data, an additive checksum and the
// end byte 0xDD, with 0xDA in front of every reserved byte value in between.
// A frame owns its link; the comm worker is its only reader and writer.

#include <cstddef>
#include <cstdint>
#include <atomic>
#include <memory>

#include "comm/Comm.h"
#include "comm/Message.h"

// Result codes of the frames.
constexpr int FRAME_CHECKSUM = -101; // a received frame's checksum is wrong
constexpr int FRAME_LENGTH = -102;   // a received frame is too short or too long, or
                                     // a message cannot be written for its length

namespace Frame {
constexpr uint8_t kStart = 0xD5;
constexpr uint8_t kEnd = 0xDD;
constexpr uint8_t kEscape = 0xDA;
// The unframed single bytes: connect and poll (short and extended hello), and
// disconnect.
constexpr uint8_t kConnect = 0x9E;
constexpr uint8_t kConnectExtended = 0xAD;
constexpr uint8_t kDisconnect = 0x1A;
// The link id the network frame carries until the intercom gives one.
constexpr uint16_t kNoLinkIdYet = 0xFFFF;
// Sequence numbers wrap below this bound.
constexpr int kMaxNumber = 2046;

// Bytes that never appear unescaped inside a frame.
bool IsReserved(uint8_t b);

// Bytes before the data: start byte and header, plus the link id on the network.
constexpr size_t kSerialOverhead = 6; // start, 3 header, checksum, end
constexpr size_t kUdpOverhead = 8;    // start, 2 link id, 3 header, checksum, end
// The longest legal frame on the line: every byte between start and end escaped.
constexpr size_t kMaxSerialFrame = 2 + 2 * (kMaxMessageData + kSerialOverhead - 2);
constexpr size_t kMaxUdpFrame = 2 + 2 * (kMaxMessageData + kUdpOverhead - 2);
static_assert(kMaxSerialFrame == 4010 && kMaxUdpFrame == 4014);
// What one read holds at most: room for the longest frame of either link.
constexpr size_t kReceiveBufferSize = kMaxUdpFrame;
} // namespace Frame

class CMsgFrame {
public:
    explicit CMsgFrame(std::unique_ptr<CComm> link);
    virtual ~CMsgFrame();
    CMsgFrame(const CMsgFrame&) = delete;
    CMsgFrame& operator=(const CMsgFrame&) = delete;

    // Fills message from one received frame; on any failure it is left as it was.
    virtual int Read(CMessage& message) = 0;
    // Frames the message and writes it with one link write.
    virtual int Write(const CMessage& message) = 0;
    // Writes the first length data bytes unframed with one link write.
    virtual int WriteRaw(const CMessage& message) = 0;
    virtual int MaxNumber() const = 0;

    CComm& Link() { return *m_link; }

protected:
    std::unique_ptr<CComm> m_link;
};

// The framing of the serial and USB links.
class CMEROFrame : public CMsgFrame {
public:
    // Sets the link's terminator to the end byte so that a read returns as soon
    // as a frame may be complete.
    explicit CMEROFrame(std::unique_ptr<CComm> link);

    int Read(CMessage& message) override;
    int Write(const CMessage& message) override;
    int WriteRaw(const CMessage& message) override;
    int MaxNumber() const override { return Frame::kMaxNumber; }

protected:
    // The network variant puts its link id in front of the header.
    virtual bool HasLinkId() const { return false; }
    virtual uint16_t OutgoingLinkId() const { return 0; }
};

// The framing of the network link: one frame per datagram, with the link id
// the intercom gave this session in front of the header.
class CMEROUDPFrame : public CMEROFrame {
public:
    explicit CMEROUDPFrame(std::unique_ptr<CComm> link);

    // The link driver keeps it up to date from the window thread while the
    // worker writes; the frame itself never changes it.
    uint16_t GetLinkId() const { return m_linkId.load(); }
    void SetLinkId(uint16_t linkId) { m_linkId.store(linkId); }

protected:
    bool HasLinkId() const override { return true; }
    uint16_t OutgoingLinkId() const override { return m_linkId.load(); }

private:
    std::atomic<uint16_t> m_linkId{Frame::kNoLinkIdYet};
};
