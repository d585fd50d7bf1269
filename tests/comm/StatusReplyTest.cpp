// Status and card replies: the memory dump copies only what came, LUMO
// sub-records are read within their own length.

#include <gtest/gtest.h>

#include <vector>

#include "ReplyFakes.h"
#include "comm/ReplyFamilies.h"
#include "platform/WindowMessages.h"
#include "diagnostics/LUMOCard.h"
#include "model/MEROeditDoc.h"
#include "icom/Intercom.h"

namespace {
struct StatusReplyRig {
    StatusReplyRig()
    {
        doc.CreateDocumentData(0);
        context.doc = &doc;
        context.icom = &CIntercom::Current();
    }
    void Run(ReplyHandler handler, int code, std::vector<uint8_t> req, std::vector<uint8_t> rep)
    {
        pair.request.code = pair.reply.code = code;
        std::copy(req.begin(), req.end(), pair.request.data.begin());
        pair.request.length = uint32_t(req.size());
        std::copy(rep.begin(), rep.end(), pair.reply.data.begin());
        pair.reply.length = uint32_t(rep.size());
        handler(pair, context, 0);
    }
    CMEROeditDoc doc;
    ReplyContext context;
    CMERODualMsg pair;
};
} // namespace

TEST(StatusReplies, MemoryDumpCopiesWhatTheReplyCarried)
{
    StatusReplyRig f;
    f.doc.m_deviceMemory.fill(0xEE);
    // 200 bytes asked for, 3 received.
    f.Run(OnDeviceMemoryReply, 39, {0, 0, 0, 0, 0, 0, 0, 200}, {1, 2, 3});
    EXPECT_EQ(f.doc.m_deviceMemory[2], 3);
    EXPECT_EQ(f.doc.m_deviceMemory[3], 0xEE);
    EXPECT_EQ(f.doc.m_deviceMemoryLength, 3u) << "the dump shows what follows as missing";
    // A reply longer than asked for counts only the bytes asked for.
    f.Run(OnDeviceMemoryReply, 39, {0, 0, 0, 0, 0, 0, 0, 4}, {9, 9, 9, 9, 9, 9});
    EXPECT_EQ(f.doc.m_deviceMemoryLength, 4u);
}

TEST(StatusReplies, VersionRefusedAndMachineStatus)
{
    StatusReplyRig f;
    f.pair.reply.nak = 1;
    f.Run(OnMachineVersionReply, 38, {0, 0, 0}, {'A'});
    EXPECT_TRUE(f.doc.m_versionTexts.empty());
    f.pair.reply.nak = 0;
    f.Run(OnMachineVersionReply, 38, {1, 0, 4}, {'V', '2'});
    EXPECT_EQ(f.doc.m_versionTexts.at((1u << 16) | 5u), "V2");
    ASSERT_GT(f.doc.m_liveStatusCount, 3);
    f.Run(OnMachineStatusReply, 35, {0, 0, 1, 0, 2}, {7, 8});
    EXPECT_EQ(f.doc.m_liveStatus[2].status, 7);
    EXPECT_EQ(f.doc.m_liveStatus[3].status, 8);
    f.Run(OnMachineStatusReply, 35, {0, 0, 1, 0, 2}, {9}); // short: ignored
    EXPECT_EQ(f.doc.m_liveStatus[2].status, 7);
}

TEST(StatusReplies, LumoSubRecordCutShortStoresNothing)
{
    StatusReplyRig f;
    CIntercom& icom = CIntercom::Current();
    const bool had = icom.HasCapability(63);
    icom.SetCapability(63, true);
    ASSERT_GT(f.doc.m_cardTable.size(), 1u);
    f.doc.m_cardTable[1].cardType = 5;
    f.doc.m_cardTable[1].channels = 4;
    // Slot 1: sub-record 255 claims 12 bytes but the reply ends after 4.
    f.Run(OnLUMOCardConfigReply, 212, {0, 0, 0, 1}, {0x01, 0, 1, 255, 12, 10, 0, 0, 1});
    const LUMOCardConfig* c = f.doc.GetLUMOCardConfig(1, 0);
    EXPECT_TRUE(c == nullptr || c->cardAddress == 0);
    // A 4-channel card has channels 0 to 3: channels 5 and 4 are skipped,
    // channel 3 is stored.
    f.Run(OnLUMOCardConfigReply, 212, {0, 0, 0, 1},
          {0x01, 0, 3, 5, 7, 1, 2, 3, 4, 9, 9, 9, 4, 7, 1, 2, 3, 5, 9, 9, 9, 3, 7, 10, 0, 0, 2, 1, 2, 3});
    c = f.doc.GetLUMOCardConfig(1, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->deviceAddress[5], 0u);
    EXPECT_EQ(c->deviceAddress[4], 0u);
    EXPECT_EQ(c->rateIndex[4], 0);
    EXPECT_EQ(c->deviceAddress[3], 0x0A000002u);
    EXPECT_EQ(c->rateIndex[3], 3);
    icom.SetCapability(63, had);
}

