/*
 * Exchanges datagrams with network devices over one UDP socket. Each Send function lays its
 * request out through Build into a single send buffer, and the request type remembered there
 * decides which answer is accepted. With a window given, a watcher thread polls the socket and
 * posts one message when something is readable; it then rests until Receive has read and re-armed
 * it. The watcher never reads the datagram itself. Only m_stop and m_armed are shared under
 * m_watchLock.
 */
#include "devices/NetDeviceSocket.h"

#include <algorithm>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/ByteIO.h"
#include "platform/MessageTarget.h"
#include "ui/Crc16.h"

namespace {

// How often the watcher looks at its stop flag while it waits for a datagram.
constexpr int kWatchPollMs = 100;
constexpr size_t kMacOffset = 1;
constexpr size_t kMacSize = 6;
constexpr size_t kAnswerHeader = kMacOffset + kMacSize;
// A device-information answer without its name.
constexpr size_t kInfoAnswerFixed = 33;
// Seven header bytes and three 4-byte addresses come before the name's length.
constexpr size_t kInfoNameLengthOffset = 19;

} // namespace

// Closing joins the watcher; destroying a std::thread that is still joinable would terminate the
// program.
CNetDeviceSocket::~CNetDeviceSocket() { Close(); }

// Fails if already open. Without a window no watcher runs, and the caller has to try ReceiveReply
// on its own.
bool CNetDeviceSocket::Open(MessageTarget* window, bool broadcast)
{
    if (m_hSocket >= 0)
        return false;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int on = 1;
    if (broadcast && ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        ::close(fd);
        return false;
    }
    m_hSocket = fd;
    m_nReceivedLength = 0;
    if (window) {
        {
            // Both flags are set before the thread starts: an earlier Close leaves m_stop true,
            // and starting armed lets the first datagram be announced without a previous Receive.
            std::lock_guard guard(m_watchLock);
            m_stop = false;
            m_armed = true;
        }
        m_watcher = std::thread([this, fd, window] { WatchLoop(fd, window); });
    }
    return true;
}

void CNetDeviceSocket::StopWatcher()
{
    {
        // Set under the lock, so the watcher cannot miss it between testing its condition and
        // going to sleep. The lock must be free again before the join, as the watcher needs it to
        // finish.
        std::lock_guard guard(m_watchLock);
        m_stop = true;
    }
    m_watchWake.notify_all();
    if (m_watcher.joinable())
        m_watcher.join();
}

int CNetDeviceSocket::Close()
{
    if (m_hSocket < 0)
        return -1;
    // The watcher must be gone before the descriptor is closed, or it could poll a number the
    // system has already given to another file.
    StopWatcher();
    const int result = ::close(m_hSocket);
    m_hSocket = -1;
    return result;
}

void CNetDeviceSocket::WatchLoop(int fd, MessageTarget* window)
{
    std::unique_lock lock(m_watchLock);
    while (!m_stop) {
        // Sleeps while disarmed. An unread datagram keeps the socket readable, so polling on would
        // post message after message.
        m_watchWake.wait(lock, [this] { return m_armed || m_stop; });
        if (m_stop)
            break;
        // The lock is dropped for the poll, so that Receive and StopWatcher need not wait up to
        // 100 ms; both flags are therefore tested again afterwards.
        lock.unlock();
        pollfd p{fd, POLLIN, 0};
        const bool readable = ::poll(&p, 1, kWatchPollMs) > 0 && (p.revents & POLLIN);
        lock.lock();
        if (readable && m_armed && !m_stop) {
            m_armed = false;
            lock.unlock();
            window->Post(kReplyWaitingMessage, 0, 0);
            lock.lock();
        }
    }
}

// Sends the buffer as last built, so calling it again repeats that datagram. The address
// 0xFFFFFFFF stands for the configured broadcast address, which needs a socket opened with
// broadcast.
bool CNetDeviceSocket::Send(uint32_t address)
{
    if (m_hSocket < 0 || m_nSendLength <= 0)
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address == 0xFFFFFFFF ? m_endpoints.broadcastAddress : address);
    to.sin_port = htons(m_endpoints.port);
    return ::sendto(m_hSocket, m_abySend.data(), size_t(m_nSendLength), 0, reinterpret_cast<const sockaddr*>(&to),
                    sizeof to) > 0;
}

