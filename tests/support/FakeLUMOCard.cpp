/*
 * Plays a network audio card on one loopback UDP socket, served by a thread of its own. Serve()
 * records each accepted request and its sender's port, then sends the scripted replies for the
 * pages asked for. Tests script replies, wait and send through methods that take m_lock, the mutex
 * shared with that thread; SendLocked() expects its caller to hold it already.
 */
#include "FakeLUMOCard.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "icom/Intercom.h"
#include "model/MEROeditDoc.h"

void PlaceLUMOCards(CMEROeditDoc& doc, std::initializer_list<int> slots)
{
    CIntercom& icom = CIntercom::Current();
    icom.SetCapability(63, true);
    icom.DistributePortsOverFrames();
    icom.RecalcSlotLayout();
    for (int slot : slots) {
        doc.m_cardTable.at(size_t(slot)) = {5, 0, 8, 0};
        InitLUMOCardConfig(*doc.GetLUMOCardConfig(slot, 1));
    }
}

FakeLUMOCard::FakeLUMOCard(uint16_t wanted)
{
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(kFakeCardLoopback);
    local.sin_port = htons(wanted);
    socklen_t length = sizeof local;
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        // This only records a test failure; port stays 0 and no thread starts, which is why the
        // destructor checks joinable() and m_fd.
        ADD_FAILURE() << "the fake card could not bind 127.0.0.1";
        return;
    }
    port = ntohs(local.sin_port);
    m_server = std::thread([this] { Serve(); });
}

FakeLUMOCard::~FakeLUMOCard()
{
    {
        std::lock_guard guard(m_lock);
        m_stop = true;
    }
    // Joined without m_lock, which Serve() needs to read m_stop, and before the close, so the
    // thread has finished with m_fd.
    if (m_server.joinable())
        m_server.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

void FakeLUMOCard::SetPageReply(int page, std::vector<uint8_t> reply)
{
    std::lock_guard guard(m_lock);
    if (reply.empty())
        m_replies.erase(page);
    else
        m_replies[page] = std::move(reply);
}

std::vector<FakeLUMOCard::Poll> FakeLUMOCard::Polls() const
{
    std::lock_guard guard(m_lock);
    return m_polls;
}

bool FakeLUMOCard::WaitForPolls(size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_lock);
    // The count covers polls since construction, so ones heard before the call can satisfy it at
    // once.
    return m_heard.wait_for(lock, timeout, [&] { return m_polls.size() >= count; });
}

void FakeLUMOCard::SendToPoller(const std::vector<uint8_t>& bytes)
{
    std::lock_guard guard(m_lock);
    SendLocked(bytes);
}

void FakeLUMOCard::SetFlood(bool on)
{
    std::lock_guard guard(m_lock);
    m_flood = on;
}

size_t FakeLUMOCard::FloodCount() const
{
    std::lock_guard guard(m_lock);
    return m_floodCount;
}

void FakeLUMOCard::SendLocked(const std::vector<uint8_t>& bytes)
{
    if (m_pollerPort == 0)
        return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(kFakeCardLoopback);
    to.sin_port = htons(m_pollerPort);
    (void)::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

void FakeLUMOCard::Serve()
{
    for (;;) {
        bool flood = false;
        {
            std::lock_guard guard(m_lock);
            if (m_stop)
                return;
            flood = m_flood;
            if (flood) {
                // A flood round sends each scripted reply, whatever pages the last poll named.
                for (const auto& [page, reply] : m_replies)
                    SendLocked(reply);
                ++m_floodCount;
            }
        }
        pollfd fd{m_fd, POLLIN, 0};
        // The 20 ms limit lets an idle thread notice m_stop or a new flood; during a flood it only
        // peeks for input.
        if (::poll(&fd, 1, flood ? 0 : 20) <= 0)
            continue;
        uint8_t buffer[512];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        // Status polls (2) and version requests (4) are both seven bytes.
        constexpr uint8_t kVersionRequest = 4;
        if (n != ssize_t(sizeof(Poll)) || (buffer[0] != 2 && buffer[0] != kVersionRequest))
            continue;
        Poll poll;
        std::copy(buffer, buffer + n, poll.begin());
        // Held until the replies are out, so a test woken by WaitForPolls() finds them already
        // sent.
        std::lock_guard guard(m_lock);
        m_pollerPort = ntohs(from.sin_port);
        m_polls.push_back(poll);
        // Byte 2 holds pages 0 to 7 and byte 5 pages 8 to 15: 0x01 and 0x02 give 0x0201, pages 0
        // and 9. A version request gets no pages and so no reply.
        const unsigned pages = poll[0] == kVersionRequest ? 0u : unsigned(poll[2]) | unsigned(poll[5]) << 8;
        for (const auto& [page, reply] : m_replies)
            if (pages >> page & 1)
                SendLocked(reply);
        m_heard.notify_all();
    }
}