namespace {

// The document's shell as far as the card replies use it: the frame's
// registered progress window.
struct ProgressShell : DocumentShell {
    int GetAppMode() const override { return kAppModeOnline; }
    MessageTarget* MainWindow() override { return nullptr; }
    MessageTarget* ProgressWindow() override { return withProgress ? &progress : nullptr; }
    void PushUndoRecord(std::unique_ptr<CUndoEntry>) override {}
    bool withProgress = true;
    RecordingMessageTarget progress;
};

struct CardFrame : FakeReplyFrame {
    void ClearCardTypesRequest() override { ++cardTypesAnswered; }
    int cardTypesAnswered = 0;
};

struct CardFixture : StatusReplyRig {
    CardFixture()
    {
        had63 = CIntercom::Current().HasCapability(63);
        CIntercom::Current().SetCapability(63, true);
        doc.SetShell(&shell);
        context.frame = &frame;
        for (int slot : {1, 2}) {
            doc.m_cardTable[size_t(slot)].cardType = 5;
            doc.m_cardTable[size_t(slot)].channels = 8;
        }
    }
    ~CardFixture()
    {
        doc.SetShell(nullptr);
        CIntercom::Current().SetCapability(63, had63);
    }
    bool had63 = false;
    ProgressShell shell;
    CardFrame frame;
};

} // namespace

TEST(StatusReplies, LumoConfigSetClearsPresentCardsAndCountsEachStep)
{
    CardFixture f;
    for (int slot : {1, 2}) {
        LUMOCardConfig* c = f.doc.GetLUMOCardConfig(slot, 1);
        ASSERT_NE(c, nullptr);
        c->cardChanged = c->addressChanged = c->networkChanged = 1;
    }
    // Slots 1..3, present 1 and 3 (3 holds no LUMO card).
    f.Run(OnLUMOCardConfigSetReply, 213, {0, 0, 0, 3, 0x05}, {});
    EXPECT_EQ(f.doc.GetLUMOCardConfig(1, 0)->addressChanged, 0);
    EXPECT_EQ(f.doc.GetLUMOCardConfig(2, 0)->addressChanged, 1);
    const auto steps = f.shell.progress.Messages();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].msg, Msg::ProgressStep);
    EXPECT_TRUE(f.frame.status.empty());
    // A count of 0 does nothing.
    f.Run(OnLUMOCardConfigSetReply, 213, {0, 0, 0, 0, 0xFF}, {});
    EXPECT_EQ(f.shell.progress.Messages().size(), 2u);
}

TEST(StatusReplies, CardTypesAnswerTheFramesRequest)
{
    CardFixture f;
    f.doc.GetLUMOCardConfig(2, 1)->cardAddress = 7;
    // Slot 2 turns from a LUMO card into type 3: its records go.
    f.Run(OnCardTypesReply, 214, {0, 1, 0, 1}, {3, 0, 4, 0, 0});
    EXPECT_EQ(f.doc.m_lumoConfigs.count(2), 0u);
    EXPECT_EQ(f.frame.cardTypesAnswered, 1);
    ASSERT_FALSE(f.frame.status.empty());
    EXPECT_EQ(f.frame.status.front(), (std::pair<uintptr_t, intptr_t>{1028, 1}));
    // Differently sized: ignored, the request stays open.
    f.Run(OnCardTypesReply, 214, {0, 1, 0, 1}, {3, 0, 4, 0});
    EXPECT_EQ(f.frame.cardTypesAnswered, 1);
}

