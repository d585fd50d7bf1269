// The comm worker end to end: the real serial link over a pseudo-terminal and
// the real network link over UDP on 127.0.0.1, against the intercom emulator.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "../TestDevice.h"
#include "FakeUsbDriver.h"
#include "RecordingMessageTarget.h"
#include "comm/SerialComm.h"
#include "comm/UdpComm.h"
#include "comm/UsbComm.h"
#include "emulator/IntercomEmulator.h"
#include "platform/WindowMessages.h"

namespace {

using namespace std::chrono_literals;

// Short waits so that time-outs and periods cost little; the intercom answers
// in well under a millisecond.
constexpr uint32_t kWorkerByteTimeoutMs = 150;

// The ten-second default keeps idle polls from mixing with the requests a short test sends; a test
// that wants polls passes a short period, such as 40 ms.
CommTimings Timings(std::chrono::milliseconds period = 10s)
{
    CommTimings t;
    t.period = period;
    t.afterFinishStatus = 1ms;
    return t;
}

// Gives back an opened port that the caller owns. The checks are EXPECT because a fatal check can
// return from void functions only; after a failed step the link is handed back all the same.
std::unique_ptr<CCommSerial> SerialTo(const IntercomEmulator& emu, MessageTarget* owner)
{
    auto link = std::make_unique<CCommSerial>(owner);
    EXPECT_EQ(link->Open(emu.SlavePath()), LINK_OK);
    EXPECT_EQ(link->SetTimeouts(0xFFFFFFFF, 0, kWorkerByteTimeoutMs, 2, kWorkerByteTimeoutMs), LINK_OK);
    EXPECT_EQ(link->SetBaudRate(38400), LINK_OK);
    return link;
}

// Searches the window's record from its start for lamp and result together. False means the pair
// has not been posted up to now, so a check for absence belongs after a wait for some later event.
bool HasLamp(const RecordingMessageTarget& window, uintptr_t lamp, intptr_t result)
{
    for (const auto& m : window.Messages())
        if (m.msg == Msg::LinkLamps && m.wParam == lamp && m.lParam == result)
            return true;
    return false;
}

// The window thread's part of a transfer, as the progress dialog plays it.
bool RunTransferWindow(TestDevice& link, RecordingMessageTarget& window)
{
    // Starting at zero replays the window's record from its first message: nothing posted before
    // the call is missed, but messages the test has already handled are handled again.
    size_t seen = 0;
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
        const auto posted = window.Messages();
        if (seen == posted.size()) {
            std::this_thread::sleep_for(1ms);
            continue;
        }
        const auto m = posted[seen++];
        switch (m.msg) {
        case Msg::ReplyWaiting: link.ProcessReceived(0, kAllPairs); break;
        case Msg::BulkNeedMessages:
            link.PullSessionMessages(2);
            link.ContinueSession();
            break;
        case Msg::BulkAllSent: link.AcknowledgeSession(); break;
        case Msg::BulkFailed: return false;
        case Msg::BulkDone: return true;
        default: break;
        }
    }
    return false;
}

// The test body plays the window thread: it waits for posted messages and then calls
// ProcessReceived itself. If the ASSERT in SetUp fails, the body is not run.
class WorkerOverPty : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(emu.StartPty(&error)) << error;
    }
    // Opens the link as the link driver does, connecting at once.
    void Open(std::chrono::milliseconds period = 10s)
    {
        link.SetTimings(Timings(period));
        link.Open(SerialTo(emu, &window), &window, true);
    }
    // Connects and takes the hello: the link is online.
    void Connect(std::chrono::milliseconds period = 10s)
    {
        Open(period);
        ASSERT_TRUE(WaitUntil([&] { return CountPosted(window, Msg::ReplyWaiting) >= 1; }));
        // Taking the hello here puts it at taken[0] and uses up the first ReplyWaiting, so a test
        // that adds one request waits for a count of 2 and looks at taken[1].
        link.ProcessReceived(0, kAllPairs);
        ASSERT_EQ(link.GetState(), kStateOnline);
    }

    // Members are destroyed in reverse order, so the link goes first, while the window it posts to
    // and the emulator at the other end still exist. Keep the link last.
    IntercomEmulator emu;
    RecordingMessageTarget window;
    TestDevice link;
};

