/*
 * Sends datagrams from one UDP socket and receives on a thread that hands accepted ones to the
 * window. Open creates the socket and the eventfd before it starts the thread; Stop undoes this in
 * reverse. Run filters what arrives and fills a locked queue, and TakeReplies empties it and
 * allows the next message. The expected sender and channel are atomics, so Expect can change them
 * while the thread runs.
 */
#include "diagnostics/LUMOStatusReceiver.h"

#include <cerrno>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "diagnostics/LUMOProtocol.h"
#include "platform/MessageTarget.h"
#include "platform/WindowMessages.h"

CLUMOStatusReceiver::CLUMOStatusReceiver(MessageTarget& window) : m_window(window) {}

CLUMOStatusReceiver::~CLUMOStatusReceiver() { Stop(); }

bool CLUMOStatusReceiver::Open()
{
    // Opening twice fails and leaves the running receiver as it is.
    if (m_socket >= 0)
        return false;
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    // Port 0 lets the system pick a free port, which LocalPort can then report.
    local.sin_port = 0;
    // A failed bind still leaves a socket that sends (the system binds it
    // on the first send), so it is not treated as an error.
    (void)::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    const int stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stop < 0) {
        ::close(s);
        return false;
    }
    // The descriptors are set before the thread starts because Run copies them into its poll set
    // once, at the beginning.
    m_socket = s;
    m_stopEvent = stop;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CLUMOStatusReceiver::Stop()
{
    // A repeated Stop finds no joinable thread and both descriptors at -1, so the destructor can
    // follow an explicit Stop.
    if (m_thread.joinable()) {
        const uint64_t one = 1;
        (void)!::write(m_stopEvent, &one, sizeof one);
        // The join comes before the closes, since a closed descriptor number could be reused while
        // Run still polls it.
        m_thread.join();
    }
    if (m_socket >= 0)
        ::close(m_socket);
    if (m_stopEvent >= 0)
        ::close(m_stopEvent);
    m_socket = -1;
    m_stopEvent = -1;
}

uint16_t CLUMOStatusReceiver::LocalPort() const
{
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (m_socket < 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return 0;
    return ntohs(local.sin_port);
}

void CLUMOStatusReceiver::Expect(uint32_t cardAddress, int channel)
{
    m_cardAddress.store(cardAddress);
    m_channel.store(channel);
}

bool CLUMOStatusReceiver::SendTo(uint32_t address, uint16_t port, std::span<const uint8_t> bytes)
{
    if (m_socket < 0)
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    to.sin_port = htons(port);
    return ::sendto(m_socket, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
           ssize_t(bytes.size());
}

std::deque<LUMOQueuedReply> CLUMOStatusReceiver::TakeReplies()
{
    std::lock_guard guard(m_queueLock);
    // Cleared under the lock that also empties the queue, so a reply accepted right afterwards
    // posts a new message and is not left waiting unnoticed.
    m_posted = false;
    return std::exchange(m_queue, {});
}

bool CLUMOStatusReceiver::PauseOrStop()
{
    // The eventfd is not read anywhere, so once signalled it stays readable for this wait and for
    // the one in Run. An interrupted wait returns -1 and counts as not stopping; the loop polls
    // again.
    pollfd stop{m_stopEvent, POLLIN, 0};
    return ::poll(&stop, 1, kRetryMs) > 0;
}

void CLUMOStatusReceiver::Run()
{
    pollfd fds[2] = {{m_stopEvent, POLLIN, 0}, {m_socket, POLLIN, 0}};
    uint8_t buffer[kLUMOMaxDatagram];
    for (;;) {
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        // The stop event is tested before the socket, so pending datagrams do not delay the end of
        // the thread.
        if (ready > 0 && fds[0].revents)
            return;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // MSG_TRUNC answers the datagram's whole length, so a longer one
        // than the buffer is known and dropped rather than read cut short.
        const ssize_t n = ready > 0 ? ::recvfrom(m_socket, buffer, sizeof buffer, MSG_DONTWAIT | MSG_TRUNC,
                                                 reinterpret_cast<sockaddr*>(&from), &fromLength)
                                    : -1;
        if (n > ssize_t(sizeof buffer))
            continue;
        // Errors and empty datagrams are retried after a pause, until the
        // sheet closes: a silent or failing card leaves the pages as they are.
        if (n <= 0) {
            // A lasting error makes poll return at once, and without the pause the loop would
            // spin.
            if (PauseOrStop())
                return;
            continue;
        }
        const std::span<const uint8_t> datagram(buffer, size_t(n));
        const uint32_t sender = ntohl(from.sin_addr.s_addr);
        if (from.sin_family != AF_INET)
            continue;
        // The expected values are loaded anew for each datagram, so an Expect takes effect without
        // restarting the thread.
        if (m_filter ? !m_filter(sender, datagram)
                     : sender != m_cardAddress.load() || CheckLUMOReply(datagram, m_channel.load()) < 0)
            continue;
        bool post = false;
        {
            std::lock_guard guard(m_queueLock);
            if (m_queue.size() < kQueueLimit)
                m_queue.push_back({sender, std::vector<uint8_t>(datagram.begin(), datagram.end())});
            // The first accepted reply after a take posts; the following ones just join the queue.
            post = !m_posted;
            m_posted = true;
        }
        // Posting happens outside the lock, so a TakeReplies prompted by the message need not wait
        // for this thread.
        if (post)
            m_window.Post(Msg::LUMOReplyWaiting, 0, 0);
    }
}
