/*
 * Plays one or more units behind a single loopback UDP socket. A server thread passes each
 * datagram to Answer(), which lets every unit build its reply according to its FakeUnitBehaviour,
 * and then queues the request for the test to fetch with NextRequest(). The units and the request
 * list are shared with the test thread under m_lock.
 */
#include "FakePXB16Unit.h"

#include <algorithm>
#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/ByteIO.h"
#include "ui/Crc16.h"

namespace {

sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(kFakeUnitLoopback);
    a.sin_port = htons(port);
    return a;
}

// The address sits in bytes 1 to 6, after the request type; a shorter request yields zeros.
MacAddress MacOf(const std::vector<uint8_t>& request)
{
    MacAddress mac{};
    if (request.size() >= 7)
        std::copy_n(request.begin() + 1, 6, mac.begin());
    return mac;
}

// Applies a set-configuration request whose CRC checks to the unit's table.
void Apply(const std::vector<uint8_t>& request, CNetDevice& info)
{
    // Skips the type byte and the six address bytes. After the mask, only the fields whose bits
    // are set are present, so the reads must stay in this order: a mask with just the Name bit,
    // then 3 and "ABC", sets the name to ABC.
    ByteReader in(std::span<const uint8_t>(request).subspan(7));
    const uint8_t mask = in.u8();
    if (mask & NetDeviceField::Addresses) {
        // Current and new address change together, so the setting takes effect at once;
        // InfoAnswer() reports the new one.
        info.m_nIpAddress = info.m_nNewIpAddress = in.u32be();
        info.m_nNetMask = in.u32be();
        info.m_nGateway = in.u32be();
    }
    if (mask & NetDeviceField::EthernetMode)
        info.m_byEthernetState = info.m_byEthernetMode = in.u8();
    if (mask & NetDeviceField::Name) {
        const auto name = in.view(in.u8());
        info.m_strName.assign(name.begin(), name.end());
    }
    if (mask & NetDeviceField::Masters) {
        info.m_nPrimaryMaster = in.u32be();
        info.m_nBackupMaster = in.u32be();
    }
}

} // namespace

FakePXB16Unit::FakePXB16Unit(MacAddress mac, uint16_t wantedPort)
{
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(wantedPort);
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t size = sizeof a;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &size);
    // Read back from the socket, because a wanted port of 0 makes the system choose one.
    port = ntohs(a.sin_port);
    // The first unit, index 0, exists before the thread starts, so no request can meet an empty
    // table.
    AddUnit(mac);
    m_server = std::thread([this] { Serve(); });
}

FakePXB16Unit::~FakePXB16Unit()
{
    {
        std::lock_guard guard(m_lock);
        m_stop = true;
    }
    // The lock is released by now, as Serve() takes it to see m_stop; closing waits until the
    // thread no longer uses the socket.
    m_server.join();
    ::close(m_fd);
}

size_t FakePXB16Unit::AddUnit(MacAddress mac)
{
    std::lock_guard guard(m_lock);
    FakeUnitBehaviour unit;
    unit.info.m_abyMac = mac;
    unit.info.m_nIpAddress = unit.info.m_nNewIpAddress = kFakeUnitLoopback;
    unit.info.m_nNetMask = 0xFF000000;
    unit.info.m_strName = "Unit";
    m_units.push_back(unit);
    return m_units.size() - 1;
}

FakeUnitBehaviour FakePXB16Unit::Behaviour(size_t unit) const
{
    std::lock_guard guard(m_lock);
    return m_units.at(unit);
}

std::vector<uint8_t> FakePXB16Unit::NextRequest()
{
    std::unique_lock lock(m_lock);
    // Waits up to five seconds for a request not yet handed out; an empty vector means none came.
    // Requests stay in the list and only the index moves on, so HeardCount() still includes those
    // already fetched.
    if (!m_heard.wait_for(lock, std::chrono::seconds(5), [this] { return m_nextRequest < m_requests.size(); }))
        return {};
    return m_requests[m_nextRequest++];
}

size_t FakePXB16Unit::HeardCount() const
{
    std::lock_guard guard(m_lock);
    return m_requests.size();
}

uint16_t FakePXB16Unit::LastSenderPort() const
{
    std::lock_guard guard(m_lock);
    return m_lastSenderPort;
}

