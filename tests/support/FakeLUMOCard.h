#pragma once
// A network audio card on 127.0.0.1 for the management protocol: one UDP
// socket on a port of its own (or a given one) that records every poll (and
// every version request, which it leaves to the test to answer) and
// answers a poll with the scripted reply of each page it asks for, sent
// as it stands to the poller. It can also send raw datagrams to the last
// poller and flood it with replies. The card's address in the document is
// then 127.0.0.1 (kFakeCardLoopback).

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

constexpr uint32_t kFakeCardLoopback = 0x7F000001;

class CMEROeditDoc;

// Gives the current intercom network audio cards (capability 63, the slot
// layout) and the document an 8-channel card with an initialised
// configuration record in each of the slots.
void PlaceLUMOCards(CMEROeditDoc& doc, std::initializer_list<int> slots);

class FakeLUMOCard {
public:
    using Poll = std::array<uint8_t, 7>;

    // port 0 takes a free port.
    explicit FakeLUMOCard(uint16_t port = 0);
    ~FakeLUMOCard();
    FakeLUMOCard(const FakeLUMOCard&) = delete;
    FakeLUMOCard& operator=(const FakeLUMOCard&) = delete;

    // The reply to a poll asking for the page; an empty one takes it away.
    void SetPageReply(int page, std::vector<uint8_t> reply);
    // The polls heard so far, in order.
    std::vector<Poll> Polls() const;
    // Waits until at least count polls were heard; false after the time-out.
    bool WaitForPolls(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Sends raw bytes to the last poller (nothing before the first poll).
    void SendToPoller(const std::vector<uint8_t>& bytes);
    // Sends the scripted replies to the last poller over and over, with no
    // pause, until turned off.
    void SetFlood(bool on);
    // Datagrams sent by the flood so far.
    size_t FloodCount() const;

    uint16_t port = 0;

private:
    void Serve();
    void SendLocked(const std::vector<uint8_t>& bytes);

    int m_fd = -1;
    mutable std::mutex m_lock; // guards everything below
    std::condition_variable m_heard;
    bool m_stop = false;
    bool m_flood = false;
    size_t m_floodCount = 0;
    uint16_t m_pollerPort = 0;
    std::map<int, std::vector<uint8_t>> m_replies;
    std::vector<Poll> m_polls;
    std::thread m_server;
};