TEST_F(WorkerOverPty, ConnectsThenPollsWhileIdle)
{
    Connect(40ms);
    ASSERT_EQ(link.taken.size(), 1u);
    EXPECT_EQ(link.taken[0].request.data[0], 0x9E);
    EXPECT_EQ(link.taken[0].reply.code, 1) << "the short hello answers the connect byte";
    EXPECT_EQ(link.taken[0].reply.number, 0);
    EXPECT_GT(link.taken[0].reply.length, 0u);

    // Four raw bytes are the connect byte and at least three polls; the loop below holds them to
    // 0x9E, so a poll is the same byte as the connect.
    ASSERT_TRUE(emu.WaitUntil([&] { return emu.Stats().rawBytes >= 4; }, 10s));
    for (const auto& r : emu.Received())
        EXPECT_TRUE(!r.framed && r.rawByte == 0x9E) << "nothing but the connect byte and polls";
    ASSERT_TRUE(WaitUntil([&] { return link.ReceivedCount() >= 3; }));
    EXPECT_TRUE(HasLamp(window, kLampWriteOk, LINK_OK));
    EXPECT_TRUE(HasLamp(window, kLampReadOk, LINK_OK));
}

TEST_F(WorkerOverPty, DroppedReplyIsResentWithoutATimeoutLamp)
{
    Connect();
    // The fault is spent on one reply to code 9: the first request goes unanswered, its resend is
    // answered. That makes two frames at the emulator but one reply here.
    emu.AddFault(EmuFault(EmuFaultKind::Drop, 9));
    link.AddDataRequest(Framed(9, {0, 1, 0, 24}));
    ASSERT_TRUE(WaitUntil([&] { return CountPosted(window, Msg::ReplyWaiting) >= 2; }));
    link.ProcessReceived(0, kAllPairs);
    ASSERT_EQ(link.taken.size(), 2u);
    EXPECT_EQ(link.taken[1].reply.code, 9);
    EXPECT_EQ(link.taken[1].reply.number, link.taken[1].request.number);

    const auto frames = emu.ReceivedFrames(9);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].number, frames[1].number) << "the resend keeps its number";
    EXPECT_EQ(link.GetWorker()->GetStatistics().timeouts, 1u);
    EXPECT_FALSE(HasLamp(window, kLampReadFailed, LINK_TIMEOUT)) << "a read time-out lights nothing";
    EXPECT_EQ(link.GetState(), kStateOnline);
}

TEST_F(WorkerOverPty, BrokenRepliesAreCountedAndTheLinkConnectsAgain)
{
    Connect();
    // Both faults are armed at once but wait for their own codes: 9 is sent first and meets the
    // bad checksum, while the one for 11 is left until after the reconnect.
    emu.AddFault(EmuFault(EmuFaultKind::BadChecksum, 9));
    emu.AddFault(EmuFault(EmuFaultKind::GarbageBefore, 11));
    link.AddDataRequest(Framed(9, {0, 1, 0, 24}));
    // A bad checksum is no time-out: the base gives up and connects again. The
    // line itself worked, so its lamp shows a good read.
    ASSERT_TRUE(WaitUntil([&] { return link.GetWorker()->GetStatistics().checksumErrors == 1; }));
    EXPECT_FALSE(HasLamp(window, kLampReadFailed, FRAME_CHECKSUM));
    ASSERT_TRUE(WaitUntil([&] { return link.GetState() == kStateAwaitConnect || link.GetState() == kStateConnect; }));

    // Reconnect, then noise in front of a reply is skipped.
    ASSERT_TRUE(WaitUntil([&] {
        // The condition processes replies while it waits, because the new hello must be taken on
        // this thread before the link is online again.
        link.ProcessReceived(0, kAllPairs);
        return link.GetState() == kStateOnline;
    }, 30s));
    // The number of entries the reconnect adds is not fixed, so growth is measured from here.
    const size_t before = link.taken.size();
    link.AddDataRequest(Framed(11, {0, 1}));
    ASSERT_TRUE(WaitUntil([&] {
        link.ProcessReceived(0, kAllPairs);
        return link.taken.size() > before && link.taken.back().reply.code == 11;
    }));
}

