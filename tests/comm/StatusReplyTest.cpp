// Status and card replies: the memory dump copies only what came, LUMO
// sub-records are read within their own length.

#include <gtest/gtest.h>

#include <vector>

#include "comm/ReplyFamilies.h"
#include "diagnostics/LUMOCard.h"
#include "model/MEROeditDoc.h"
#include "setup/Intercom.h"

namespace {
struct Fixture {
    Fixture()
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
    Fixture f;
    f.doc.m_deviceMemory.fill(0xEE);
    // 200 bytes asked for, 3 received.
    f.Run(OnDeviceMemoryReply, 39, {0, 0, 0, 0, 0, 0, 0, 200}, {1, 2, 3});
    EXPECT_EQ(f.doc.m_deviceMemory[2], 3);
    EXPECT_EQ(f.doc.m_deviceMemory[3], 0xEE);
}

TEST(StatusReplies, VersionRefusedAndMachineStatus)
{
    Fixture f;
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
    Fixture f;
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
    // Channel 5 on a 4-channel card skipped, channel 4 stored.
    f.Run(OnLUMOCardConfigReply, 212, {0, 0, 0, 1},
          {0x01, 0, 2, 5, 7, 1, 2, 3, 4, 9, 9, 9, 4, 7, 10, 0, 0, 2, 1, 2, 3});
    c = f.doc.GetLUMOCardConfig(1, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->deviceAddress[5], 0u);
    EXPECT_EQ(c->deviceAddress[4], 0x0A000002u);
    EXPECT_EQ(c->rateIndex[4], 3);
    icom.SetCapability(63, had);
}
