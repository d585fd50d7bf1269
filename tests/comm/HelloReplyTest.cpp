#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <shared_mutex>
#include <thread>

#include "ReplyFakes.h"
#include "emulator/EmuHello.h"
#include "icom/SysConfig.h"

namespace {

struct HelloReplyTest : ReplyFixtureBase, ::testing::Test {};

TEST(HelloValidation, RefusalCodes)
{
    struct Case {
        const char* name;
        uint16_t frames, slots, ports;
        uint8_t marker;
        int expected;
    };
    const Case cases[] = {
        {"one frame of 17 slots", 1, 17, 136, 0, kHelloAcceptable},
        {"rn9x marker", 1, 17, 136, 1, kHelloNotIntercom},
        {"slave controller", 2, 34, 0, 0, kHelloSlaveController},
        {"DALVEX, 4 slots per frame", 2, 8, 136, 0, kHelloAcceptable},
        {"three slots on one frame", 1, 3, 136, 0, kHelloNotIntercom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmuHelloConfig config;
        config.numFrames = c.frames;
        config.numCardSlots = c.slots;
        config.numPorts = c.ports;
        config.rn9xMarker = c.marker;
        config.portsA = config.portsB = c.ports;
        const CSysConfigRecord record(EmuShortHello(config), CSysConfigRecord::kShortForm);
        CIntercom icom;
        int extended = 0;
        if (!record.valid) {
            // A layout the program cannot hold never reaches the checks.
            EXPECT_NE(c.expected, kHelloAcceptable);
            continue;
        }
        EXPECT_EQ(ValidateHelloRecord(record, icom, 0, extended), c.expected);
        EXPECT_EQ(extended, 0);
    }
}

TEST_F(HelloReplyTest, ShortHelloAnnouncingTheExtendedOneRefusesTheLink)
{
    ProgramReplyFlags().extendedHello = false;
    EmuHelloConfig config;
    config.statusFlags = 0x10;
    EXPECT_FALSE(Send(1, {}, EmuShortHello(config)));
    EXPECT_TRUE(ProgramReplyFlags().extendedHello);
    EXPECT_EQ(link.managerBuilds, 0);
    ProgramReplyFlags().extendedHello = false;
}

TEST_F(HelloReplyTest, InvalidHelloRefusesAndRefusedDeviceLeavesTheDocument)
{
    EXPECT_FALSE(Send(1, {}, {1, 2, 3}));
    EmuHelloConfig config;
    config.rn9xMarker = 1;
    EXPECT_TRUE(Send(1, {}, EmuShortHello(config)));
    EXPECT_TRUE(frame.refused);
    EXPECT_EQ(frame.refusalCode, kHelloNotIntercom);
    EXPECT_EQ(link.managerBuilds, 0);
}

TEST_F(HelloReplyTest, NameCheck)
{
    struct Case {
        const char* profile;
        const char* name;
        bool warned;
    };
    const Case cases[] = {{"Studio", "LOCL", false}, {"Default", "ABCD", false}, {"Studio", "ABCD", true},
                          {"ABCD", "ABCD", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + "/" + c.name);
        frame.window.Clear();
        frame.profile = c.profile;
        EmuHelloConfig config;
        config.name = c.name;
        Send(171, {}, EmuVersionedHello(config));
        bool warned = false;
        for (const auto& m : frame.window.Messages())
            warned |= m.msg == 0x842C;
        EXPECT_EQ(warned, c.warned);
        if (c.warned) {
            EXPECT_EQ(frame.reportedName, c.name);
        }
    }
}

TEST_F(HelloReplyTest, FirstHelloRebuildsUnderTheRebuildLockAndNeverRacesTheWorker)
{
    EmuHelloConfig config;
    config.numPorts = 64;
    config.framePorts = {64};
    const auto hello = EmuVersionedHello(config);
    // The start-up sequence runs first: step through it with the queries
    // answered, as the intercom would.
    std::atomic<bool> workerHolds{true}, done{false};
    std::shared_lock worker(DocumentRebuildLock()); // the worker is building a request
    std::thread window([&] {
        for (int i = 0; i < 6 && link.managerBuilds == 0; ++i) {
            Send(171, {}, hello);
            link.answered.insert({0, 4});
        }
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The rebuild waits for the worker; the document still has its old size.
    EXPECT_FALSE(done);
    workerHolds = false;
    worker.unlock();
    window.join();
    EXPECT_EQ(link.managerBuilds, 1);
    EXPECT_EQ(CIntercom::Current().numPorts, 64);
    EXPECT_EQ(doc.GetPortCount(0), 64);
    EXPECT_TRUE(frame.synchronised);
    EXPECT_EQ(frame.undoClears, 1);
    EXPECT_GE(frame.restarts, 1);
    // The rebuild itself confirms nothing: data reads wait for a hello that
    // matches the description.
    EXPECT_EQ(link.confirmations, 0);
    // The same description again rebuilds nothing and lets reading begin.
    const int builds = link.managerBuilds;
    for (int i = 0; i < 8; ++i) {
        Send(171, {}, hello);
        link.answered.insert({0, 1, 2, 3, 4, 17, 18, 20, 21});
    }
    EXPECT_EQ(link.managerBuilds, builds);
    EXPECT_GE(link.confirmations, 1);
}

TEST_F(HelloReplyTest, CapabilityReplyBitMap)
{
    EXPECT_EQ(CapabilityOfReplyBit(0), 0);
    EXPECT_EQ(CapabilityOfReplyBit(14), 14);
    EXPECT_EQ(CapabilityOfReplyBit(15), -1);
    EXPECT_EQ(CapabilityOfReplyBit(21), -1);
    EXPECT_EQ(CapabilityOfReplyBit(22), 15);
    EXPECT_EQ(CapabilityOfReplyBit(23), 21);
    EXPECT_EQ(CapabilityOfReplyBit(34), 32);
    EXPECT_EQ(CapabilityOfReplyBit(35), -1);
    EXPECT_EQ(CapabilityOfReplyBit(36), 34);
    EXPECT_EQ(CapabilityOfReplyBit(102), 100);
    for (int r = 0; r < 103; ++r)
        EXPECT_NE(CapabilityOfReplyBit(r), 33);

    CIntercom& icom = CIntercom::Current();
    icom.SetCapability(93, true);
    icom.SetCapability(33, true);
    // All ones: every mapped bit set, 93 and 33 untouched.
    Send(93, {}, std::vector<uint8_t>(13, 0xFF));
    EXPECT_TRUE(icom.HasCapability(15));
    EXPECT_TRUE(icom.HasCapability(100));
    EXPECT_EQ(frame.menuBuilds, 1);
    EXPECT_TRUE(link.answered.count(0));
    // All zero: 93 stays set, 33 stays set, 63 clear.
    ProgramReplyFlags().loggedIn = true;
    Send(93, {}, std::vector<uint8_t>(13, 0));
    EXPECT_TRUE(icom.HasCapability(93));
    EXPECT_TRUE(icom.HasCapability(33));
    EXPECT_FALSE(icom.HasCapability(15));
    EXPECT_FALSE(ProgramReplyFlags().loggedIn); // no capability 87
    // 12 bytes: reply bits 96..102 count as 0.
    std::vector<uint8_t> twelve(12, 0);
    twelve[65 / 8] |= 1 << (65 % 8); // reply bit 65 = capability 63
    Send(93, {}, twelve);
    EXPECT_TRUE(icom.HasCapability(63));
    EXPECT_TRUE(icom.HasCapability(64)); // forced by 63
    EXPECT_FALSE(icom.HasCapability(100));
    EXPECT_EQ(link.managerBuilds, 3);
}

TEST_F(HelloReplyTest, PriorityRanges)
{
    Send(98, {}, {1, 3, 1, 3, 0, 11});
    const CIntercom& icom = CIntercom::Current();
    EXPECT_EQ(icom.minIFBPriority, 1);
    EXPECT_EQ(icom.maxIFBPriority, 3);
    EXPECT_EQ(icom.minTrunkIFBPriority, 1);
    EXPECT_EQ(icom.maxTrunkIFBPriority, 3);
    EXPECT_EQ(icom.minTrunkPriority, 0);
    EXPECT_EQ(icom.maxTrunkPriority, 10);
    EXPECT_EQ(Count(98, 0), 1);
    // A short reply leaves the ranges.
    Send(98, {}, {5, 5});
    EXPECT_EQ(icom.minIFBPriority, 1);
}

TEST_F(HelloReplyTest, SystemConfigAndSizeTestAreStoredAsQueryData)
{
    Send(40, {}, std::vector<uint8_t>(SystemConfiguration::kBasicSize, 0));
    EXPECT_TRUE(link.answered.count(1));
    EXPECT_NO_THROW((void)std::any_cast<SystemConfiguration>(link.query.at(1)));
    std::vector<uint8_t> result(SizeTestResult::kSize, 0);
    result[0] = 0x02;
    Send(92, {1}, result);
    EXPECT_TRUE(link.answered.count(12));
    EXPECT_EQ(std::any_cast<SizeTestResult>(link.query.at(12)).resultFlags, 0x02);
    EXPECT_EQ(frame.window.Messages().back().msg, 0x841Cu);
}

TEST_F(HelloReplyTest, ConnectReplyCarriesAHello)
{
    EmuHelloConfig config;
    config.rn9xMarker = 1;
    auto bytes = EmuShortHello(config);
    bytes.insert(bytes.begin(), 0x9E);
    Send(219, {}, bytes);
    EXPECT_TRUE(frame.refused);
    frame.refused = false;
    Send(219, {}, {0x41, 1, 2});
    EXPECT_FALSE(frame.refused);
}

} // namespace