TEST_F(WorkerOverPty, TransferCommitsTheWrites)
{
    Connect();
    class Writes : public CSendAll {
    public:
        void Reset() override { m_next = 0; }
        bool GetNextMessage(CMessage& m) override
        {
            // Five messages carry 0 to 4 in their first data byte, then false ends the supply.
            // Checking data[0] against i below thus proves order as well as count.
            if (m_next == 5)
                return false;
            m = Framed(10, {uint8_t(m_next), 'A', 'B', 'C', 'D'});
            ++m_next;
            return true;
        }

    private:
        int m_next = 0;
    };
    emu.SetCommitOutcome(2, 0); // busy twice, then done
    ASSERT_TRUE(link.BeginSession(std::make_unique<Writes>()));
    ASSERT_TRUE(RunTransferWindow(link, window));
    EXPECT_EQ(link.GetState(), kStateOnline);
    EXPECT_FALSE(emu.HasExclusiveControl());
    const auto applied = emu.AppliedWrites();
    ASSERT_EQ(applied.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(applied[i].code, 10);
        EXPECT_EQ(applied[i].data[0], i);
    }
    // The base takes any answer to 56 as the end; repeating it while the
    // intercom is busy is the link driver's.
    const auto finish = emu.ReceivedFrames(56);
    ASSERT_GE(finish.size(), 1u);
}

TEST_F(WorkerOverPty, EndSessionReleasesControl)
{
    Connect();
    // Never returns false, so the session cannot end by running out of messages; the cancel has to
    // end it.
    class Endless : public CSendAll {
    public:
        void Reset() override {}
        bool GetNextMessage(CMessage& m) override
        {
            m = Framed(10, {0, 'X'});
            return true;
        }
    };
    ASSERT_TRUE(link.BeginSession(std::make_unique<Endless>()));
    // Take control and open the transfer, then cancel while messages flow.
    size_t seen = 0;
    bool cancelled = false;
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!cancelled && std::chrono::steady_clock::now() < end) {
        const auto posted = window.Messages();
        for (; seen < posted.size(); ++seen) {
            if (posted[seen].msg == Msg::ReplyWaiting)
                link.ProcessReceived(0, kAllPairs);
            if (posted[seen].msg == Msg::BulkNeedMessages) {
                link.PullSessionMessages(2);
                link.ContinueSession();
            }
            // BulkMessageTaken shows that writes are really flowing. The flag is tested again
            // because the inner loop goes on through the rest of the batch after the cancel, and
            // EndSession is to be called once.
            if (posted[seen].msg == Msg::BulkMessageTaken && !cancelled) {
                link.EndSession();
                cancelled = true;
            }
        }
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(cancelled);
    // Plays the record from its start again and goes on to the session's end. A true result means
    // that a cancelled session closes with BulkDone, not BulkFailed.
    ASSERT_TRUE(RunTransferWindow(link, window));
    EXPECT_EQ(link.GetState(), kStateOnline);
    EXPECT_FALSE(emu.HasExclusiveControl());
    EXPECT_TRUE(emu.AppliedWrites().empty()) << "nothing committed";
}

TEST_F(WorkerOverPty, SuspendedLinkOnlyPolls)
{
    Connect(30ms);
    link.Suspend();
    // Cleared after Suspend, so that the frames checked below were sent while suspended. The
    // request added next must stay queued and not be dropped: it reaches the emulator after
    // Resume.
    emu.ClearReceived();
    link.AddDataRequest(Framed(9, {0, 1, 0, 24}));
    ASSERT_TRUE(emu.WaitUntil([&] { return emu.Stats().rawBytes >= 4; }, 10s));
    EXPECT_TRUE(emu.ReceivedFrames(9).empty());
    link.Resume();
    EXPECT_TRUE(emu.WaitForFrames(9, 1, 10s));
}

TEST_F(WorkerOverPty, CloseJoinsTheWorkerAndDisconnects)
{
    Connect();
    link.AddDataRequest(Framed(9, {0, 1, 0, 24}));
    ASSERT_TRUE(emu.WaitForFrames(9, 1, 10s));
    link.Close();
    // GetWorker is null after Close, so statistics have to be read before it.
    EXPECT_EQ(link.GetWorker(), nullptr);
    EXPECT_FALSE(link.IsOpen());
    ASSERT_TRUE(emu.WaitUntil([&] { return emu.Stats().disconnects == 1; }, 10s));
    const auto received = emu.Received();
    ASSERT_FALSE(received.empty());
    EXPECT_FALSE(received.back().framed);
    EXPECT_EQ(received.back().rawByte, 0x1A);
}

