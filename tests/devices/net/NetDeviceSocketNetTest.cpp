#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "FakePXB16Unit.h"
#include "RecordingMessageTarget.h"
#include "devices/NetDeviceSocket.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr MacAddress kUnitMac{0x00, 0x40, 0x11, 0x22, 0x33, 0x44};
constexpr MacAddress kOtherMac{0x00, 0x40, 0x55, 0x66, 0x77, 0x88};

size_t ReadyMessages(const RecordingMessageTarget& window)
{
    size_t n = 0;
    for (const auto& m : window.Messages())
        n += m.msg == CNetDeviceSocket::kReplyWaitingMessage && m.wParam == 0 && m.lParam == 0 && !m.sent;
    return n;
}

bool WaitForReady(const RecordingMessageTarget& window, size_t count)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ReadyMessages(window) < count && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return ReadyMessages(window) >= count;
}

// A socket opened for a recording window, sending to the fake unit's port,
// its broadcast address 127.0.0.1.
struct Station {
    explicit Station(const FakePXB16Unit& unit, bool broadcast = true)
    {
        socket.SetEndpoints({kFakeUnitLoopback, unit.port});
        EXPECT_TRUE(socket.Open(&window, broadcast));
    }
    // Waits for the next read message and takes the answer, as the window does.
    bool Next(CNetDevice& device)
    {
        if (!WaitForReady(window, ++expected))
            return false;
        return socket.ReceiveReply(device);
    }
    RecordingMessageTarget window;
    CNetDeviceSocket socket;
    size_t expected = 0;
};

} // namespace

TEST(NetDeviceSocketNet, QueryConfigureVersionAndDownloadRoundTrip)
{
    FakePXB16Unit unit(kUnitMac);
    unit.Change(0, [](FakeUnitBehaviour& u) {
        u.info.m_strName = "Rack 3\tleft";
        u.info.m_byEthernetState = 5;
        u.info.m_wOptions = 0x0006;
    });
    Station station(unit);
    EXPECT_FALSE(station.socket.Open(&station.window, true)); // already open

    ASSERT_TRUE(station.socket.SendQuery(0xFFFFFFFF)); // the broadcast address
    EXPECT_EQ(unit.NextRequest(), Bytes{0x20});
    CNetDevice found;
    ASSERT_TRUE(station.Next(found));
    EXPECT_EQ(found.MacText(), "00:40:11:22:33:44");
    EXPECT_EQ(found.m_nIpAddress, kFakeUnitLoopback);
    EXPECT_EQ(found.DisplayName(), "Rack 3 left");
    EXPECT_EQ(found.m_byEthernetMode, 4);
    EXPECT_TRUE(found.AddressLocked());

    // A new name and mask: the whole address group travels with the mask.
    CNetDevice change = found;
    change.m_byFieldMask = NetDeviceField::Name | NetDeviceField::Addresses;
    change.m_strName = "Rack 4";
    change.m_nNetMask = 0xFFFF0000;
    ASSERT_TRUE(station.socket.SendConfiguration(0, change)); // 0.0.0.0 goes to the broadcast address
    EXPECT_EQ(unit.NextRequest().size(), 29u); // 12 address bytes, 7 name bytes
    CNetDevice taken;
    ASSERT_TRUE(station.Next(taken));
    EXPECT_EQ(taken.m_byReplyType, 0x31);
    EXPECT_EQ(taken.m_byStatus, 0);
    EXPECT_TRUE(IsConfigurationAnswerFor(taken, change));

    ASSERT_TRUE(station.socket.SendQuery(kFakeUnitLoopback));
    CNetDevice reread;
    ASSERT_TRUE(station.Next(reread));
    EXPECT_EQ(reread.m_strName, "Rack 4");
    EXPECT_EQ(reread.m_nNetMask, 0xFFFF0000u);
    EXPECT_EQ(reread.m_nGateway, found.m_nGateway);

    ASSERT_TRUE(station.socket.SendVersionQuery(kFakeUnitLoopback));
    CNetDevice version;
    ASSERT_TRUE(station.Next(version));
    EXPECT_EQ(version.m_strText, "PXB-16 1.00");

    const Bytes block(64, 0xA5);
    ASSERT_TRUE(station.socket.SendDownloadStart(kFakeUnitLoopback));
    CNetDevice step;
    ASSERT_TRUE(station.Next(step));
    EXPECT_EQ(step.m_byStatus, 0);
    ASSERT_TRUE(station.socket.SendDownloadBlock(64, kFakeUnitLoopback, block));
    ASSERT_TRUE(station.Next(step));
    // A retry sends the same datagram again.
    ASSERT_TRUE(station.socket.Send(kFakeUnitLoopback));
    ASSERT_TRUE(station.Next(step));
    unit.NextRequest(); // the query, the version, the start
    unit.NextRequest();
    unit.NextRequest();
    const Bytes first = unit.NextRequest();
    EXPECT_EQ(first.size(), 68u);
    EXPECT_EQ(unit.NextRequest(), first);
    ASSERT_TRUE(station.socket.SendDownloadEnd(kFakeUnitLoopback));
    ASSERT_TRUE(station.Next(step));
    EXPECT_EQ(step.m_byStatus, 10);
    EXPECT_EQ(DownloadStatusMeaning(step.m_byStatus), NetDownloadStatus::Saved);

    EXPECT_EQ(station.socket.Close(), 0);
    EXPECT_EQ(station.socket.Close(), -1);
    EXPECT_FALSE(station.socket.SendQuery(kFakeUnitLoopback));
}