bool CNetDeviceSocket::Receive(uint32_t& from)
{
    // Cleared first, so a failed read leaves no earlier datagram looking current.
    m_nReceivedLength = 0;
    if (m_hSocket < 0)
        return false;
    sockaddr_in sender{};
    socklen_t senderSize = sizeof sender;
    // MSG_TRUNC makes the kernel report the datagram's real length, so an
    // oversized one is recognised rather than silently cut to the buffer.
    const ssize_t n = ::recvfrom(m_hSocket, m_abyReceive.data(), m_abyReceive.size(), MSG_DONTWAIT | MSG_TRUNC,
                                 reinterpret_cast<sockaddr*>(&sender), &senderSize);
    {
        // Re-armed even when the read failed, or no further message would come. It follows
        // recvfrom, so the datagram just taken is not announced twice; another one still queued
        // is.
        std::lock_guard guard(m_watchLock);
        m_armed = true;
    }
    m_watchWake.notify_all();
    // An oversized datagram has already left the queue and is simply dropped. An empty one counts
    // as received, with type 0.
    if (n < 0 || size_t(n) > m_abyReceive.size())
        return false;
    m_nReceivedLength = int32_t(n);
    m_byReceivedType = n > 0 ? m_abyReceive[0] : 0;
    from = ntohl(sender.sin_addr.s_addr);
    return true;
}

bool CNetDeviceSocket::ReceiveReply(CNetDevice& device)
{
    uint32_t from = 0;
    if (!Receive(from))
        return false;
    // Matching against the last request drops late answers to a request of another type.
    return DecodeReply(Received(), from, m_byLastRequest, device);
}

// Decodes into a local device and hands it over only at the end, so device is unchanged on
// failure.
bool CNetDeviceSocket::DecodeReply(std::span<const uint8_t> datagram, uint32_t from, uint8_t lastRequest,
                                   CNetDevice& device)
{
    // At least type and MAC, 7 bytes, must be there; after a query (0x20) only type 0x30 is
    // accepted.
    if (datagram.size() < kAnswerHeader || datagram.size() > kMaxDatagram ||
        datagram[0] != (lastRequest | NetDeviceRequest::kAnswerBit))
        return false;
    CNetDevice d;
    d.m_nIpAddress = from;
    d.m_byReplyType = datagram[0];
    std::copy_n(datagram.begin() + kMacOffset, kMacSize, d.m_abyMac.begin());
    ByteReader in(datagram);
    in.skip(kAnswerHeader);
    switch (d.m_byReplyType) {
    case NetDeviceRequest::Query | NetDeviceRequest::kAnswerBit: {
        // The first test makes the length byte readable for the second. A 12-byte name needs at
        // least 45 bytes; extra bytes at the end are tolerated.
        if (datagram.size() <= kInfoNameLengthOffset ||
            datagram.size() < kInfoAnswerFixed + datagram[kInfoNameLengthOffset])
            return false;
        // The address the unit reports replaces the sender's, which the other answers keep.
        d.m_nIpAddress = d.m_nNewIpAddress = in.u32be();
        d.m_nNetMask = in.u32be();
        d.m_nGateway = in.u32be();
        const std::span<const uint8_t> name = in.view(in.u8());
        // The text ends at the first zero byte, but the reader has moved past the full stated
        // length, so the fields behind it stay aligned.
        d.m_strName.assign(name.begin(), std::find(name.begin(), name.end(), uint8_t(0)));
        d.m_byEthernetState = in.u8();
        d.m_byEthernetMode = EthernetModeFromState(d.m_byEthernetState);
        in.skip(1);
        d.m_nPrimaryMaster = in.u32be();
        d.m_nBackupMaster = in.u32be();
        // Low byte first, unlike the addresses around it.
        d.m_wOptions = in.u16le();
        d.m_bBound = in.u8() != 0;
        break;
    }
    case NetDeviceRequest::Version | NetDeviceRequest::kAnswerBit: {
        const std::span<const uint8_t> text = in.rest();
        d.m_strText.assign(text.begin(), text.end());
        break;
    }
    case NetDeviceRequest::SetConfiguration | NetDeviceRequest::kAnswerBit:
    case NetDeviceRequest::Download | NetDeviceRequest::kAnswerBit:
        if (!in.has(1))
            return false;
        d.m_byStatus = in.u8();
        break;
    default:
        return false;
    }
    if (in.failed())
        return false;
    d.m_bValid = 1;
    device = std::move(d);
    return true;
}

