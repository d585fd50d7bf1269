#include <gtest/gtest.h>

#include "ReplyFakes.h"
#include "model/Keypanel.h"
#include "model/Port.h"

namespace {

struct PortReplyTest : ReplyFixtureBase, ::testing::Test {
    CKeypanel& Panel(int port) { return *doc.m_keypanels.Get(port); }
};

TEST_F(PortReplyTest, OptionFlagsByCode)
{
    struct Case {
        int code;
        int CKeypanel::*field;
    };
    const Case cases[] = {{244, &CKeypanel::doNotInterrupt}, {48, &CKeypanel::setupRestrict},
                          {21, &CKeypanel::toneEnable},      {109, &CKeypanel::bhvDialoutRestrict},
                          {172, &CKeypanel::keypanelPrivacy}, {120, &CKeypanel::portIsBHV},
                          {123, &CKeypanel::portIsActiveDevice}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Ports 3..12: bits 0b0000'0101, 0b0000'0010 -> ports 3, 5 and 12.
        Send(c.code, {0, 2, 0, 10}, {0x05, 0x02});
        for (int port = 1; port <= 14; ++port)
            EXPECT_EQ(Panel(port).*c.field, port == 3 || port == 5 || port == 12) << port;
    }
}

TEST_F(PortReplyTest, PendingOptionEditSurvives)
{
    doc.m_keypanels.Get(1)->toneEnable = 0;
    doc.m_keypanels.Get(1)->toneEnableChanged = 1;
    Send(21, {0, 0, 0, 2}, {0x03});
    EXPECT_EQ(Panel(1).toneEnable, 0);
    EXPECT_EQ(Panel(2).toneEnable, 1);
    EXPECT_EQ(Count(1028, 2), 1);
    EXPECT_EQ(Count(1028, 1), 0);
}

TEST_F(PortReplyTest, RangeBeyondThePortsIsSkippedItemByItem)
{
    // Ports 135..138 of 136: the last two are skipped alone.
    Send(21, {0, 134, 0, 4}, {0x0F});
    EXPECT_EQ(Panel(135).toneEnable, 1);
    EXPECT_EQ(Panel(136).toneEnable, 1);
}

TEST_F(PortReplyTest, PortPrioritiesTwoPerByte)
{
    Send(5, {0, 0, 0, 3}, {0x21, 0x03});
    EXPECT_EQ(doc.m_ports.Get(1)->ifbPriority, 1);
    EXPECT_EQ(doc.m_ports.Get(2)->ifbPriority, 2);
    EXPECT_EQ(doc.m_ports.Get(3)->ifbPriority, 3);
    doc.m_ports.Get(1)->trunkPriorityChanged = 1;
    Send(52, {0, 0, 0, 2}, {0x77});
    EXPECT_EQ(doc.m_ports.Get(1)->trunkPriority, 1);
    EXPECT_EQ(doc.m_ports.Get(2)->trunkPriority, 7);
    // A reply too short for its ports stops where its bytes end.
    Send(54, {0, 0, 0, 4}, {0x55});
    EXPECT_EQ(doc.m_ports.Get(2)->trunkIfbPriority, 5);
    EXPECT_EQ(doc.m_ports.Get(3)->trunkIfbPriority, 1);
}

std::vector<uint8_t> Packed(const KeyAssn& a)
{
    const auto w = a.PackWire();
    return {w[0], w[1], w[2]};
}

TEST_F(PortReplyTest, KeypanelKeysFixedReply)
{
    std::vector<uint8_t> reply;
    const KeyAssn talk{2, 5, 0}, listen{2, 9, 0};
    for (int page = 0; page < 4; ++page) {
        for (int key = 0; key < 16; ++key)
            for (int level = 0; level < 2; ++level) {
                const auto b = Packed(page == 1 && key == 3 && level == 0 ? talk : KeyAssn::Empty());
                reply.insert(reply.end(), b.begin(), b.end());
            }
        for (int key = 0; key < 16; ++key) {
            const auto b = Packed(page == 1 && key == 3 ? listen : KeyAssn::Empty());
            reply.insert(reply.end(), b.begin(), b.end());
        }
    }
    ASSERT_EQ(reply.size(), 576u);
    // Differently sized: ignored.
    Send(27, {0, 6}, std::vector<uint8_t>(reply.begin(), reply.end() - 1));
    EXPECT_EQ(doc.GetPortKeyAssn(7, 1, 1, 3, 0), KeyAssn::Empty());
    Send(27, {0, 6}, reply);
    EXPECT_EQ(doc.GetPortKeyAssn(7, 1, 1, 3, 0), talk);
    EXPECT_EQ(doc.GetPortKeyAssn(7, 0, 1, 3, 0), listen);
    EXPECT_EQ(Count(1028, 0), 1);
    EXPECT_EQ(frame.refreshedPorts, std::vector<int>{7});
}

TEST_F(PortReplyTest, KeyAssignmentsWithMoreLevelsThanHeldKeepAlignment)
{
    // The intercom sends 3 talk and 2 listen levels; the program holds 2 and 1.
    const KeyAssn a{2, 11, 0}, b{2, 12, 0}, extra{2, 99, 0}, l0{2, 21, 0}, lx{2, 98, 0};
    std::vector<uint8_t> reply{3, 2};
    for (int key = 0; key < 2; ++key)
        for (const auto& v : {a, b, extra, l0, lx}) {
            auto p = Packed(KeyAssn{v.assnClass, uint16_t(v.number + key), 0});
            reply.insert(reply.end(), p.begin(), p.end());
        }
    Send(179, {0, 1, 0, 4, 2}, reply);
    for (int key = 0; key < 2; ++key) {
        SCOPED_TRACE(key);
        EXPECT_EQ(doc.GetPortKeyAssn(2, 1, 0, 4 + key, 0), (KeyAssn{2, uint16_t(11 + key), 0}));
        EXPECT_EQ(doc.GetPortKeyAssn(2, 1, 0, 4 + key, 1), (KeyAssn{2, uint16_t(12 + key), 0}));
        EXPECT_EQ(doc.GetPortKeyAssn(2, 0, 0, 4 + key, 0), (KeyAssn{2, uint16_t(21 + key), 0}));
    }
}

TEST_F(PortReplyTest, KeyAssignmentsSurvivePendingEditAndShortReplies)
{
    const KeyAssn mine{2, 40, 0};
    doc.SetKeyAssignment(0, 1, mine, 1, 0, 0, 1);
    auto p = Packed(KeyAssn{2, 41, 0});
    std::vector<uint8_t> reply{1, 0};
    reply.insert(reply.end(), p.begin(), p.end());
    reply.insert(reply.end(), p.begin(), p.begin() + 2); // key 1 cut short
    Send(179, {0, 0, 0, 0, 2}, reply);
    EXPECT_EQ(doc.GetPortKeyAssn(1, 1, 0, 0, 0), mine);
    EXPECT_EQ(doc.GetPortKeyAssn(1, 1, 0, 1, 0), KeyAssn::Empty());
}

TEST_F(PortReplyTest, KeyLabelsOnlyWhereEnabled)
{
    std::vector<uint8_t> reply{0x02};
    for (char c : std::string("LABEL  1"))
        reply.push_back(uint8_t(c));
    Send(242, {0, 0, 0, 0, 2}, reply);
    EXPECT_EQ(Count(242, 0), 0);
    CIntercom::Current().SetCapability(77, true) /* key labels */;
    Send(240, {0, 0, 0, 1}, {0x01});
    Send(242, {0, 0, 0, 0, 2}, reply);
    std::string text;
    doc.GetPortKeyLabelText(1, text, 0, 1);
    EXPECT_EQ(text, "LABEL  1");
    EXPECT_EQ(Count(242, 0), 1);
    // The present label's text missing: nothing read past the reply.
    Send(242, {0, 0, 0, 2, 1}, {0x01, 'A'});
}

TEST_F(PortReplyTest, KeyRestrictBitStream)
{
    // Port 1: page 0 talk bits of keys 0..15, then listen bits.
    std::vector<uint8_t> reply(4 * 4, 0);
    reply[0] = 0x01;   // talk restrict key 0
    reply[2] = 0x02;   // listen restrict key 1
    doc.SetKeyRestrict(1, 1, 0, 1, 3, 1); // a pending user edit on key 3
    Send(25, {0, 0, 0, 1}, reply);
    EXPECT_TRUE(doc.IsKeyRestricted(1, 0, 0, 1));
    EXPECT_TRUE(doc.IsKeyRestricted(1, 0, 1, 0));
    EXPECT_FALSE(doc.IsKeyRestricted(1, 0, 0, 0));
    EXPECT_TRUE(doc.IsKeyRestricted(1, 0, 3, 1));
    Send(174, {0, 0, 0, 1}, reply);
    EXPECT_TRUE(doc.IsKeyLatchDisabled(1, 0, 0, 1));
}

TEST_F(PortReplyTest, PortStatusClearAcceptsAnEmptyReply)
{
    Send(136, {}, {});
    Send(136, {}, {7});
    EXPECT_EQ(Count(136, 0), 1);
    EXPECT_EQ(Count(136, 7), 1);
}

} // namespace
