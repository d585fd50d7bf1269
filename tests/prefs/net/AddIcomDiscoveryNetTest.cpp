#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "RecordingMessageTarget.h"
#include "prefs/IcomSearchSocket.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001;

// A UDP socket on 127.0.0.1 standing in for an intercom controller.
class FakeController {
public:
    FakeController()
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(kLoopback);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t size = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &size);
        port = ntohs(a.sin_port);
    }
    ~FakeController() { ::close(m_fd); }

    std::vector<uint8_t> Receive()
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            return {};
        std::vector<uint8_t> buffer(4096);
        const ssize_t n = ::recv(m_fd, buffer.data(), buffer.size(), 0);
        buffer.resize(n > 0 ? size_t(n) : 0);
        return buffer;
    }
    void SendTo(uint16_t toPort, const std::vector<uint8_t>& bytes)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(kLoopback);
        to.sin_port = htons(toPort);
        ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }

    uint16_t port = 0;

private:
    int m_fd = -1;
};

// A free port on 127.0.0.1 for the search's reply socket.
uint16_t FreePort()
{
    FakeController probe;
    return probe.port;
}

std::vector<uint8_t> Answer(const std::string& name, bool active)
{
    std::vector<uint8_t> p = {0x00, 0x01, 0xDE, 0x00, 0x00, 2, uint8_t(active), 0, 4, 0, 2, 127, 0, 0, 2};
    p.push_back(uint8_t(name.size()));
    p.insert(p.end(), name.begin(), name.end());
    p.push_back(0);
    return CIcomSearchSocket::FramePayload(p);
}

bool WaitForMessages(const RecordingMessageTarget& target, size_t count)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (target.Messages().size() < count && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return target.Messages().size() >= count;
}

} // namespace

TEST(AddIcomDiscoveryNet, QueryAndAnswersOverLoopback)
{
    FakeController controller;
    RecordingMessageTarget window;
    CIcomSearchSocket search;
    IcomSearchEndpoints endpoints;
    endpoints.listenAddress = kLoopback;
    endpoints.replyPort = FreePort();
    endpoints.queryAddress = kLoopback;
    endpoints.queryPort = controller.port;
    search.SetEndpoints(endpoints);
    ASSERT_TRUE(search.Open(&window));
    EXPECT_FALSE(search.Open(&window)); // already open

    // Two queries carry counters 1 and 2.
    search.Broadcast();
    EXPECT_EQ(controller.Receive(), (std::vector<uint8_t>{0xD5, 0xFF, 0xFF, 0xDE, 0x00, 0x01, 0x23, 0xDD}));
    search.Broadcast();
    EXPECT_EQ(controller.Receive(), (std::vector<uint8_t>{0xD5, 0xFF, 0xFF, 0xDE, 0x00, 0x02, 0x22, 0xDD}));

    controller.SendTo(endpoints.replyPort, Answer("st1", true));
    controller.SendTo(endpoints.replyPort, {0x01, 0x02, 0x03}); // noise
    ASSERT_TRUE(WaitForMessages(window, 2));
    for (const auto& m : window.Messages()) {
        EXPECT_EQ(m.msg, CIcomSearchSocket::kReplyWaitingMessage);
        EXPECT_EQ(m.wParam, 0u);
    }
    CIcomSearchResult result;
    ASSERT_TRUE(search.ReceiveReply(result));
    EXPECT_EQ(result.m_strName, "ST1");
    EXPECT_EQ(DottedAddress(result.m_nAddress), "127.0.0.1");
    EXPECT_EQ(DottedAddress(result.m_nPartnerAddress), "127.0.0.2");
    EXPECT_FALSE(search.ReceiveReply(result)); // the noise
    EXPECT_FALSE(search.ReceiveReply(result)); // nothing left
    EXPECT_EQ(search.Close(), 0);
    EXPECT_EQ(search.Close(), -1);

    // The port is free again for the next dialog.
    EXPECT_TRUE(search.Open(nullptr));
}
