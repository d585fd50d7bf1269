// The serial link and its framing over a real pseudo-terminal.

#include <gtest/gtest.h>

#include <thread>

#include "PtyPeer.h"
#include "RecordingMessageTarget.h"
#include "comm/MsgFrame.h"
#include "comm/SerialComm.h"
#include "platform/WindowMessages.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// A short byte time-out keeps the time-out cases quick.
constexpr uint32_t kSerialByteTimeoutMs = 60;

// The checks here are EXPECTs, so a failed step is recorded but the link still comes back and the
// test carries on with it. No terminator is set; a test that wants reads to end at a byte calls
// SetParams itself.
std::unique_ptr<CCommSerial> OpenOn(const PtyPeer& peer, MessageTarget* owner = nullptr)
{
    auto link = std::make_unique<CCommSerial>(owner);
    EXPECT_EQ(link->Open(peer.path()), LINK_OK);
    EXPECT_EQ(link->SetTimeouts(0xFFFFFFFF, 0, kSerialByteTimeoutMs, 2, kSerialByteTimeoutMs), LINK_OK);
    EXPECT_EQ(link->SetBaudRate(38400), LINK_OK) << "a pty refuses the modem lines; that is no failure";
    return link;
}

} // namespace

TEST(SerialLink, OpeningAndConfiguring)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    CCommSerial link(nullptr);
    EXPECT_EQ(link.SetTimeouts(0xFFFFFFFF, 0, 100, 2, 100), LINK_STATE) << "closed";
    EXPECT_EQ(link.SetBaudRate(9600), LINK_STATE);
    uint8_t b[4];
    size_t n = sizeof b;
    EXPECT_EQ(link.Read(b, n), LINK_STATE);
    EXPECT_EQ(link.Write(b, 1), LINK_STATE);

    EXPECT_EQ(link.Open("COM999"), LINK_OPEN);
    EXPECT_EQ(link.Open("/dev/null"), LINK_OPEN) << "not a terminal";
    EXPECT_EQ(link.Open("/dev/nonexistent-port"), LINK_OPEN);
    // The same object opens here after three refused attempts, so a failed Open must leave the
    // link closed and usable.
    ASSERT_EQ(link.Open(peer.path()), LINK_OK);
    EXPECT_EQ(link.Open(peer.path()), LINK_STATE) << "already open";

    for (int baud : {9600, 19200, 38400, 115200})
        EXPECT_EQ(link.SetBaudRate(baud), LINK_OK) << baud;
    // An unsupported rate gives LINK_OPEN although the port is open; LINK_STATE is kept for calls
    // made in the wrong state.
    for (int baud : {0, -1, 12345})
        EXPECT_EQ(link.SetBaudRate(baud), LINK_OPEN) << baud;
}

TEST(SerialLink, ReadStopsAtTheTerminator)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    auto link = OpenOn(peer);
    link->SetParams(-1, 0xDD);
    uint8_t buf[64];

    // The terminator as the very first byte: one byte, success.
    peer.Send({0xDD, 0x01});
    // The count goes in as the room in the buffer and comes out as the bytes stored, so it is set
    // again before each read.
    size_t n = sizeof buf;
    ASSERT_EQ(link->Read(buf, n), LINK_OK);
    EXPECT_EQ(n, 1u);

    // The byte after it is still there for the next read.
    peer.Send({0x02, 0xDD});
    n = sizeof buf;
    ASSERT_EQ(link->Read(buf, n), LINK_OK);
    EXPECT_EQ(Bytes(buf, buf + n), (Bytes{0x01, 0x02, 0xDD}));

    // Half a frame, then silence: a time-out that reports what came.
    peer.Send({0xD5, 0x2E, 0x00});
    n = sizeof buf;
    EXPECT_EQ(link->Read(buf, n), LINK_TIMEOUT);
    EXPECT_EQ(n, 3u);

    // With a terminator a full buffer is a success.
    peer.Send({1, 2, 3, 4, 5});
    n = 4;
    EXPECT_EQ(link->Read(buf, n), LINK_OK);
    EXPECT_EQ(n, 4u);
    // Five bytes were sent and four fitted; the fifth is still waiting, and with no terminator
    // after it the read times out with a count of 1.
    n = sizeof buf;
    EXPECT_EQ(link->Read(buf, n), LINK_TIMEOUT);
    EXPECT_EQ(n, 1u);
}

