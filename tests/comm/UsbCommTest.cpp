/*
 * These tests drive CCommUSB against a FakeUsbDevice that records written packets and hands out
 * queued ones. They check how writes are cut into packets, which listed device is opened, when a
 * read ends, and how failures close the device so that a later operation opens it again. Nothing
 * is opened before the first read or write, so fake settings made ahead of that call still affect
 * the opening. One test puts CMEROFrame on top of the link, and the last one asks the real libusb
 * driver for its device list.
 */
#include <gtest/gtest.h>

#include <thread>

#include "FakeUsbDriver.h"
#include "RecordingMessageTarget.h"
#include "comm/LibUsbDriver.h"
#include "comm/MsgFrame.h"
#include "comm/UsbComm.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Short waits: the tests never sit out the real second.
UsbTimings FastTimings()
{
    UsbTimings t;
    // Reads that get no data run for this long before LINK_TIMEOUT, so it also sets how long the
    // time-out cases take.
    t.wait = std::chrono::milliseconds(30);
    t.openFailPause = std::chrono::milliseconds(1);
    return t;
}

// Counts up from 1, so the lengths used here contain no zero byte and a 0x00 put in front by the
// link stands out. From the 256th byte on the values would wrap to 0.
Bytes Counting(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(i + 1);
    return b;
}

std::vector<size_t> PacketSizes(const FakeUsbDevice& dev)
{
    // The sizes are copied under the device's lock, so the caller compares its own copy after the
    // lock is released.
    std::lock_guard guard(dev.lock);
    std::vector<size_t> sizes;
    for (const auto& p : dev.writtenPackets)
        sizes.push_back(p.size());
    return sizes;
}

} // namespace

// Packets hold at most 32 bytes and the last one must be shorter. A length that is a multiple of
// 32 therefore gets one 0x00 in front: 32 bytes become 33 and go out as 32 + 1, while 33 bytes
// already end short and stay unchanged.
TEST(UsbComm, WritesGoInPacketsThatNeverEndFull)
{
    struct Case {
        size_t length;
        std::vector<size_t> packets;
        bool leadingZero;
    };
    const Case cases[] = {
        {1, {1}, false},
        {31, {31}, false},
        {32, {32, 1}, true},
        {33, {32, 1}, false},
        {64, {32, 32, 1}, true},
        {100, {32, 32, 32, 4}, false},
    };
    // The packet layout must not depend on whether the driver completes a transfer at once or
    // leaves it pending.
    for (bool atOnce : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.length << (atOnce ? " at once" : " pending"));
            FakeUsbDevice dev;
            dev.completeAtOnce = atOnce;
            CCommUSB link(nullptr, FakeUsbFactory(dev), FastTimings());
            const Bytes data = Counting(c.length);
            ASSERT_EQ(link.Write(data.data(), data.size()), LINK_OK);
            EXPECT_EQ(PacketSizes(dev), c.packets);
            Bytes expected = data;
            if (c.leadingZero)
                expected.insert(expected.begin(), 0x00);
            EXPECT_EQ(dev.WrittenBytes(), expected);
        }
    }
}