TEST_F(WorkerOverPty, CloseDoesNotWaitOutAReadTimeout)
{
    // Byte time-outs of an hour: the worker waits for a reply that never
    // comes, and only waking it lets the close return.
    auto serial = SerialTo(emu, &window);
    // Replaces the 150 ms that SerialTo set. The fixture's Open would build a port with the short
    // values, so the link is opened by hand here.
    ASSERT_EQ(serial->SetTimeouts(0xFFFFFFFF, 0, 3600000, 2, 3600000), LINK_OK);
    link.SetTimings(Timings());
    link.Open(std::move(serial), &window, true);
    ASSERT_TRUE(WaitUntil([&] { return CountPosted(window, Msg::ReplyWaiting) >= 1; }));
    link.ProcessReceived(0, kAllPairs);
    emu.AddFault(EmuFault(EmuFaultKind::Drop, 9));
    link.AddDataRequest(Framed(9, {0, 1, 0, 24}));
    // Once frame 9 has arrived, its reply is dropped and the worker is left in the long read when
    // Close is called. A worker that is not woken shows as a test that hangs.
    ASSERT_TRUE(emu.WaitForFrames(9, 1, 10s));

    link.Close();
    EXPECT_FALSE(link.IsOpen());
    ASSERT_TRUE(emu.WaitUntil([&] { return emu.Stats().disconnects == 1; }, 10s)) << "the close still went out";
    EXPECT_FALSE(HasLamp(window, kLampReadFailed, LINK_TIMEOUT));
}

// The network link's first steps as far as the worker takes them: ask for a
// link id with 218 and send the link bytes inside 219; what the link driver
// does with the answers the test does by hand.
class NetDevice : public TestDevice {
public:
    int NextControlMessage(CMessage& m) override
    {
        // The state moves on before the message is returned, so 218 is asked for once; the next
        // call falls through to TestDevice.
        if (m_state == kStateAskLinkId) {
            m_state = kStateAwaitLinkId;
            m = Framed(218);
            return kNextFramed;
        }
        return TestDevice::NextControlMessage(m);
    }
    int BuildCloseMessage(CMessage& m) override
    {
        m = Framed(219, {0x1A});
        return kNextFramed;
    }
    void SetState(int state)
    {
        {
            // The lock is let go before WakeWorker, so the woken worker does not run straight into
            // it. Without the wake the new state could lie unnoticed until the worker next looks.
            std::lock_guard guard(m_stateLock);
            m_state = state;
        }
        WakeWorker();
    }
};

TEST(WorkerOverUdp, LinkIdSessionAndRequests)
{
    IntercomEmulator emu;
    std::string error;
    ASSERT_TRUE(emu.StartUdp(0, &error)) << error;
    RecordingMessageTarget window;
    auto udp = std::make_unique<CCommUDP>(&window, emu.Port());
    ASSERT_TRUE(udp->Open(error, htonl(INADDR_LOOPBACK))) << error;
    udp->SetReadTimeout(300ms);
    auto frame = std::make_unique<CMEROUDPFrame>(std::move(udp));
    // A plain pointer taken before the move: the link owns the frame from StartOn on, and this may
    // be used only as long as the link holds it.
    CMEROUDPFrame* net = frame.get();

    NetDevice link;
    link.StartOn(std::move(frame), &window, kStateAskLinkId, Timings());
    ASSERT_TRUE(WaitUntil([&] { return CountPosted(window, Msg::ReplyWaiting) >= 1; }));
    link.ProcessReceived(0, kAllPairs);
    ASSERT_EQ(link.taken.size(), 1u);
    EXPECT_EQ(link.taken[0].reply.code, 218);
    const uint32_t id = link.taken[0].reply.linkId;
    EXPECT_NE(id, 0xFFFFu);
    EXPECT_EQ(id, emu.LinkId());
    // The id must be in the frame before the state goes online, because requests sent from then on
    // are to carry it.
    net->SetLinkId(uint16_t(id));

    link.SetState(kStateOnline);
    link.AddDataRequest(Framed(9, {0, 1, 0, 24}));
    ASSERT_TRUE(WaitUntil([&] { return CountPosted(window, Msg::ReplyWaiting) >= 2; }));
    link.ProcessReceived(0, kAllPairs);
    ASSERT_EQ(link.taken.size(), 2u);
    EXPECT_EQ(link.taken[1].reply.code, 9);
    EXPECT_FALSE(link.taken[1].reply.nak) << "the request carried the session's link id";
    EXPECT_EQ(emu.Stats().staleLinkIds, 0);

    link.Close();
    ASSERT_TRUE(emu.WaitUntil([&] { return emu.Stats().disconnects == 1; }, 10s));
    EXPECT_FALSE(emu.SessionOpen());
}

