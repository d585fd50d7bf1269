#pragma once
// The intercom search on the network: one query broadcast to the intercoms'
// link port, and a listening socket on the reply port whose datagrams a
// receive thread queues and announces to a window, one message per datagram.
// Search datagrams use the link's UDP framing with message code 222.

#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>
#include <atomic>

class MessageTarget;

// One intercom's answer. Addresses are kept as numbers whose most significant
// byte is the first of the dotted form (so that an ordered map lists them in
// address order).
struct CIcomSearchResult {
    int32_t m_nDeviceType = 0;
    bool m_bActive = false;
    uint32_t m_nAvailable = 0;
    uint32_t m_nTotal = 0;
    uint32_t m_nAddress = 0xFFFFFFFF;
    uint32_t m_nPartnerAddress = 0xFFFFFFFF;
    std::string m_strName;
    std::string m_strDescription;
};

// Dotted text of an address held as above.
std::string DottedAddress(uint32_t address);

// Where the search listens and sends; tests use 127.0.0.1 and ports of their own.
struct IcomSearchEndpoints {
    uint32_t listenAddress = 0;           // every local address
    uint16_t replyPort = 27411;
    uint32_t queryAddress = 0xFFFFFFFF;   // the limited broadcast address
    uint16_t queryPort = 27410;           // the intercom's link port
};

class CIcomSearchSocket {
public:
    // Posted to the window when a datagram waits; wParam 0 (no error).
    static constexpr uint32_t kReplyWaitingMessage = 0x8429;
    static constexpr int kSearchCode = 222;
    static constexpr size_t kMaxDatagram = 4004;
    // Datagrams held for the window at most; a flood beyond is dropped.
    static constexpr size_t kMaxQueued = 256;

    CIcomSearchSocket() = default;
    ~CIcomSearchSocket();
    CIcomSearchSocket(const CIcomSearchSocket&) = delete;
    CIcomSearchSocket& operator=(const CIcomSearchSocket&) = delete;

    void SetEndpoints(const IcomSearchEndpoints& endpoints) { m_endpoints = endpoints; }
    const IcomSearchEndpoints& Endpoints() const { return m_endpoints; }

    // false when already open or the socket cannot be made or bound.
    bool Open(MessageTarget* window);
    // -1 when none was open.
    int Close();
    bool IsOpen() const { return m_fd >= 0; }
    // Sends one search query from a fresh socket; nothing is reported.
    void Broadcast();
    // Takes one queued datagram; true when it was an intercom's answer.
    bool ReceiveReply(CIcomSearchResult& result);

    uint8_t Sequence() const { return m_bySequence; }

    static std::vector<uint8_t> FramePayload(std::span<const uint8_t> payload);
    // The payload without its checksum byte; empty for anything not framed.
    static std::vector<uint8_t> UnframeReply(std::span<const uint8_t> framed);
    // Decodes an unframed answer from the sender's address.
    static bool DecodeReply(std::span<const uint8_t> payload, uint32_t from, CIcomSearchResult& result);

private:
    struct Datagram {
        uint32_t from = 0;
        std::vector<uint8_t> bytes;
    };
    void ReceiveLoop(int fd, MessageTarget* window);

    IcomSearchEndpoints m_endpoints;
    uint8_t m_bySequence = 0;
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_receiver;
    std::mutex m_queueLock; // guards m_queue
    std::deque<Datagram> m_queue;
};
