// The network link and its framing over real UDP sockets on 127.0.0.1.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "comm/MsgFrame.h"
#include "comm/UdpComm.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

uint32_t Loopback()
{
    return htonl(INADDR_LOOPBACK);
}

// The intercom's side: a socket on 127.0.0.1 that the link sends to.
class UdpPeer {
public:
    UdpPeer()
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = Loopback();
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        int big = 1 << 20;
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    }
    ~UdpPeer() { ::close(m_fd); }
    uint16_t port() const { return m_port; }

    void SendTo(uint16_t port, const Bytes& bytes)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = Loopback();
        to.sin_port = htons(port);
        ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    // One datagram, or nothing within the wait.
    std::optional<Bytes> Receive(std::chrono::milliseconds wait = 5s)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, int(wait.count())) <= 0)
            return std::nullopt;
        Bytes buf(9000);
        const ssize_t n = ::recv(m_fd, buf.data(), buf.size(), 0);
        if (n < 0)
            return std::nullopt;
        buf.resize(size_t(n));
        return buf;
    }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

struct OpenLink {
    explicit OpenLink(UdpPeer& peer, uint32_t address = Loopback())
        : link(std::make_unique<CCommUDP>(nullptr, peer.port()))
    {
        std::string error;
        ok = link->Open(error, address);
        EXPECT_TRUE(ok) << error;
        link->SetReadTimeout(2s);
    }
    std::unique_ptr<CCommUDP> link;
    bool ok = false;
};

int ReadOne(CCommUDP& link, Bytes& out, size_t capacity = 9000)
{
    out.assign(capacity, 0);
    size_t n = capacity;
    const int r = link.Read(out.data(), n);
    out.resize(r == LINK_OK ? n : 0);
    return r;
}

} // namespace

TEST(UdpLink, DatagramsBothWaysOldestFirst)
{
    UdpPeer peer;
    OpenLink o(peer);
    ASSERT_TRUE(o.ok);
    const Bytes hello = {0xD5, 0xFF, 0xFF, 0xDA, 0xDA, 0x00, 0x00, 0x28, 0xDD};
    ASSERT_EQ(o.link->Write(hello.data(), hello.size()), LINK_OK);
    EXPECT_EQ(peer.Receive(), hello);

    peer.SendTo(o.link->LocalPort(), {1, 2, 3});
    peer.SendTo(o.link->LocalPort(), {4, 5});
    Bytes got;
    ASSERT_EQ(ReadOne(*o.link, got), LINK_OK);
    EXPECT_EQ(got, (Bytes{1, 2, 3}));
    ASSERT_EQ(ReadOne(*o.link, got), LINK_OK);
    EXPECT_EQ(got, (Bytes{4, 5}));

    o.link->SetReadTimeout(30ms);
    EXPECT_EQ(ReadOne(*o.link, got), LINK_TIMEOUT);
}

TEST(UdpLink, DatagramsThatDoNotFit)
{
    UdpPeer peer;
    OpenLink o(peer);
    ASSERT_TRUE(o.ok);
    // Larger than the receive buffer: never queued.
    peer.SendTo(o.link->LocalPort(), Bytes(kMaxDatagram + 1, 0x41));
    peer.SendTo(o.link->LocalPort(), Bytes(kMaxDatagram, 0x42));
    // Larger than the reader's room: dropped with a buffer error.
    peer.SendTo(o.link->LocalPort(), Bytes(100, 0x43));
    peer.SendTo(o.link->LocalPort(), {0x44});

    Bytes got;
    ASSERT_EQ(ReadOne(*o.link, got), LINK_OK);
    EXPECT_EQ(got, Bytes(kMaxDatagram, 0x42));
    EXPECT_EQ(ReadOne(*o.link, got, 50), LINK_BUFFER);
    ASSERT_EQ(ReadOne(*o.link, got), LINK_OK);
    EXPECT_EQ(got, (Bytes{0x44}));
}

TEST(UdpLink, OnlyTheIntercomsAddressIsHeard)
{
    UdpPeer peer;
    // The link talks to 127.0.0.2 (nothing is sent there); the datagram from
    // 127.0.0.1 is not the intercom's.
    OpenLink o(peer, htonl(0x7F000002));
    ASSERT_TRUE(o.ok);
    o.link->SetReadTimeout(100ms);
    peer.SendTo(o.link->LocalPort(), {0x01});
    Bytes got;
    EXPECT_EQ(ReadOne(*o.link, got), LINK_TIMEOUT);

    // After the switch to the partner (here 127.0.0.1) its datagrams count.
    uint32_t other = Loopback();
    ASSERT_TRUE(o.link->SwapDestination(other));
    EXPECT_EQ(other, htonl(0x7F000002)) << "the caller keeps the old address";
    EXPECT_EQ(o.link->Destination(), Loopback());
    o.link->SetReadTimeout(2s);
    peer.SendTo(o.link->LocalPort(), {0x02});
    ASSERT_EQ(ReadOne(*o.link, got), LINK_OK);
    EXPECT_EQ(got, (Bytes{0x02}));
}