void FakePXB16Unit::SendTo(uint16_t toPort, const std::vector<uint8_t>& bytes)
{
    const sockaddr_in to = Loopback(toPort);
    ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

std::vector<uint8_t> FakePXB16Unit::InfoAnswer(const FakeUnitBehaviour& unit, const MacAddress& mac)
{
    const CNetDevice& d = unit.info;
    ByteWriter out;
    out.u8(0x30);
    out.bytes(mac);
    out.u32be(d.m_nNewIpAddress);
    out.u32be(d.m_nNetMask);
    out.u32be(d.m_nGateway);
    // The name travels as a length byte and its characters without a terminator: "Unit" is 4 and
    // then four bytes.
    out.u8(uint8_t(d.m_strName.size()));
    out.bytes(reinterpret_cast<const uint8_t*>(d.m_strName.data()), d.m_strName.size());
    out.u8(d.m_byEthernetState);
    out.u8(0);
    out.u32be(d.m_nPrimaryMaster);
    out.u32be(d.m_nBackupMaster);
    // The options go out low byte first, unlike the addresses and masters around them.
    out.u16le(d.m_wOptions);
    out.u8(d.m_bBound ? 1 : 0);
    return out.take();
}

void FakePXB16Unit::Serve()
{
    std::vector<uint8_t> buffer(2048);
    for (;;) {
        {
            std::lock_guard guard(m_lock);
            if (m_stop)
                return;
        }
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        const ssize_t n =
            ::recvfrom(m_fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
        // Empty datagrams are dropped here, so Answer() can rely on request[0].
        if (n <= 0)
            continue;
        const std::vector<uint8_t> request(buffer.begin(), buffer.begin() + n);
        // Answered before it is queued: once NextRequest() returns a request, its replies have
        // been sent and any configuration change is in the table.
        Answer(request, ntohl(from.sin_addr.s_addr), ntohs(from.sin_port));
        {
            std::lock_guard guard(m_lock);
            m_requests.push_back(request);
            m_lastSenderPort = ntohs(from.sin_port);
        }
        m_heard.notify_all();
    }
}

void FakePXB16Unit::Answer(const std::vector<uint8_t>& request, uint32_t, uint16_t fromPort)
{
    std::vector<std::vector<uint8_t>> answers;
    {
        std::lock_guard guard(m_lock);
        for (FakeUnitBehaviour& unit : m_units) {
            // answerMac changes only the address shown in replies; a configuration request is
            // still matched against the unit's own m_abyMac.
            const MacAddress mac = unit.answerMac.value_or(unit.info.m_abyMac);
            auto header = [&](uint8_t type) {
                std::vector<uint8_t> a{type};
                a.insert(a.end(), mac.begin(), mac.end());
                return a;
            };
            std::vector<uint8_t> answer;
            switch (request[0]) {
            case 0x20:
                answer = InfoAnswer(unit, mac);
                break;
            case 0x21: {
                // Ten bytes are the least that hold type, address, mask and a two-byte CRC (1 + 6
                // + 1 + 2). Only the addressed unit replies.
                if (request.size() < 10 || MacOf(request) != unit.info.m_abyMac)
                    continue;
                // The range after the type byte includes the CRC itself, so an intact request
                // leaves a remainder of 0.
                const bool crcOk = Crc16(std::span<const uint8_t>(request).subspan(1)) == 0;
                const uint8_t status = crcOk ? unit.configStatus : uint8_t(NetConfigStatus::BadCrc);
                // The scripted status decides whether the table changes, so a refusing unit keeps
                // its old settings.
                if (IsConfigurationTaken(status))
                    Apply(request, unit.info);
                answer = header(0x31);
                answer.push_back(status);
                break;
            }
            case 0x23:
                answer = header(0x33);
                answer.insert(answer.end(), unit.version.begin(), unit.version.end());
                break;
            case 0x24:
                // The second byte picks one of four scripted statuses, 0 to 3; anything else gets
                // no reply.
                if (request.size() < 2 || request[1] > 3)
                    continue;
                answer = header(0x34);
                answer.push_back(unit.downloadStatus[request[1]]);
                break;
            default:
                continue;
            }
            // Tested after the switch, so a silent unit still applies a configuration it accepts.
            if (unit.silent)
                continue;
            // Replaces a reply already built, so requests skipped above stay unanswered even with
            // rawAnswer set.
            if (unit.rawAnswer)
                answer = *unit.rawAnswer;
            // A count of 0 sends nothing and 2 sends the same reply twice.
            for (int i = 0; i < unit.answerCount; ++i)
                answers.push_back(answer);
        }
    }
    // Sent after the lock is released, so the test thread is not held up by the socket calls.
    for (const auto& answer : answers)
        SendTo(fromPort, answer);
}
