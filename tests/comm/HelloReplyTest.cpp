#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <map>
#include <chrono>
#include <functional>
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
        int extended = 0;
        if (!record.valid) {
            // A layout the program cannot hold never reaches the checks.
            EXPECT_NE(c.expected, kHelloAcceptable);
            continue;
        }
        EXPECT_EQ(ValidateHelloRecord(record, 0, extended), c.expected);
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

// The family of the description in use (VIRN here) is the intercom's only
// once its hello is accepted outside FILE mode: with the description that
// hello makes current, or, when the hello matches the description in use
// (the comparison leaves the family out), taken beside its status word. A
// refused device and any hello in FILE mode leave it.
TEST_F(HelloReplyTest, TheFamilyComesOnlyWithAnAcceptedDescription)
{
    using Family = std::array<int32_t, 5>; // VIRN, MERO, RN9X, MERO slave, DALVEX
    const auto familyOf = [](const CIntercom& icom) {
        return Family{icom.isVirn, icom.isMero, icom.isRn9x, icom.isMeroSlave, icom.isDalvex};
    };
    const Family virn{1, 0, 0, 0, 0};
    const Family mero{0, 1, 0, 0, 0};
    struct Case {
        const char* name;
        int appMode;
        bool matching; // the hello's description is in use already
        void (*announce)(EmuHelloConfig&);
        Family family;
    };
    const Case cases[] = {
        {"a refused slave controller", kAppModeOnline, false,
         [](EmuHelloConfig& h) { h.numPorts = h.portsA = h.portsB = 0; }, virn},
        {"a refused RN9X", kAppModeOnline, false, [](EmuHelloConfig& h) { h.rn9xMarker = 1; }, virn},
        {"an accepted MERO hello in FILE mode", kAppModeFile, false, [](EmuHelloConfig&) {}, virn},
        {"the first accepted hello", kAppModeOnline, false, [](EmuHelloConfig&) {}, mero},
        {"a hello matching the description in use", kAppModeOnline, true, [](EmuHelloConfig&) {}, mero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetHelloSequence();
        link = FakeReplyLink();
        frame.appMode = c.appMode;
        frame.synchronised = false;
        frame.refused = false;
        EmuHelloConfig config;
        c.announce(config);
        const auto hello = EmuShortHello(config);
        CIntercom::Current() = CIntercom();
        if (c.matching) {
            for (int i = 0; i < 12 && link.confirmations == 0; ++i) {
                Send(1, {}, hello);
                link.answered.insert({0, 1, 2, 3, 4, 17, 18, 20, 21});
            }
            ASSERT_GT(link.confirmations, 0);
        }
        CIntercom& icom = CIntercom::Current();
        icom.isVirn = 1;
        icom.isMero = icom.isRn9x = icom.isMeroSlave = icom.isDalvex = 0;
        const int builds = link.managerBuilds;

        ASSERT_TRUE(Send(1, {}, hello));
        EXPECT_EQ(familyOf(CIntercom::Current()), c.family);
        if (c.matching) {
            EXPECT_EQ(link.managerBuilds, builds) << "taken without a rebuild";
        }
    }
}

// A hello that announces a setup-file request asks about it only where the
// frame fetches the request (SERVER mode support on, capability 22 in the
// description in use), and while a request is queued at most once a poll
// period: two hellos in a row, the query sent between them.
TEST_F(HelloReplyTest, AnAnnouncedFileRequestIsAskedAboutWhereItIsFetchedAndOnceAPeriodWhileQueued)
{
    using namespace std::chrono_literals;
    constexpr int kSlotFileRequest = 6;
    struct Case {
        const char* name;
        bool support, capability, queued;
        std::chrono::milliseconds period;
        size_t queries;
    };
    const Case cases[] = {
        {"SERVER mode support off", false, true, false, 1000ms, 0},
        {"without capability 22", true, false, false, 1000ms, 0},
        {"nothing queued: after each hello", true, true, false, 1000ms, 2},
        {"a request queued: once in the period", true, true, true, 1000ms, 1},
        {"a request queued: once in each period", true, true, true, 0ms, 2},
    };
    EmuHelloConfig config;
    config.statusFlags = kEmuHelloFileRequest;
    frame.appMode = kAppModeFile;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetHelloSequence();
        link.queued.clear();
        link.answered.clear();
        frame.serverModeSupport = c.support;
        CIntercom::Current().SetCapability(22, c.capability);
        link.period = c.period;
        if (c.queued)
            link.MarkAnswered(kSlotFileRequest);
        for (int hello = 0; hello < 2; ++hello) {
            ASSERT_TRUE(Send(1, {}, EmuShortHello(config)));
            link.pending.erase(kSlotFileRequest); // the worker sent it
        }
        EXPECT_EQ(std::count(link.queued.begin(), link.queued.end(), std::pair<int, uint32_t>{kSlotFileRequest, 0}),
                  std::ptrdiff_t(c.queries));
    }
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

// With capability 58 each hello that matches the description compares its
// alpha stamps with the counters held; a stamp that differs asks for the
// counters of its alpha set (manager slot 259 + set - 1, the local intercom
// and every matrix). A counter held for no set equals nothing, so after
// the caches were cleared even stamps of 0 ask.
TEST_F(HelloReplyTest, AlphaStampsAskForTheCountersThatDiffer)
{
    struct Case {
        const char* name;
        uint16_t alphaSize;
        bool severalSizes; // capability 57
        std::map<int, uint16_t> held;
        std::array<uint16_t, 3> stamps;
        std::vector<int> asked; // manager slots
    };
    const Case cases[] = {
        {"nothing held: a stamp of 0 asks", 4, false, {}, {0, 0, 0}, {259}},
        {"the held counter equals the stamp", 4, false, {{1, 0}}, {0, 9, 9}, {}},
        {"the stamp moved", 4, false, {{1, 3}}, {4, 3, 3}, {259}},
        {"only the stamp of the alpha size in use", 6, false, {{1, 7}}, {0, 0, 0}, {260}},
        {"several sizes: every stamp compared", 4, true, {{2, 5}}, {0, 5, 1}, {259, 261}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmuHelloConfig config;
        config.alphaSize = c.alphaSize;
        // The start-up sequence and the rebuild for this description first.
        const auto settling = EmuVersionedHello(config);
        link.confirmations = 0;
        for (int i = 0; i < 12 && link.confirmations == 0; ++i) {
            Send(171, {}, settling);
            link.answered.insert({0, 1, 2, 3, 4, 17, 18, 20, 21});
        }
        ASSERT_GT(link.confirmations, 0);
        CIntercom::Current().SetCapability(58, true);
        CIntercom::Current().SetCapability(57, c.severalSizes);
        link.heldSet = c.held;
        link.upTo.clear();

        config.alphaStamps = c.stamps;
        ASSERT_TRUE(Send(171, {}, EmuVersionedHello(config)));
        std::vector<int> asked;
        for (const auto& [slot, n] : link.upTo) {
            asked.push_back(slot);
            EXPECT_EQ(n, uint32_t(CIntercom::Current().maxMatrices) + 1) << "the local intercom and each matrix";
        }
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(link.latestSet, (std::map<int, uint16_t>{{1, c.stamps[0]}, {2, c.stamps[1]}, {3, c.stamps[2]}}));
    }

    // Without capability 58 the stamps ask nothing.
    CIntercom::Current().SetCapability(58, false);
    link.heldSet.clear();
    link.upTo.clear();
    Send(171, {}, EmuVersionedHello(EmuHelloConfig{}));
    EXPECT_TRUE(link.upTo.empty());
}

// While a setup file is read or written, nothing changes the description's
// capabilities or priorities: a restart report resets and asks nothing, and
// an answer to the capabilities or priorities query is not taken. The first
// hello after the pass goes on with the start-up sequence and asks again.
TEST_F(HelloReplyTest, CapabilitiesAndPrioritiesStayWhileAFileIsWalked)
{
    constexpr uint16_t kRestart = 0x01;
    constexpr uint16_t kCapabilitiesFlag = 0x04;
    constexpr int kSlotCapabilities = 0;
    constexpr int kSlotPriorities = 4;
    const auto hello = [](uint16_t status) {
        EmuHelloConfig config;
        config.statusFlags = status;
        return EmuVersionedHello(config);
    };
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        uint16_t statusAfter; // of the first hello after the pass
        int askedAfter;       // the query slot it asks
    };
    const Case cases[] = {
        {"a restart report without the capabilities flag", [&] { Send(171, {}, hello(kRestart)); },
         kCapabilitiesFlag, kSlotCapabilities},
        {"the intercom's capabilities", [&] { Send(93, {}, std::vector<uint8_t>(13, 0)); }, kCapabilitiesFlag,
         kSlotCapabilities},
        {"the intercom's priority ranges", [&] { Send(98, {}, {2, 1, 2, 1, 2, 1}); }, 0, kSlotPriorities},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetHelloSequence();
        CIntercom::Current() = CIntercom();
        link.answered.clear();
        frame.synchronised = false;
        link.confirmations = 0;
        for (int i = 0; i < 12 && link.confirmations == 0; ++i) {
            Send(171, {}, hello(0));
            link.answered.insert({0, 1, 2, 3, 4, 17, 18, 20, 21});
        }
        ASSERT_GT(link.confirmations, 0);
        CIntercom& icom = CIntercom::Current();
        icom.SetCapability(5, true); // the priority ranges are asked for
        icom.SetCapability(13, true);
        const CIntercom before = icom;
        link.queued.clear();
        link.pending.clear();
        {
            const FilePassMark pass(doc);
            c.meanwhile();
            Send(171, {}, hello(0));
            EXPECT_TRUE(CIntercom::IsSameAs(icom, before));
            EXPECT_EQ(icom.minIFBPriority, before.minIFBPriority);
            EXPECT_EQ(icom.maxTrunkPriority, before.maxTrunkPriority);
            EXPECT_FALSE(link.pending.count(kSlotCapabilities) || link.pending.count(kSlotPriorities));
        }
        Send(171, {}, hello(c.statusAfter));
        EXPECT_TRUE(link.pending.count(c.askedAfter)) << "not asked again after the pass";
    }
}

// The counter reply: request alpha set, first matrix, matrix count; reply
// the counters per matrix, then theirs. Every list that exists and whose
// held counter differs (or is not held) is queued to be read again; the
// set's stamp becomes the held one.
TEST_F(HelloReplyTest, AlphaCounterReplyQueuesTheListsThatChanged)
{
    const auto key = [](int set, int matrix, int kind) { return uint32_t(set << 16 | matrix << 8 | kind); };
    link.latestSet[2] = 44;
    link.held[key(2, 0, 0)] = 5; // ports as read: unchanged
    link.held[key(2, 0, 1)] = 6; // party lines: moved to 7
    // Matrix 0: ports 5, party lines 7, IFBs 1 (not held), special
    // functions 9 (no such list); matrix 1: ports 2, matrix alphas 3 (only
    // the local intercom has them).
    std::vector<uint8_t> reply = {8};
    for (uint16_t counter : {5, 7, 1, 0, 0, 0, 9, 0, /* matrix 1 */ 2, 0, 0, 0, 0, 0, 0, 3}) {
        reply.push_back(uint8_t(counter >> 8));
        reply.push_back(uint8_t(counter));
    }
    ASSERT_TRUE(Send(209, {2, 0, 0, 0, 2}, reply));
    EXPECT_EQ(link.heldSet, (std::map<int, uint16_t>{{2, 44}}));
    const std::vector<uint32_t> queued = {key(2, 0, 1), key(2, 0, 2), key(2, 0, 3), key(2, 0, 4), key(2, 0, 5),
                                          key(2, 0, 7), key(2, 1, 0), key(2, 1, 1), key(2, 1, 2), key(2, 1, 3),
                                          key(2, 1, 4), key(2, 1, 5)};
    EXPECT_EQ(link.reread, queued);
    EXPECT_EQ(link.latest.count(key(2, 0, 6)), 0u) << "no counter kept for a list the intercom does not have";
    EXPECT_EQ(link.latest.at(key(2, 0, 1)), 7);
    EXPECT_EQ(link.latest.at(key(2, 1, 0)), 2);

    // A cut reply queues what came in full and nothing after.
    link.reread.clear();
    ASSERT_TRUE(Send(209, {2, 0, 0, 0, 2}, {8, 0, 5, 0, 7, 0}));
    EXPECT_EQ(link.reread, (std::vector<uint32_t>{key(2, 0, 1)}));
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
