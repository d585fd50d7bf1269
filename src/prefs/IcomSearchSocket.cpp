/*
 * Searches for intercoms over UDP. Broadcast sends a framed query from a short-lived socket, while
 * the socket bound by Open collects the answers on the reply port, so Open has to come first. A
 * receive thread puts each datagram in a queue guarded by m_queueLock and posts a message to the
 * window; ReceiveReply then takes one datagram per call, removes the frame and decodes the fields.
 * Close ends the thread and empties the queue.
 */
#include "prefs/IcomSearchSocket.h"

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/ByteIO.h"
#include "platform/MessageTarget.h"
#include "platform/TextFormat.h"

namespace {

constexpr uint8_t kFrameStart = 0xD5;
constexpr uint8_t kFrameEnd = 0xDD;
constexpr uint8_t kEscape = 0xDA;
// How often the receive thread looks at its stop flag.
constexpr int kReceivePollMs = 100;

// The frame marks and the escape byte itself are in this set, so inside a frame they appear bare
// only in their own role.
bool NeedsEscape(uint8_t b)
{
    return b == 0x1A || b == 0x9E || b == 0xA5 || b == 0xAD || b == 0xD5 || b == 0xDA || b == 0xDD;
}

// Takes address and port in host byte order and converts them for the socket calls.
sockaddr_in Endpoint(uint32_t address, uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    a.sin_port = htons(port);
    return a;
}

} // namespace

std::string DottedAddress(uint32_t address)
{
    return std::to_string(address >> 24) + '.' + std::to_string((address >> 16) & 0xFF) + '.' +
           std::to_string((address >> 8) & 0xFF) + '.' + std::to_string(address & 0xFF);
}

CIcomSearchSocket::~CIcomSearchSocket() { Close(); }

bool CIcomSearchSocket::Open(MessageTarget* window)
{
    if (m_fd >= 0)
        return false;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const sockaddr_in local = Endpoint(m_endpoints.listenAddress, m_endpoints.replyPort);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_stop = false;
    {
        std::lock_guard guard(m_queueLock);
        m_queue.clear();
    }
    // The thread uses window until Close has joined it, so the target must live at least that
    // long.
    m_receiver = std::thread([this, fd, window] { ReceiveLoop(fd, window); });
    return true;
}

int CIcomSearchSocket::Close()
{
    if (m_fd < 0)
        return -1;
    // The order matters: the thread is stopped and joined before the descriptor is closed, or it
    // could poll a number the system has since given to another file. The join may wait for the
    // rest of one poll, about 100 ms.
    m_stop = true;
    if (m_receiver.joinable())
        m_receiver.join();
    ::close(m_fd);
    m_fd = -1;
    std::lock_guard guard(m_queueLock);
    m_queue.clear();
    return 0;
}