TEST(NetDeviceSocketNet, ReportedStatuses)
{
    struct Case {
        uint8_t status;
        bool download; // else a set configuration
        bool taken;
    };
    FakePXB16Unit unit(kUnitMac);
    Station station(unit);
    CNetDevice target = unit.Behaviour(0).info;
    target.m_byFieldMask = NetDeviceField::Name;
    target.m_strName = "New";
    for (const Case& c : {Case{3, false, false}, Case{4, false, false}, Case{5, false, false}, Case{6, true, false},
                          Case{10, true, true}}) {
        SCOPED_TRACE(int(c.status));
        unit.Change(0, [&](FakeUnitBehaviour& u) {
            u.configStatus = c.status;
            u.downloadStatus = {c.status, c.status, c.status, c.status};
        });
        if (c.download)
            station.socket.SendDownloadEnd(kFakeUnitLoopback);
        else
            station.socket.SendConfiguration(kFakeUnitLoopback, target);
        CNetDevice answer;
        ASSERT_TRUE(station.Next(answer));
        EXPECT_EQ(answer.m_byStatus, c.status);
        if (!c.download) {
            EXPECT_FALSE(IsConfigurationTaken(answer.m_byStatus));
            EXPECT_NE(ConfigurationFailureText(answer.m_byStatus), nullptr);
        }
    }
    EXPECT_EQ(unit.Behaviour(0).info.m_strName, "Unit"); // refused settings are not taken
}

// Silent units, double answers, answers from another MAC and answers of the
// wrong type: the socket hands out what matches by type, the MAC rule sorts
// out the foreign configuration answer.
TEST(NetDeviceSocketNet, SilentTwiceForeignAndMismatchedAnswers)
{
    FakePXB16Unit units(kUnitMac);
    const size_t second = units.AddUnit(kOtherMac);
    units.Change(0, [](FakeUnitBehaviour& u) { u.answerCount = 2; });
    units.Change(second, [](FakeUnitBehaviour& u) { u.silent = true; });
    Station station(units);

    station.socket.SendVersionQuery(kFakeUnitLoopback);
    CNetDevice a, b, none;
    ASSERT_TRUE(station.Next(a));
    ASSERT_TRUE(station.Next(b));
    EXPECT_EQ(a.m_abyMac, kUnitMac);
    EXPECT_EQ(b.m_abyMac, kUnitMac);
    units.NextRequest(); // every answer is out once the request is recorded
    uint32_t from = 0;
    EXPECT_FALSE(station.socket.Receive(from)); // the silent unit said nothing

    // A configuration answer carrying another unit's MAC is decoded but is
    // not an answer from the unit configured.
    units.Change(0, [](FakeUnitBehaviour& u) {
        u.answerCount = 1;
        u.answerMac = kOtherMac;
    });
    CNetDevice target;
    target.m_abyMac = kUnitMac;
    station.socket.SendConfiguration(kFakeUnitLoopback, target);
    CNetDevice foreign;
    ASSERT_TRUE(station.Next(foreign));
    EXPECT_EQ(foreign.m_byReplyType, 0x31);
    EXPECT_FALSE(IsConfigurationAnswerFor(foreign, target));

    // An information answer arriving for a version query is dropped.
    units.Change(0, [](FakeUnitBehaviour& u) {
        u.answerMac.reset();
        u.rawAnswer = FakePXB16Unit::InfoAnswer(u, u.info.m_abyMac);
    });
    station.socket.SendVersionQuery(kFakeUnitLoopback);
    CNetDevice mismatched;
    EXPECT_FALSE(station.Next(mismatched));
    EXPECT_FALSE(mismatched.m_bValid);
    EXPECT_EQ(station.socket.Received().size(), 37u); // it was read, then ignored
}

// POSIX cuts an oversized datagram to the buffer without a word; the socket
// asks for the real length and drops it.
TEST(NetDeviceSocketNet, DatagramsOver86BytesDropped)
{
    FakePXB16Unit unit(kUnitMac);
    Station station(unit);
    for (size_t length : {86u, 87u, 200u}) {
        SCOPED_TRACE(length);
        Bytes answer(length, 'v');
        answer[0] = 0x33;
        std::copy(kUnitMac.begin(), kUnitMac.end(), answer.begin() + 1);
        unit.Change(0, [&](FakeUnitBehaviour& u) { u.rawAnswer = answer; });
        station.socket.SendVersionQuery(kFakeUnitLoopback);
        CNetDevice version;
        const bool kept = station.Next(version);
        EXPECT_EQ(kept, length <= 86);
        if (kept)
            EXPECT_EQ(version.m_strText, std::string(79, 'v'));
        else
            EXPECT_TRUE(station.socket.Received().empty());
    }
}

// One read message per waiting period: the next comes only after the window
// has read, and again while datagrams remain.
TEST(NetDeviceSocketNet, ReadMessageRearmedByEachRead)
{
    FakePXB16Unit unit(kUnitMac);
    unit.Change(0, [](FakeUnitBehaviour& u) { u.answerCount = 3; });
    Station station(unit, false);
    station.socket.SendVersionQuery(kFakeUnitLoopback);
    unit.NextRequest();
    ASSERT_TRUE(WaitForReady(station.window, 1));
    EXPECT_EQ(ReadyMessages(station.window), 1u); // three datagrams wait, one message
    CNetDevice d;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(WaitForReady(station.window, size_t(i) + 1));
        EXPECT_TRUE(station.socket.ReceiveReply(d));
    }
    EXPECT_FALSE(station.socket.ReceiveReply(d)); // nothing left
}