TEST(SerialLink, ReadWithoutTerminator)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    auto link = OpenOn(peer);
    uint8_t buf[8];

    // With no terminator set, 0xDD is plain data and only silence or a full buffer ends the read.
    peer.Send({0xDD, 0x11, 0x22});
    size_t n = sizeof buf;
    EXPECT_EQ(link->Read(buf, n), LINK_OK) << "what came before the silence";
    EXPECT_EQ(n, 3u);

    n = sizeof buf;
    EXPECT_EQ(link->Read(buf, n), LINK_TIMEOUT);
    EXPECT_EQ(n, 0u);

    peer.Send(Bytes(10, 0x33));
    n = sizeof buf;
    // Ten bytes for a buffer of eight: without a terminator a full buffer is an error, yet the
    // eight stored bytes are still counted.
    EXPECT_EQ(link->Read(buf, n), LINK_BUFFER);
    EXPECT_EQ(n, 8u);
}

TEST(SerialLink, WritesReachThePeerAndLightTheLamps)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    RecordingMessageTarget window;
    auto link = OpenOn(peer, &window);
    Bytes big(3000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i);
    ASSERT_EQ(link->Write(big.data(), big.size()), LINK_OK);
    EXPECT_EQ(peer.Receive(100ms, big.size()), big);

    const auto posted = window.Messages();
    // One message for the whole 3000-byte write, and none from opening or configuring the link.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], (RecordingMessageTarget::Message{Msg::LinkLamps, kLampWriteOk, LINK_OK, false}));
}

TEST(SerialLink, FramesBothWays)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    auto owned = OpenOn(peer);
    CMEROFrame frame(std::move(owned));

    CMessage m;
    m.code = 700;
    m.number = 1234;
    m.nak = 1;
    m.SetData(Bytes{0x01, 0xDD});
    ASSERT_EQ(frame.Write(m), LINK_OK);
    // Code 700 is 0x2BC and number 1234 is 0x4D2. The low bytes travel as BC and D2; A4 packs the
    // code's high bits (0x80), the nak flag (0x20) and the number's high bits (0x04). The data
    // byte DD is escaped as DA DD. The checksum brings the unescaped bytes after D5 to zero modulo
    // 256: they add up to 0x310, hence F0.
    EXPECT_EQ(peer.Receive(100ms, 9), (Bytes{0xD5, 0xBC, 0xA4, 0xD2, 0x01, 0xDA, 0xDD, 0xF0, 0xDD}));

    // Noise, then the frame: the escaped end byte makes the link return early,
    // the frame reads on.
    peer.Send({0x00, 0x41, 0xD5, 0xBC, 0xA4, 0xD2, 0x01, 0xDA, 0xDD, 0xF0, 0xDD});
    CMessage got;
    ASSERT_EQ(frame.Read(got), LINK_OK);
    EXPECT_EQ(got.code, 700);
    EXPECT_EQ(got.number, 1234);
    EXPECT_EQ(got.nak, 1);
    EXPECT_EQ(Bytes(got.Data().begin(), got.Data().end()), (Bytes{0x01, 0xDD}));

    // 2E, 00 and 05 add up to 0x33, so the matching checksum would be CD; CE is one too high.
    peer.Send({0xD5, 0x2E, 0x00, 0x05, 0xCE, 0xDD});
    EXPECT_EQ(frame.Read(got), FRAME_CHECKSUM);
    // The rejected frame has been used up, so the next read finds nothing.
    EXPECT_EQ(frame.Read(got), LINK_TIMEOUT);
}

TEST(SerialLink, CancelledWaitsEndReadsAtOnceUntilResumed)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    auto link = OpenOn(peer);
    // Byte time-outs of an hour: only the cancel can end the read.
    ASSERT_EQ(link->SetTimeouts(0xFFFFFFFF, 0, 3600000, 2, 3600000), LINK_OK);
    link->SetParams(-1, 0xDD);
    uint8_t buf[16];
    size_t n = sizeof buf;
    int result = LINK_OK;
    std::thread reader([&] { result = link->Read(buf, n); });
    // The cancel may come before the reader thread has entered Read, so it has to stay in force
    // until ResumeWaits; otherwise the join would wait out the hour.
    link->CancelWaits();
    reader.join();
    // The reader writes result and n without a lock; they are looked at only after the join.
    EXPECT_EQ(result, LINK_TIMEOUT);
    const uint8_t b = 0x11;
    EXPECT_EQ(link->Write(&b, 1), LINK_IO) << "a write is cut short as well";

    link->ResumeWaits();
    peer.Send({0xD5, 0xDD});
    n = sizeof buf;
    ASSERT_EQ(link->Read(buf, n), LINK_OK);
    EXPECT_EQ(Bytes(buf, buf + n), (Bytes{0xD5, 0xDD}));
    EXPECT_EQ(link->Write(&b, 1), LINK_OK);
}