TEST(UdpLink, QueueIsBounded)
{
    UdpPeer peer;
    OpenLink o(peer);
    ASSERT_TRUE(o.ok);
    constexpr int kSent = 150;
    for (int i = 0; i < kSent; ++i) {
        peer.SendTo(o.link->LocalPort(), {uint8_t(i)});
        if (i % 50 == 49)
            std::this_thread::sleep_for(20ms); // let the socket drain: only the queue may drop
    }
    // Wait for the last one to be queued.
    std::this_thread::sleep_for(200ms);
    o.link->SetReadTimeout(50ms);
    Bytes got;
    std::vector<int> seen;
    while (ReadOne(*o.link, got) == LINK_OK)
        seen.push_back(got[0]);
    ASSERT_FALSE(seen.empty());
    EXPECT_LE(seen.size(), kMaxQueuedDatagrams);
    EXPECT_EQ(seen.back(), kSent - 1) << "the newest are kept";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST(UdpLink, CloseEndsTheReceiveThread)
{
    UdpPeer peer;
    OpenLink o(peer);
    ASSERT_TRUE(o.ok);
    const uint16_t port = o.link->LocalPort();
    EXPECT_NE(port, 0);
    o.link->Close(); // returns only once the receive thread has ended
    EXPECT_FALSE(o.link->IsOpen());
    EXPECT_EQ(o.link->LocalPort(), 0);
    uint32_t a = Loopback();
    EXPECT_FALSE(o.link->SwapDestination(a));
    EXPECT_EQ(o.link->Write(reinterpret_cast<const uint8_t*>("x"), 1), LINK_STATE);

    // Opening again works, on a fresh socket.
    std::string error;
    ASSERT_TRUE(o.link->Open(error, Loopback()));
    ASSERT_EQ(o.link->Write(reinterpret_cast<const uint8_t*>("y"), 1), LINK_OK);
    EXPECT_EQ(peer.Receive(), (Bytes{'y'}));
}

TEST(UdpLink, CancelledWaitsEndAReadAtOnceUntilResumed)
{
    UdpPeer peer;
    OpenLink o(peer);
    ASSERT_TRUE(o.ok);
    // A read that would wait an hour: only the cancel can end it.
    o.link->SetReadTimeout(std::chrono::hours(1));
    Bytes got;
    int result = LINK_OK;
    std::thread reader([&] { result = ReadOne(*o.link, got); });
    o.link->CancelWaits();
    reader.join();
    EXPECT_EQ(result, LINK_TIMEOUT);
    EXPECT_EQ(ReadOne(*o.link, got), LINK_TIMEOUT) << "still cancelled";

    o.link->ResumeWaits();
    peer.SendTo(o.link->LocalPort(), {7});
    ASSERT_EQ(ReadOne(*o.link, got), LINK_OK);
    EXPECT_EQ(got, (Bytes{7}));
}

TEST(UdpLink, FramesCarryTheLinkId)
{
    UdpPeer peer;
    OpenLink o(peer);
    ASSERT_TRUE(o.ok);
    CCommUDP* raw = o.link.get();
    CMEROUDPFrame frame(std::move(o.link));
    EXPECT_EQ(frame.GetLinkId(), 0xFFFF);

    CMessage m;
    m.code = 218;
    ASSERT_EQ(frame.Write(m), LINK_OK);
    EXPECT_EQ(peer.Receive(), (Bytes{0xD5, 0xFF, 0xFF, 0xDA, 0xDA, 0x00, 0x00, 0x28, 0xDD}));

    // The intercom answers with a new link id in the header; the frame reads
    // it but keeps sending its own until the driver changes it.
    peer.SendTo(raw->LocalPort(), {0xD5, 0x00, 0x07, 0xDA, 0xDA, 0x00, 0x00, 0x1F, 0xDD});
    CMessage got;
    ASSERT_EQ(frame.Read(got), LINK_OK);
    EXPECT_EQ(got.linkId, 7u);
    EXPECT_EQ(got.code, 218);
    EXPECT_EQ(frame.GetLinkId(), 0xFFFF);
    frame.SetLinkId(7);
    m.code = 9;
    m.number = 3;
    ASSERT_EQ(frame.Write(m), LINK_OK);
    const auto sent = peer.Receive();
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ((*sent)[1], 0x00);
    EXPECT_EQ((*sent)[2], 0x07);
}