// Joins the in-process USB device to the emulator's byte stream: what the
// link writes goes down a socket pair, what the emulator answers comes back
// as packets of at most 32 bytes.
class UsbBridge {
public:
    UsbBridge()
    {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0) {
            m_ours = fds[0];
            m_emulators = fds[1];
        }
        device.onWrite = [this](FakeUsbDevice&, const std::vector<uint8_t>& packet) {
            [[maybe_unused]] const ssize_t w = ::write(m_ours, packet.data(), packet.size());
        };
        m_reader = std::thread([this] {
            while (!m_stop) {
                pollfd p{m_ours, POLLIN, 0};
                if (::poll(&p, 1, 20) <= 0)
                    continue;
                // The stream keeps no message borders, so the buffer sets the packet size: 70
                // waiting bytes come up as 32, 32 and 6.
                uint8_t buf[32];
                const ssize_t n = ::read(m_ours, buf, sizeof buf);
                if (n <= 0)
                    return;
                device.Send(std::vector<uint8_t>(buf, buf + n));
            }
        });
    }
    ~UsbBridge()
    {
        // Stop and join come before the closes, so the reader cannot use a descriptor that is
        // closed or already given to something else.
        m_stop = true;
        m_reader.join();
        ::close(m_ours);
        ::close(m_emulators);
    }
    // Lent, not given: the destructor closes this end, so the bridge has to outlive the emulator
    // that uses it.
    int EmulatorFd() const { return m_emulators; }

    FakeUsbDevice device;

private:
    int m_ours = -1;
    int m_emulators = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_reader;
};

TEST(WorkerOverUsb, FramesOfEveryLengthReachTheIntercom)
{
    UsbBridge bridge;
    IntercomEmulator emu;
    std::string error;
    ASSERT_TRUE(emu.StartStreamFd(bridge.EmulatorFd(), &error)) << error;
    RecordingMessageTarget window;
    TestDevice link;
    link.SetTimings(Timings());
    UsbTimings usb;
    usb.wait = 300ms;
    usb.openFailPause = 1ms;
    link.Open(std::make_unique<CCommUSB>(&window, FakeUsbFactory(bridge.device), usb), &window, true);
    ASSERT_TRUE(WaitUntil([&] { return CountPosted(window, Msg::ReplyWaiting) >= 1; }));
    link.ProcessReceived(0, kAllPairs);
    ASSERT_EQ(link.GetState(), kStateOnline);

    // Frames of 31, 32, 33 and 64 bytes on the line (6 bytes around the data):
    // the multiples of 32 go with a leading zero byte the intercom skips.
    for (size_t data : {25u, 26u, 27u, 58u})
        link.AddDataRequest(Framed(10, std::vector<uint8_t>(data, 0x00))); // nothing to escape
    ASSERT_TRUE(emu.WaitForFrames(10, 4, 10s));
    const auto frames = emu.ReceivedFrames(10);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[1].data.size(), 26u);
    EXPECT_EQ(frames[3].data.size(), 58u);
    EXPECT_EQ(emu.Stats().checksumErrors, 0);
    ASSERT_TRUE(WaitUntil([&] {
        link.ProcessReceived(0, kAllPairs);
        return link.taken.size() == 5;
    }));
    EXPECT_EQ(link.taken.back().reply.code, 10);

    {
        std::lock_guard guard(bridge.device.lock);
        size_t zeroLed = 0;
        for (const auto& p : bridge.device.writtenPackets) {
            EXPECT_NE(p.size() % 32 == 0 && p.back() == 0xDD, true) << "no transfer ends on a full packet";
            // Counts full packets that start with the extra zero before 0xD5. The 32-byte frame
            // goes as 33 bytes, in packets of 32 and 1, and the 64-byte one as 65, in packets of
            // 32, 32 and 1; one such packet each gives 2. The 33-byte frame also fills a packet,
            // but that one starts with 0xD5 itself.
            zeroLed += p.size() == 32 && p[0] == 0x00 && p[1] == 0xD5;
        }
        EXPECT_EQ(zeroLed, 2u);
    }
    link.Close();
    EXPECT_TRUE(emu.WaitUntil([&] { return emu.Stats().disconnects == 1; }, 10s));
}

} // namespace
