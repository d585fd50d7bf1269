#pragma once
// The datagram socket of the networked device protocol, one per dialog or
// view: it builds each request into its send buffer, sends it to a unit or
// to the broadcast address, and decodes the answer to the last request type
// built. The protocol keeps no connection and no sequence number; an answer
// is matched by its type alone, and a user that needs a particular sender
// compares the MAC itself.
//
// Only the window thread calls the operations. While a window is given to
// Open, a watcher thread posts kReplyWaitingMessage once a datagram can be
// read; the next Receive arms it again, so the message comes again while
// datagrams remain and never floods the window.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>

#include "devices/NetDevice.h"

class MessageTarget;

// Where requests go; tests use 127.0.0.1 and a port of their own.
struct NetDeviceEndpoints {
    uint32_t broadcastAddress = 0xFFFFFFFF; // the limited broadcast address
    uint16_t port = 27412;
};

class CNetDeviceSocket {
public:
    // Posted to the window when a datagram can be read; wParam 0, lParam 0
    // (no error code in its high word).
    static constexpr uint32_t kReplyWaitingMessage = 0x842D;
    // Longest datagram of either direction; a longer one is dropped.
    static constexpr size_t kMaxDatagram = 86;
    static constexpr size_t kMaxBlock = 64;
    // Download sub-commands.
    static constexpr uint8_t kDownloadStart = 0;
    static constexpr uint8_t kDownloadBlock = 1;
    static constexpr uint8_t kDownloadEnd = 2;
    static constexpr uint8_t kDownloadAbort = 3;

    CNetDeviceSocket() = default;
    ~CNetDeviceSocket();
    CNetDeviceSocket(const CNetDeviceSocket&) = delete;
    CNetDeviceSocket& operator=(const CNetDeviceSocket&) = delete;

    void SetEndpoints(const NetDeviceEndpoints& endpoints) { m_endpoints = endpoints; }
    const NetDeviceEndpoints& Endpoints() const { return m_endpoints; }

    // false when a socket is already open or it cannot be made (or made
    // broadcast-capable); window may be null (no read messages), else it must
    // outlive the open socket.
    bool Open(MessageTarget* window, bool broadcast);
    // The close result; -1 when none was open.
    int Close();
    bool IsOpen() const { return m_hSocket >= 0; }

    // Sends the send buffer to address (host order; 0xFFFFFFFF is the
    // broadcast address) on the device port; true when bytes went out.
    bool Send(uint32_t address);
    // One waiting datagram of at most kMaxDatagram bytes and its sender.
    // false, length 0, when closed, nothing waits or it was longer.
    bool Receive(uint32_t& from);
    // Receive, then match against the last request and decode; true when
    // device was filled.
    bool ReceiveReply(CNetDevice& device);

    bool SendQuery(uint32_t address);
    // 0 or 0xFFFFFFFF goes to the broadcast address: the MAC in the request
    // names the unit.
    bool SendConfiguration(uint32_t address, const CNetDevice& device);
    bool SendVersionQuery(uint32_t address);
    bool SendDownloadStart(uint32_t address);
    // 1 to kMaxBlock bytes; any other length builds and sends nothing.
    bool SendDownloadBlock(uint16_t offset, uint32_t address, std::span<const uint8_t> data);
    bool SendDownloadEnd(uint32_t address);
    bool SendDownloadAbort(uint32_t address);

    uint8_t LastRequest() const { return m_byLastRequest; }
    std::span<const uint8_t> SendBuffer() const { return {m_abySend.data(), size_t(m_nSendLength)}; }
    std::span<const uint8_t> Received() const { return {m_abyReceive.data(), size_t(m_nReceivedLength)}; }

    // The matching and decoding of ReceiveReply: false, device untouched,
    // unless datagram answers lastRequest and holds every field of its type.
    static bool DecodeReply(std::span<const uint8_t> datagram, uint32_t from, uint8_t lastRequest,
                            CNetDevice& device);

private:
    void Build(uint8_t type, std::span<const uint8_t> bytes);
    bool SendDownload(uint32_t address, uint8_t subCommand);
    void WatchLoop(int fd, MessageTarget* window);
    void StopWatcher();

    NetDeviceEndpoints m_endpoints;
    int32_t m_nSendLength = 0;
    uint8_t m_byLastRequest = 0;
    std::array<uint8_t, kMaxDatagram> m_abySend{};
    int32_t m_nReceivedLength = 0;
    uint8_t m_byReceivedType = 0;
    std::array<uint8_t, kMaxDatagram> m_abyReceive{};
    int m_hSocket = -1;

    std::thread m_watcher;
    std::mutex m_watchLock; // guards m_armed and m_stop
    std::condition_variable m_watchWake;
    bool m_armed = false;
    bool m_stop = false;
};
