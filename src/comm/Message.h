#pragma once
// One message of the intercom link as the worker and the frames carry it, the
// request and reply pair handed to the window thread, and the message as the
// builders and transfer generators produce it.

#include <array>
#include <cstdint>
#include <span>

// The most data bytes one message carries.
constexpr uint32_t kMaxMessageData = 2000;
// The link id of a message that never came from the network link.
constexpr uint32_t kNoLinkId = 0xCCCC;

class CMEROMsg;

class CMessage {
public:
    CMessage() = default;

    // Takes code, number, the three flags, the data and the length; linkId
    // stays as it was.
    void CopyFrom(const CMEROMsg& source);
    // Sets the data bytes; more than kMaxMessageData are refused and nothing
    // changes.
    bool SetData(std::span<const uint8_t> bytes);
    // The used data bytes (length bounded by the data area).
    std::span<const uint8_t> Data() const;

    uint32_t linkId = kNoLinkId; // UDP link id of a received network frame
    int code = 0;                // 10 bits on the wire
    int number = 0;              // 11 bits on the wire; 0 for unnumbered messages
    int nak = 0;
    int ctrl = 0;
    int auth = 0;
    std::array<uint8_t, kMaxMessageData> data{};
    uint32_t length = 0;
};

// A request as it was sent and the reply that answered it.
class CDualMessage {
public:
    CDualMessage() = default;
    CDualMessage(const CMessage& sent, const CMessage& answer) : request(sent), reply(answer) {}

    CMessage request;
    CMessage reply;
};

// A message as the builders make it: the fields of CMessage without the link id.
class CMEROMsg {
public:
    CMEROMsg() = default;

    // Takes every field of the message but its link id.
    void CopyFrom(const CMessage& source);

    int code = 0;
    int number = 0;
    int nak = 0;
    int ctrl = 0;
    int auth = 0;
    std::array<uint8_t, kMaxMessageData> data{};
    uint32_t length = 0;
};
