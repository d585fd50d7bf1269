// The status receiver over real UDP on 127.0.0.1 against the fake card:
// what it queues, what it drops, and that it ends at once when stopped,
// even while the card floods it.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "FakeLUMOCard.h"
#include "RecordingMessageTarget.h"
#include "diagnostics/LUMOProtocol.h"
#include "diagnostics/LUMOStatusReceiver.h"
#include "platform/WindowMessages.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

Bytes Reply(int channel, int page)
{
    Bytes bytes(LUMOPageLength(page), 0);
    bytes[0] = 3;
    bytes[1] = uint8_t(channel);
    bytes[2] = uint8_t(page);
    return bytes;
}

size_t Posts(const RecordingMessageTarget& target)
{
    size_t n = 0;
    for (const auto& m : target.Messages())
        n += m.msg == Msg::LUMOReplyWaiting;
    return n;
}

// Collects replies until count have come or the time is over.
std::vector<LUMOQueuedReply> Collect(CLUMOStatusReceiver& receiver, size_t count)
{
    std::vector<LUMOQueuedReply> all;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (all.size() < count && std::chrono::steady_clock::now() < end) {
        for (auto& reply : receiver.TakeReplies())
            all.push_back(std::move(reply));
        std::this_thread::sleep_for(2ms);
    }
    return all;
}

// Sends a datagram to the receiver from another loopback address.
void SendFrom(const char* address, uint16_t toPort, const Bytes& bytes)
{
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, address, &local.sin_addr);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(kFakeCardLoopback);
    to.sin_port = htons(toPort);
    ::sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(s);
}

} // namespace

TEST(LUMOReceiverNet, QueuesOnlyWholeRepliesOfTheCardForTheChannel)
{
    FakeLUMOCard card;
    RecordingMessageTarget window;
    CLUMOStatusReceiver receiver(window);
    ASSERT_TRUE(receiver.Open());
    receiver.Expect(kFakeCardLoopback, 2);
    ASSERT_TRUE(receiver.SendTo(kFakeCardLoopback, card.port, BuildLUMOPoll(2, 4, 0)));
    ASSERT_TRUE(card.WaitForPolls(1));

    // Dropped: another sender, page 6, channel 0xFF, another channel, short,
    // wrong type, empty. Then two good ones, the last a page 5 of any channel.
    SendFrom("127.0.0.2", receiver.LocalPort(), Reply(2, 0));
    Bytes shortReply = Reply(2, 2);
    shortReply.pop_back();
    Bytes wrongType = Reply(2, 0);
    wrongType[0] = 2;
    Bytes page6 = Reply(2, 2);
    page6[2] = 6;
    for (const Bytes& bytes : {page6, Reply(0xFF, 0), Reply(3, 0), shortReply, wrongType, Bytes{}, Reply(2, 4), Reply(0x7F, 5)})
        card.SendToPoller(bytes);

    const std::vector<LUMOQueuedReply> replies = Collect(receiver, 2);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].bytes, Reply(2, 4));
    EXPECT_EQ(replies[0].from, kFakeCardLoopback);
    EXPECT_EQ(replies[1].bytes, Reply(0x7F, 5));
    EXPECT_GE(Posts(window), 1u);
    receiver.Stop();
    EXPECT_FALSE(receiver.IsReceiverRunning());
}

TEST(LUMOReceiverNet, OnePostUntilTheWindowTakesTheQueueWhichStaysBounded)
{
    FakeLUMOCard card;
    RecordingMessageTarget window;
    CLUMOStatusReceiver receiver(window);
    ASSERT_TRUE(receiver.Open());
    receiver.Expect(kFakeCardLoopback, 1);
    receiver.SendTo(kFakeCardLoopback, card.port, BuildLUMOPoll(1, 1, 0));
    ASSERT_TRUE(card.WaitForPolls(1));
    card.SetPageReply(0, Reply(1, 0));
    card.SetFlood(true);
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (card.FloodCount() < 3 * CLUMOStatusReceiver::kQueueLimit && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(Posts(window), 1u);
    const auto queued = receiver.TakeReplies();
    EXPECT_GT(queued.size(), 0u);
    EXPECT_LE(queued.size(), CLUMOStatusReceiver::kQueueLimit);

    // Stopped while the card still floods: the receiver is joined and gone.
    receiver.Stop();
    EXPECT_FALSE(receiver.IsReceiverRunning());
    EXPECT_FALSE(receiver.IsOpen());
    card.SetFlood(false);
}

TEST(LUMOReceiverNet, DropsADatagramLongerThanItsBuffer)
{
    FakeLUMOCard card;
    RecordingMessageTarget window;
    CLUMOStatusReceiver receiver(window);
    // Every datagram of the card passes the filter: only the length decides.
    receiver.SetFilter([](uint32_t sender, std::span<const uint8_t>) { return sender == kFakeCardLoopback; });
    ASSERT_TRUE(receiver.Open());
    ASSERT_TRUE(receiver.SendTo(kFakeCardLoopback, card.port, BuildLUMOPoll(2, 4, 0)));
    ASSERT_TRUE(card.WaitForPolls(1));

    Bytes overlong(kLUMOMaxDatagram + 89, 0x41);
    overlong[0] = 3;
    const Bytes exact(kLUMOMaxDatagram, 0x42);
    for (const Bytes& bytes : {overlong, exact, Reply(2, 4)})
        card.SendToPoller(bytes);
    const std::vector<LUMOQueuedReply> replies = Collect(receiver, 2);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].bytes, exact) << "a datagram of the buffer's size is whole";
    EXPECT_EQ(replies[1].bytes, Reply(2, 4));
    receiver.Stop();
}