TEST(StatusReplies, LumoFieldsOnlyWithinTheirSubRecord)
{
    CardFixture f;
    // Slot 1: a network sub-record of 8 bytes carries addresses 1 and 2
    // only; then a channel sub-record of 5 bytes carries the address and
    // setting A only.
    f.Run(OnLUMOCardConfigReply, 212, {0, 0, 0, 1},
          {0x01, 0, 2, 255, 8, 10, 0, 0, 1, 255, 255, 0, 0, 3, 5, 192, 168, 0, 9, 4});
    const LUMOCardConfig* c = f.doc.GetLUMOCardConfig(1, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->cardAddress, 0x0A000001u);
    EXPECT_EQ(c->netMask, 0xFFFF0000u);
    EXPECT_EQ(c->gateway, 0u);
    EXPECT_EQ(c->deviceAddress[3], 0xC0A80009u);
    EXPECT_EQ(c->deviceType[3], 4);
    EXPECT_EQ(c->deviceChannel[3], 0);
    // A pending user edit survives.
    LUMOCardConfig* edit = f.doc.GetLUMOCardConfig(1, 0);
    edit->cardAddress = 99;
    edit->addressChanged = 1;
    f.Run(OnLUMOCardConfigReply, 212, {0, 0, 0, 1}, {0x01, 0, 1, 255, 4, 10, 0, 0, 2});
    EXPECT_EQ(edit->cardAddress, 99u);
}

// The card types reply names card slots from 1; a port asks the card of the
// slot that serves it, not its neighbour.
TEST(StatusReplies, CardFlagsReachThePortsOfTheirOwnCard)
{
    CardFixture f;
    CIntercom& icom = CIntercom::Current();
    const CIntercom before = icom;
    icom.DistributePortsOverFrames();
    icom.RecalcSlotLayout();
    // Card slots 1 to 3: only the second reports flag 4.
    f.Run(OnCardTypesReply, 214, {0, 0, 0, 3}, {3, 0, 8, 0, 0, 3, 0, 8, 0, 4, 3, 0, 8, 0, 0});
    ASSERT_EQ(f.doc.m_cardTable[2].flags, 0x0004);
    int onFlaggedCard = 0, onOtherCards = 0;
    for (int port = 1; port <= icom.numPorts; ++port) {
        const int servingSlot = icom.portSlot[size_t(port) - 1] + 1;
        if (servingSlot > 3)
            continue;
        SCOPED_TRACE(port);
        EXPECT_EQ(f.doc.IsPortCardFlag4(port), servingSlot == 2 ? 1 : 0);
        ++(servingSlot == 2 ? onFlaggedCard : onOtherCards);
    }
    EXPECT_GT(onFlaggedCard, 0);
    EXPECT_GT(onOtherCards, 0);
    icom = before;
}

// A bus expander's link record is announced to the views only when a reply
// changed it; the code itself is always passed on.
TEST(StatusReplies, BusExpanderLinksAnnounceOnlyAChangedRecord)
{
    const CIntercom before = CIntercom::Current();
    struct Dispatching : ReplyFixtureBase {
        Dispatching() { RegisterStatusReplies(table); }
    } f;
    // Card 3: active 1, standby 0, 8 channels on A and 4 on B, first
    // channels 1 and 17, link word 0x1234, hops 2 and 3.
    const std::vector<uint8_t> shortForm = {1, 0, 0, 8, 0x80, 4, 0, 0, 0, 16, 0x12, 0x34, 2, 3};
    std::vector<uint8_t> otherCount = shortForm;
    otherCount[3] = 9;
    std::vector<uint8_t> longForm(31, 0);
    longForm[2] = 1;   // active
    longForm[11] = 8;  // link A channels
    longForm[20] = 4;  // link B channels
    longForm[29] = 2;  // link C channels
    longForm[30] = 5;  // link C hops
    std::vector<uint8_t> otherHopsC = longForm;
    otherHopsC[30] = 6;
    struct Step {
        const char* name;
        int code;
        std::vector<uint8_t> reply;
        bool announced;
    };
    const Step steps[] = {
        {"a first record", 196, shortForm, true},
        {"the same record again", 196, shortForm, false},
        {"a channel count changed", 196, otherCount, true},
        {"the long form", 272, longForm, true},
        {"the long form again", 272, longForm, false},
        {"only the third link's hops changed", 272, otherHopsC, true},
        {"a reply of the wrong size", 272, shortForm, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        f.frame.status.clear();
        f.Send(s.code, {0x00, 0x02}, s.reply);
        std::vector<std::pair<uintptr_t, intptr_t>> expected;
        if (s.announced)
            expected.push_back({1028, 0});
        expected.push_back({uintptr_t(s.code), 0});
        if (s.reply.size() != (s.code == 272 ? 31u : 14u))
            expected.clear();
        EXPECT_EQ(f.frame.status, expected);
    }
    EXPECT_EQ(f.doc.m_busExpanderLinks[3].hopsC, 6);
    CIntercom::Current() = before;
}
