#pragma once
// The network link: datagrams to one intercom's UDP port. A receive thread of
// its own queues what arrives; a read takes one queued datagram.
//
// Only datagrams from the intercom's address are taken (the controller the
// link talks to, which is the partner after a switch); the source port is not
// checked, since the intercom fixes only the port it listens on. The queue
// keeps at most kMaxQueuedDatagrams; when more arrive the oldest go.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "comm/Comm.h"

constexpr uint16_t kIntercomUdpPort = 27410;
// The receive buffer: a larger datagram is not taken.
constexpr size_t kMaxDatagram = 7192;
constexpr size_t kMaxQueuedDatagrams = 64;

class CCommUDP : public CComm {
public:
    // remotePort is the intercom's port; only tests give another one.
    explicit CCommUDP(MessageTarget* owner, uint16_t remotePort = kIntercomUdpPort);
    ~CCommUDP() override;

    // Opens a socket on any local address and port towards the intercom's
    // IPv4 address (network byte order). On failure errorText holds the text
    // to show and the link stays closed.
    bool Open(std::string& errorText, uint32_t addressNetworkOrder);
    void Close();
    // Exchanges the destination with the given address (network byte order);
    // the caller keeps the old one. False when closed.
    bool SwapDestination(uint32_t& addressNetworkOrder);

    void SetReadTimeout(std::chrono::milliseconds timeout) { m_readTimeoutMs.store(timeout.count()); }
    bool IsOpen() const { return m_open; }
    uint32_t Destination() const { return m_remoteAddress.load(); }
    // The local port the socket is bound to (0 when closed); tests answer to it.
    uint16_t LocalPort() const;

    int ReadImpl(uint8_t* buffer, size_t& count) override;
    int WriteImpl(const uint8_t* buffer, size_t length) override;
    void CancelWaits() override;

private:
    void ReceiveLoop();

    // Set by Open and Close on the owning thread only.
    bool m_open = false;
    int m_socket = -1;
    int m_stopEvent = -1; // eventfd that wakes the receive thread to end it
    std::thread m_receiver;

    const uint16_t m_remotePort; // network link: fixed, tests inject another
    // The intercom's address in network byte order; swapped by the link driver
    // while the worker writes and the receive thread filters.
    std::atomic<uint32_t> m_remoteAddress{0};
    std::atomic<int64_t> m_readTimeoutMs{0};

    std::mutex m_listLock; // guards m_datagrams
    std::condition_variable m_dataReady;
    std::deque<std::vector<uint8_t>> m_datagrams;
};