// The highest index whose first id is not of the other family wins. In the fourth case the first
// ids at 0 and 1 qualify and the one at 2 does not, although its second id would, so index 1 is
// opened. With no match the choice falls back to 0.
TEST(UsbComm, ChoosesTheLastDeviceOfThisFamily)
{
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> ids;
        size_t chosen;
    };
    const Case cases[] = {
        {"one device", {{"USB\\VID_1"}}, 0},
        {"two devices: the second", {{"USB\\VID_1"}, {"USB\\VID_2"}}, 1},
        {"the other family is passed over", {{"USB\\VID_1"}, {"Dalvex\\X"}}, 0},
        {"only the first id counts", {{"USB\\VID_1"}, {"USB\\VID_2", "Dalvex\\X"}, {"Dalvex\\Y", "USB\\VID_3"}}, 1},
        {"nothing but the other family: index 0", {{"Dalvex\\A"}, {"Dalvex\\B"}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeUsbDevice dev;
        dev.hardwareIds = c.ids;
        CCommUSB link(nullptr, FakeUsbFactory(dev), FastTimings());
        const uint8_t b = 0x9E;
        ASSERT_EQ(link.Write(&b, 1), LINK_OK);
        ASSERT_EQ(dev.openedIndexes.size(), 1u);
        EXPECT_EQ(dev.openedIndexes[0], c.chosen);
        EXPECT_EQ(dev.controlRequests, std::vector<uint32_t>{kUsbResetRequest}) << "sent once after opening";
    }
}

TEST(UsbComm, OpeningFailuresAreInputOutputErrors)
{
    struct Case {
        const char* name;
        void (*setup)(FakeUsbDevice&);
    };
    const Case cases[] = {
        {"driver does not load", [](FakeUsbDevice& d) { d.loadable = false; }},
        {"device list broken off", [](FakeUsbDevice& d) { d.walkResult = kUsbListFailed; }},
        {"device does not open", [](FakeUsbDevice& d) { d.openDeviceResult = 5; }},
        {"pipe does not open", [](FakeUsbDevice& d) { d.openPipeResult = 5; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeUsbDevice dev;
        c.setup(dev);
        RecordingMessageTarget window;
        CCommUSB link(&window, FakeUsbFactory(dev), FastTimings());
        const uint8_t b = 0x9E;
        EXPECT_EQ(link.Write(&b, 1), LINK_IO);
        uint8_t in[64];
        size_t n = sizeof in;
        // n goes in as the room in the buffer and comes back as the count read, so a failed read
        // has to set it to 0.
        EXPECT_EQ(link.Read(in, n), LINK_IO);
        EXPECT_EQ(n, 0u);
        EXPECT_TRUE(dev.writtenPackets.empty());
        EXPECT_FALSE(link.IsDeviceOpen());
        EXPECT_EQ(dev.loads, 2) << "every operation tries to open again, loading the driver anew";
    }
}

TEST(UsbComm, ReadReturnsAtTheTerminatorWithWholePackets)
{
    FakeUsbDevice dev;
    CCommUSB link(nullptr, FakeUsbFactory(dev), FastTimings());
    // Makes 0xDD the byte that ends a read.
    link.SetParams(-1, 0xDD);
    Bytes first = Counting(32);
    first[5] = 0x00; // no terminator in the first packet
    dev.Send(first);
    dev.Send({0xD5, 0x2E, 0x00, 0x05, 0xCD, 0xDD, 0x77});
    dev.Send({0x99});
    uint8_t buf[100];
    size_t n = sizeof buf;
    ASSERT_EQ(link.Read(buf, n), LINK_OK);
    // 32 bytes of the first packet plus 7 of the second. The terminator is at index 37, and the
    // byte behind it at 38 is still delivered because packets are not split. The third packet
    // stays queued for the next read.
    EXPECT_EQ(n, 39u) << "the whole packet with the terminator counts";
    EXPECT_EQ(buf[38], 0x77);
    EXPECT_EQ(dev.incoming.size(), 1u);
}

TEST(UsbComm, ReadRoomRules)
{
    FakeUsbDevice dev;
    CCommUSB link(nullptr, FakeUsbFactory(dev), FastTimings());
    link.SetParams(-1, 0xDD);
    uint8_t buf[64];

    // Less than a packet of room: the driver could store past the buffer.
    size_t n = 31;
    dev.Send(Counting(32));
    EXPECT_EQ(link.Read(buf, n), LINK_BUFFER);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(dev.incoming.size(), 1u) << "nothing was read";

    // Room falls below a packet without a terminator.
    n = 40;
    // The packet left over from the refused read is taken now. It leaves 40 - 32 = 8 bytes of
    // room, too little for another packet, so the result is LINK_BUFFER, yet n still reports the
    // 32 bytes stored.
    EXPECT_EQ(link.Read(buf, n), LINK_BUFFER);
    EXPECT_EQ(n, 32u);

    // No room at all reads nothing.
    n = 0;
    EXPECT_EQ(link.Read(buf, n), LINK_OK);
    EXPECT_EQ(n, 0u);
}

TEST(UsbComm, ZeroLengthPacketsAndTimeouts)
{
    FakeUsbDevice dev;
    CCommUSB link(nullptr, FakeUsbFactory(dev), FastTimings());
    link.SetParams(-1, 0xDD);
    uint8_t buf[128];

    // Nothing at all: the wait runs out.
    size_t n = sizeof buf;
    EXPECT_EQ(link.Read(buf, n), LINK_TIMEOUT);
    EXPECT_EQ(n, 0u);

    // Data, then a zero-length packet: the read ends with what came.
    dev.Send({0xD5, 0x2E});
    // No terminator was sent, so it is the empty packet that ends this read, with LINK_OK.
    dev.Send({});
    n = sizeof buf;
    EXPECT_EQ(link.Read(buf, n), LINK_OK);
    EXPECT_EQ(n, 2u);

    // Zero-length packets before any data are passed over until the wait is over.
    for (int i = 0; i < 3; ++i)
        dev.Send({});
    dev.Send({0xDD});
    n = sizeof buf;
    EXPECT_EQ(link.Read(buf, n), LINK_OK);
    EXPECT_EQ(n, 1u);

    // Packets that keep completing empty at once cannot hold the read for ever.
    dev.completeAtOnce = true;
    for (int i = 0; i < 100000; ++i)
        dev.incoming.push_back({});
    n = sizeof buf;
    EXPECT_EQ(link.Read(buf, n), LINK_TIMEOUT);
}

TEST(UsbComm, CancelledWaitsEndAReadAtOnceUntilResumed)
{
    FakeUsbDevice dev;
    UsbTimings timings = FastTimings();
    timings.wait = std::chrono::hours(1); // only the cancel can end the read
    CCommUSB link(nullptr, FakeUsbFactory(dev), timings);
    link.SetParams(-1, 0xDD);
    uint8_t buf[64];
    size_t n = sizeof buf;
    int result = LINK_OK;
    // The cancel may come before or during the read. Both must end it, which works only if the
    // cancel stays in force until ResumeWaits. The main thread leaves result and n alone until
    // join.
    std::thread reader([&] { result = link.Read(buf, n); });
    link.CancelWaits();
    reader.join();
    EXPECT_EQ(result, LINK_TIMEOUT);
    const uint8_t b = 0x11;
    EXPECT_EQ(link.Write(&b, 1), LINK_IO) << "a write is cut short as well";

    link.ResumeWaits();
    dev.Send({0xD5, 0xDD});
    n = sizeof buf;
    ASSERT_EQ(link.Read(buf, n), LINK_OK);
    EXPECT_EQ(n, 2u);
}

TEST(UsbComm, ErrorsCloseTheDeviceAndTheNextOperationReopens)
{
    FakeUsbDevice dev;
    CCommUSB link(nullptr, FakeUsbFactory(dev), FastTimings());
    const uint8_t b = 0x9E;
    ASSERT_EQ(link.Write(&b, 1), LINK_OK);
    ASSERT_TRUE(link.IsDeviceOpen());
    EXPECT_EQ(dev.loads, 1);

    // A failed wait on a read closes the device (and answers as a time-out).
    dev.waitResult = 7;
    dev.Send({0x01});
    uint8_t buf[64];
    size_t n = sizeof buf;
    EXPECT_EQ(link.Read(buf, n), LINK_TIMEOUT);
    EXPECT_FALSE(link.IsDeviceOpen());
    // An open device holds two pipes, and both are closed with it.
    EXPECT_EQ(dev.pipesClosed, 2);
    EXPECT_EQ(dev.devicesClosed, 1);
    EXPECT_EQ(dev.controlRequests.size(), 2u) << "after opening and before closing";

    // A refused write closes it too; the one after opens it again with a new driver.
    dev.waitResult = kUsbOk;
    dev.writeResult = 9;
    ASSERT_EQ(link.Write(&b, 1), LINK_IO);
    EXPECT_EQ(dev.loads, 2);
    dev.writeResult = kUsbOk;
    ASSERT_EQ(link.Write(&b, 1), LINK_OK);
    EXPECT_EQ(dev.loads, 3);
    EXPECT_TRUE(link.IsDeviceOpen());

    // A write wait that runs out is a time-out and leaves the device open.
    dev.waitResult = kUsbWaitTimeout;
    EXPECT_EQ(link.Write(&b, 1), LINK_TIMEOUT);
    EXPECT_TRUE(link.IsDeviceOpen());
}

TEST(UsbComm, FramesTravelOverTheLink)
{
    FakeUsbDevice dev;
    // The device answers every frame with the frame for code 46, number 5.
    dev.onWrite = [](FakeUsbDevice& d, const std::vector<uint8_t>& packet) {
        // Only a packet ending in 0xDD completes a frame. The request fits in one packet, so it
        // gets exactly one reply.
        if (!packet.empty() && packet.back() == 0xDD)
            d.incoming.push_back({0x00, 0xD5, 0x2E, 0x00, 0x05, 0xCD, 0xDD});
    };
    CMEROFrame frame(std::make_unique<CCommUSB>(nullptr, FakeUsbFactory(dev), FastTimings()));
    CMessage request;
    request.code = 46;
    request.number = 5;
    ASSERT_EQ(frame.Write(request), LINK_OK);
    CMessage reply;
    ASSERT_EQ(frame.Read(reply), LINK_OK);
    EXPECT_EQ(reply.code, 46);
    EXPECT_EQ(reply.number, 5);
    // Code 46 travels as 0x2E and number 5 as 0x00 0x05.
    EXPECT_EQ(dev.WrittenBytes(), (Bytes{0xD5, 0x2E, 0x00, 0x05, 0xCD, 0xDD}));
}

TEST(LibUsbDriver, ListsOnlyDevicesWithTheIntercomPipes)
{
    // On a machine without USB the driver does not load, which the link
    // reports as an input-output error; with USB it lists (probably) nothing.
    auto driver = LibUsbDriver::Create();
    if (!driver)
        GTEST_SKIP() << "libusb cannot start here";
    UsbDeviceList list;
    EXPECT_EQ(driver->GetDeviceList(list), kUsbOk);
    for (const auto& ids : list.hardwareIds) {
        // Stops the test before front() is called on an empty list of ids.
        ASSERT_FALSE(ids.empty());
        EXPECT_EQ(ids.front().rfind("USB\\VID_", 0), 0u);
    }
    UsbHandle device = 0;
    // The size is one past the last valid index, and with an empty list it is index 0, so the
    // check holds with or without devices attached.
    EXPECT_NE(driver->OpenDevice(list, list.hardwareIds.size(), device), kUsbOk) << "index past the list";
    EXPECT_EQ(device, 0u);
}
