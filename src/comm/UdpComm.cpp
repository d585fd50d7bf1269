/*
 * Exchanges UDP datagrams with one IPv4 address. Open creates the socket, a stop event and a
 * receive thread; the thread filters what arrives into a bounded queue, from which ReadImpl takes
 * one datagram per call, while WriteImpl sends directly on the socket. The list lock guards the
 * queue, and the destination is atomic because sending, filtering and swapping may happen on
 * different threads. Close must end the thread before the descriptors go.
 */
#include "comm/UdpComm.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/TextFormat.h"

namespace {
constexpr const char* kTextNoSocket = "Could not create socket (%1).";
constexpr const char* kTextNoBind = "Error binding socket (%1).";
} // namespace

CCommUDP::CCommUDP(MessageTarget* owner, uint16_t remotePort) : CComm(owner), m_remotePort(remotePort) {}

// Destroying a std::thread that is still joinable ends the program, so the receiver is joined here
// first.
CCommUDP::~CCommUDP()
{
    Close();
}

bool CCommUDP::Open(std::string& errorText, uint32_t addressNetworkOrder)
{
    // A second Open ends the former receiver first; assigning over a running std::thread would end
    // the program.
    Close();
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        errorText = FormatText(kTextNoSocket, {std::to_string(errno)});
        return false;
    }
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = 0;
    if (::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        // Saved at once, because close may overwrite errno.
        const int err = errno;
        ::close(s);
        errorText = FormatText(kTextNoBind, {std::to_string(err)});
        return false;
    }
    const int stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stop < 0) {
        const int err = errno;
        ::close(s);
        errorText = FormatText(kTextNoSocket, {std::to_string(err)});
        return false;
    }
    m_socket = s;
    m_stopEvent = stop;
    m_remoteAddress.store(addressNetworkOrder);
    {
        std::lock_guard guard(m_listLock);
        m_datagrams.clear();
    }
    // Started last: the loop reads the descriptors and the address without waiting for them to be
    // set.
    m_receiver = std::thread([this] { ReceiveLoop(); });
    m_open = true;
    return true;
}

void CCommUDP::Close()
{
    if (!m_open)
        return;
    const uint64_t one = 1;
    // Nothing reads the event back, so it stays signalled and the thread sees it at its next poll,
    // even when it is busy now.
    [[maybe_unused]] const ssize_t w = ::write(m_stopEvent, &one, sizeof one);
    if (m_receiver.joinable())
        m_receiver.join();
    ::close(m_socket);
    ::close(m_stopEvent);
    m_socket = -1;
    m_stopEvent = -1;
    {
        std::lock_guard guard(m_listLock);
        m_datagrams.clear();
    }
    m_open = false;
}

bool CCommUDP::SwapDestination(uint32_t& addressNetworkOrder)
{
    if (!m_open)
        return false;
    // One atomic step, so no datagram is sent or filtered with a half-changed address. Calling
    // again with the returned value restores the old destination.
    addressNetworkOrder = m_remoteAddress.exchange(addressNetworkOrder);
    return true;
}

uint16_t CCommUDP::LocalPort() const
{
    if (m_socket < 0)
        return 0;
    sockaddr_in local {};
    socklen_t len = sizeof local;
    if (::getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &len) != 0)
        return 0;
    return ntohs(local.sin_port);
}

void CCommUDP::ReceiveLoop()
{
    std::vector<uint8_t> buf(kMaxDatagram);
    pollfd fds[2] = {{m_stopEvent, POLLIN, 0}, {m_socket, POLLIN, 0}};
    for (;;) {
        const int r = ::poll(fds, 2, -1);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Checked before the socket, so waiting traffic cannot delay the stop.
        if (fds[0].revents)
            return;
        if (fds[1].revents & (POLLERR | POLLNVAL)) {
            // An error queued on the socket (an ICMP refusal) is collected and
            // the thread goes on; an invalid socket ends it.
            if (fds[1].revents & POLLNVAL)
                return;
            // Reading SO_ERROR also clears it; otherwise poll would report the same error again at
            // once.
            int err = 0;
            socklen_t len = sizeof err;
            ::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &err, &len);
        }
        if (!(fds[1].revents & POLLIN))
            continue;
        for (;;) {
            sockaddr_in from {};
            socklen_t fromLen = sizeof from;
            // MSG_TRUNC reports the real size, so an oversized datagram is seen
            // and dropped rather than queued cut short.
            const ssize_t n = ::recvfrom(m_socket, buf.data(), buf.size(), MSG_DONTWAIT | MSG_TRUNC,
                                         reinterpret_cast<sockaddr*>(&from), &fromLen);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                break; // EAGAIN: nothing more waiting; anything else: try at the next wake
            }
            if (size_t(n) > buf.size())
                continue;
            // The address is loaded afresh for each datagram, so a swap applies from the next one
            // on.
            if (fromLen < sizeof from || from.sin_family != AF_INET ||
                from.sin_addr.s_addr != m_remoteAddress.load())
                continue;
            {
                std::lock_guard guard(m_listLock);
                // With 64 queued, the oldest goes before the new one is added, so the queue stays
                // at 64.
                if (m_datagrams.size() >= kMaxQueuedDatagrams)
                    m_datagrams.pop_front();
                m_datagrams.emplace_back(buf.begin(), buf.begin() + n);
            }
            m_dataReady.notify_one();
        }
    }
}

int CCommUDP::ReadImpl(uint8_t* buffer, size_t& count)
{
    // count carries the buffer size in and the datagram length out; it stays 0 on each failure.
    const size_t capacity = count;
    count = 0;
    std::vector<uint8_t> datagram;
    {
        std::unique_lock guard(m_listLock);
        const auto timeout = std::chrono::milliseconds(m_readTimeoutMs.load());
        // The condition is tested again after every wake, so a spurious one does not end the read.
        // A datagram already queued is still delivered after a cancel.
        if (!m_dataReady.wait_for(guard, timeout, [this] { return !m_datagrams.empty() || WaitsCancelled(); }) ||
            m_datagrams.empty())
            return LINK_TIMEOUT;
        datagram = std::move(m_datagrams.front());
        m_datagrams.pop_front();
    }
    // The datagram has left the queue by now, so a retry with a larger buffer gets the next one.
    if (datagram.size() > capacity)
        return LINK_BUFFER;
    if (!datagram.empty())
        std::memcpy(buffer, datagram.data(), datagram.size());
    count = datagram.size();
    return LINK_OK;
}

void CCommUDP::CancelWaits()
{
    CComm::CancelWaits();
    // Through the lock, so that a read between its check and its wait still
    // gets the wake.
    { std::lock_guard guard(m_listLock); }
    m_dataReady.notify_all();
}

// Failures of sendto come back as the negated errno; a call interrupted by a signal is repeated.
int CCommUDP::WriteImpl(const uint8_t* buffer, size_t length)
{
    if (!m_open)
        return LINK_STATE;
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_remotePort);
    to.sin_addr.s_addr = m_remoteAddress.load();
    for (;;) {
        const ssize_t n = ::sendto(m_socket, buffer, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        if (n >= 0)
            return LINK_OK;
        if (errno != EINTR)
            return -errno;
    }
}