// The bytes and the type in front of them must fit m_abySend. The largest configuration body is 79
// bytes: 77 for MAC, mask and all groups, then 2 for the CRC.
void CNetDeviceSocket::Build(uint8_t type, std::span<const uint8_t> bytes)
{
    m_byLastRequest = type;
    m_abySend[0] = type;
    std::copy(bytes.begin(), bytes.end(), m_abySend.begin() + 1);
    m_nSendLength = int32_t(1 + bytes.size());
}

bool CNetDeviceSocket::SendQuery(uint32_t address)
{
    Build(NetDeviceRequest::Query, {});
    return Send(address);
}

bool CNetDeviceSocket::SendVersionQuery(uint32_t address)
{
    Build(NetDeviceRequest::Version, {});
    return Send(address);
}

bool CNetDeviceSocket::SendConfiguration(uint32_t address, const CNetDevice& device)
{
    ByteWriter out;
    out.bytes(device.m_abyMac);
    out.u8(device.m_byFieldMask);
    // The mask announces which groups follow, so their order and sizes here must stay in step with
    // its bits.
    if (device.m_byFieldMask & NetDeviceField::Addresses) {
        out.u32be(device.m_nNewIpAddress);
        out.u32be(device.m_nNetMask);
        out.u32be(device.m_nGateway);
    }
    if (device.m_byFieldMask & NetDeviceField::EthernetMode)
        out.u8(device.m_byEthernetMode);
    if (device.m_byFieldMask & NetDeviceField::Name) {
        // The length byte and the copied bytes use the same cut value, so a longer name cannot
        // shift the groups after it.
        const size_t n = std::min(device.m_strName.size(), CNetDevice::kMaxName);
        out.u8(uint8_t(n));
        out.bytes(reinterpret_cast<const uint8_t*>(device.m_strName.data()), n);
    }
    if (device.m_byFieldMask & NetDeviceField::Masters) {
        out.u32be(device.m_nPrimaryMaster);
        out.u32be(device.m_nBackupMaster);
    }
    std::vector<uint8_t> body = out.take();
    // Low byte first, so that the CRC run over the MAC through the CRC
    // comes out zero, as the unit checks it.
    const uint16_t crc = Crc16(body);
    body.push_back(uint8_t(crc & 0xFF));
    body.push_back(uint8_t(crc >> 8));
    Build(NetDeviceRequest::SetConfiguration, body);
    // Address 0 means broadcast; the MAC at the start of the body says which unit is meant.
    return Send(address == 0 ? 0xFFFFFFFF : address);
}

bool CNetDeviceSocket::SendDownload(uint32_t address, uint8_t subCommand)
{
    const uint8_t body[1] = {subCommand};
    Build(NetDeviceRequest::Download, body);
    return Send(address);
}

bool CNetDeviceSocket::SendDownloadStart(uint32_t address) { return SendDownload(address, kDownloadStart); }
bool CNetDeviceSocket::SendDownloadEnd(uint32_t address) { return SendDownload(address, kDownloadEnd); }
bool CNetDeviceSocket::SendDownloadAbort(uint32_t address) { return SendDownload(address, kDownloadAbort); }

bool CNetDeviceSocket::SendDownloadBlock(uint16_t offset, uint32_t address, std::span<const uint8_t> data)
{
    // Returns before Build, so the previous datagram remains the one Send would repeat.
    if (data.empty() || data.size() > kMaxBlock)
        return false;
    std::array<uint8_t, 3 + kMaxBlock> body{};
    body[0] = kDownloadBlock;
    // High byte first: offset 300 goes out as 0x01, 0x2C.
    body[1] = uint8_t(offset >> 8);
    body[2] = uint8_t(offset & 0xFF);
    std::copy(data.begin(), data.end(), body.begin() + 3);
    // Only the used part is passed on; a last block of 22 bytes makes a 25-byte body, without the
    // zero padding.
    Build(NetDeviceRequest::Download, std::span<const uint8_t>(body.data(), 3 + data.size()));
    return Send(address);
}
