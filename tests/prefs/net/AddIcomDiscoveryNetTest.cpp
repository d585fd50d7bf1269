/*
 * Runs the search socket against a fake controller over loopback, through open, query, answer and
 * close. An arriving datagram only posts a message to the target; its content is judged later,
 * when ReceiveReply takes the datagrams one at a time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "FakeSearchController.h"
#include "RecordingMessageTarget.h"
#include "prefs/IcomSearchSocket.h"

namespace {

// Replies arrive while the test runs on, so this polls every 5 ms and gives up after ten seconds.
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
    FakeSearchController controller;
    RecordingMessageTarget window;
    CIcomSearchSocket search;
    const IcomSearchEndpoints endpoints = LoopbackSearchEndpoints(FreeLoopbackPort(), controller.port);
    search.SetEndpoints(endpoints);
    ASSERT_TRUE(search.Open(&window));
    EXPECT_FALSE(search.Open(&window)); // already open

    // Two queries carry counters 1 and 2.
    search.Broadcast();
    // The seventh byte makes bytes two to seven add up to a multiple of 256: FF+FF+DE+00+01 is
    // 2DD, and 23 brings it to 300.
    EXPECT_EQ(controller.Receive(), (std::vector<uint8_t>{0xD5, 0xFF, 0xFF, 0xDE, 0x00, 0x01, 0x23, 0xDD}));
    search.Broadcast();
    EXPECT_EQ(controller.Receive(), (std::vector<uint8_t>{0xD5, 0xFF, 0xFF, 0xDE, 0x00, 0x02, 0x22, 0xDD}));

    controller.Answer(endpoints.replyPort, MakeSearchAnswer("st1", 2, true, 0x7F000002));
    controller.SendTo(endpoints.replyPort, {0x01, 0x02, 0x03}); // noise
    ASSERT_TRUE(WaitForMessages(window, 2));
    for (const auto& m : window.Messages()) {
        EXPECT_EQ(m.msg, CIcomSearchSocket::kReplyWaitingMessage);
        EXPECT_EQ(m.wParam, 0u);
    }
    CIcomSearchResult result;
    ASSERT_TRUE(search.ReceiveReply(result));
    // The name comes back in upper case, and 0x7F000002 reads high byte first as 127.0.0.2.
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