void CIcomSearchSocket::ReceiveLoop(int fd, MessageTarget* window)
{
    std::vector<uint8_t> buffer(kMaxDatagram);
    while (!m_stop) {
        pollfd p{fd, POLLIN, 0};
        // A timeout or an error only leads back to the stop flag.
        if (::poll(&p, 1, kReceivePollMs) <= 0 || !(p.revents & POLLIN))
            continue;
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        // poll can report a datagram that the kernel then drops, for example for a bad checksum. A
        // blocking read would hang here and Close would wait for it.
        const ssize_t n = ::recvfrom(fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (n < 0)
            continue;
        {
            std::lock_guard guard(m_queueLock);
            // When the queue is full the new datagram is dropped, the older ones stay and no
            // message is posted.
            if (m_queue.size() >= kMaxQueued)
                continue;
            m_queue.push_back({ntohl(from.sin_addr.s_addr), std::vector<uint8_t>(buffer.begin(), buffer.begin() + n)});
        }
        // Posted after the datagram is queued and the lock released, so a handler that runs at
        // once finds it there.
        if (window)
            window->Post(kReplyWaitingMessage, 0, 0);
    }
}

void CIcomSearchSocket::Broadcast()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    const int on = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0) {
        ++m_bySequence;
        const uint8_t payload[5] = {0xFF, 0xFF, uint8_t(kSearchCode & 0xFF), 0x00, m_bySequence};
        const std::vector<uint8_t> framed = FramePayload(payload);
        const sockaddr_in to = Endpoint(m_endpoints.queryAddress, m_endpoints.queryPort);
        ::sendto(fd, framed.data(), framed.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    ::close(fd);
}

bool CIcomSearchSocket::ReceiveReply(CIcomSearchResult& result)
{
    Datagram datagram;
    {
        std::lock_guard guard(m_queueLock);
        if (m_queue.empty())
            return false;
        // Taken out under the lock but decoded outside it, so the receive thread is not held up. A
        // datagram that does not decode is used up too, so false does not prove that the queue is
        // empty.
        datagram = std::move(m_queue.front());
        m_queue.pop_front();
    }
    return DecodeReply(UnframeReply(datagram.bytes), datagram.from, result);
}

// The checksum makes the sum of payload and checksum zero modulo 256, counted before escaping.
// Payload 01 02 03 sums to 06, so the checksum is FA and the frame D5 01 02 03 FA DD.
std::vector<uint8_t> CIcomSearchSocket::FramePayload(std::span<const uint8_t> payload)
{
    std::vector<uint8_t> out{kFrameStart};
    uint8_t sum = 0;
    auto put = [&out](uint8_t b) {
        if (NeedsEscape(b))
            out.push_back(kEscape);
        out.push_back(b);
    };
    for (uint8_t b : payload) {
        put(b);
        sum = uint8_t(sum + b);
    }
    // The checksum goes through put as well, because it can equal a mark.
    put(uint8_t(-sum));
    out.push_back(kFrameEnd);
    return out;
}

// Reverses FramePayload: D5 01 DA DD 22 DD gives 01 DD, since the first DD follows an escape and
// the second ends the frame. A bare start mark inside the frame gives an empty payload, which
// DecodeReply refuses for its length.
std::vector<uint8_t> CIcomSearchSocket::UnframeReply(std::span<const uint8_t> framed)
{
    std::vector<uint8_t> payload;
    if (framed.empty() || framed[0] != kFrameStart)
        return payload;
    bool literal = false;
    for (size_t i = 1; i < framed.size(); ++i) {
        const uint8_t b = framed[i];
        if (literal) {
            payload.push_back(b);
            literal = false;
        } else if (b == kFrameEnd) {
            break;
        } else if (b == kFrameStart) {
            return {};
        } else if (b == kEscape) {
            literal = true;
        } else {
            payload.push_back(b);
        }
    }
    if (!payload.empty())
        payload.pop_back(); // the checksum
    return payload;
}

bool CIcomSearchSocket::DecodeReply(std::span<const uint8_t> payload, uint32_t from, CIcomSearchResult& result)
{
    if (payload.size() < 12)
        return false;
    // The code has ten bits: the low eight in byte 2, the top two in bits 4 and 5 of byte 3. Bytes
    // 34 and 20 (hex) make 0x234.
    const int code = payload[2] | ((payload[3] >> 4) & 0x3) << 8;
    if (code != kSearchCode)
        return false;
    // Fields beyond a short answer read as zero and empty texts.
    ByteReader in(payload);
    in.skip(5);
    // Filled apart from result, which stays untouched when the answer is refused.
    CIcomSearchResult r;
    r.m_nAddress = from;
    r.m_nDeviceType = in.u8();
    r.m_bActive = (in.u8() & 1) != 0;
    r.m_nTotal = in.u16be();
    r.m_nAvailable = in.u16be();
    r.m_nPartnerAddress = in.u32be();
    auto text = [&in] {
        // The length byte must be read before what remains is measured.
        const size_t declared = in.u8();
        // A declared length beyond the end is cut to what is left: 10 declared with 4 remaining
        // gives 4 bytes.
        const size_t n = std::min(declared, in.remaining());
        const std::span<const uint8_t> bytes = in.view(n);
        return std::string(bytes.begin(), bytes.end());
    };
    // Each call moves the reader on, so the name must be read before the description.
    r.m_strName = TrimmedUpper(text());
    r.m_strDescription = text();
    result = std::move(r);
    return true;
}
