/*
 * Sends replies about ports, keypanels and related lists and checks what they leave in the
 * document. Each Send pairs the request that was asked with its reply: the request usually gives
 * the range and the reply the values, so a handler needs both to know how many bytes to expect.
 * The rows built by ValueRows run three times: as they are, with a reply one byte short or long,
 * and against pending user edits. Those loops use a new ReplyFixtureBase per run, so that nothing
 * carries over. Ports count from zero on the wire and from one in the getters, so bytes 0, 2 mean
 * port 3.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "WireBytes.h"
#include "ReplyFakes.h"
#include "comm/RequestContext.h"
#include "icom/ItemSpec.h"
#include "model/KPPassword.h"
#include "model/Keypanel.h"
#include "model/KeypanelConfiguration.h"
#include "model/PartyLine.h"
#include "model/PgmLstnSrc.h"
#include "model/Port.h"
#include "resources/KPScreenSaver.h"
#include "resources/VoxSettings.h"

namespace {

struct PortReplyTest : ReplyFixtureBase, ::testing::Test {
    CKeypanel& Panel(int port) { return *doc.m_keypanels.Get(port); }
};

TEST_F(PortReplyTest, OptionFlagsByCode)
{
    struct Case {
        int code;
        // A pointer to member lets one loop check a different flag for each code, so a new flag
        // needs just another row.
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
        // The loop also covers ports 1, 2, 13 and 14, which lie outside the requested range, to
        // catch bits that land too early or too late. Bits count from the low end: bit 1 of the
        // second byte is the tenth port asked for, port 12.
        for (int port = 1; port <= 14; ++port)
            EXPECT_EQ(Panel(port).*c.field, port == 3 || port == 5 || port == 12) << port;
    }
}

TEST_F(PortReplyTest, PendingOptionEditSurvives)
{
    doc.m_keypanels.Get(1)->toneEnable = 0;
    doc.m_keypanels.Get(1)->toneEnableChanged = 1;
    // Both bits are set, so port 1 stays 0 purely because of its pending mark. The change message
    // carries the port number and is sent for port 2 alone.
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
    // The low half of a byte comes first: 0x21 gives 1 to port 1 and 2 to port 2. An odd count
    // leaves the high half of the last byte unused.
    Send(5, {0, 0, 0, 3}, {0x21, 0x03});
    EXPECT_EQ(doc.m_ports.Get(1)->ifbPriority, 1);
    EXPECT_EQ(doc.m_ports.Get(2)->ifbPriority, 2);
    EXPECT_EQ(doc.m_ports.Get(3)->ifbPriority, 3);
    doc.m_ports.Get(1)->trunkPriorityChanged = 1;
    Send(52, {0, 0, 0, 2}, {0x77});
    EXPECT_EQ(doc.m_ports.Get(1)->trunkPriority, 1);
    EXPECT_EQ(doc.m_ports.Get(2)->trunkPriority, 7);
    // A reply too short for its four ports is ignored whole.
    Send(54, {0, 0, 0, 4}, {0x55});
    // The one byte sent would have been enough for ports 1 and 2, yet port 2 keeps its 1: the
    // length is checked before anything is stored.
    EXPECT_EQ(doc.m_ports.Get(2)->trunkIfbPriority, 1);
    EXPECT_EQ(doc.m_ports.Get(3)->trunkIfbPriority, 1);
}

TEST_F(PortReplyTest, KeypanelKeysFixedReply)
{
    std::vector<uint8_t> reply;
    const KeyAssn talk{2, 5, 0}, listen{2, 9, 0};
    // A page is 16 keys with two talk levels each, followed by 16 listen assignments, which makes
    // 48. Four pages of 48 assignments at three bytes each give the 576 bytes checked below.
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
    // Stops the test here if the reply was built wrongly, since the handler would ignore it and
    // the later checks would fail for a misleading reason.
    ASSERT_EQ(reply.size(), 576u);
    // Differently sized: ignored.
    Send(27, {0, 6}, std::vector<uint8_t>(reply.begin(), reply.end() - 1));
    // The short reply goes first, while the key is still empty; after the full one this check
    // could not tell whether it had been ignored.
    EXPECT_EQ(doc.GetPortKeyAssn(7, 1, 1, 3, 0), KeyAssn::Empty());
    Send(27, {0, 6}, reply);
    // The arguments are port, talk (1) or listen (0), page, key and level.
    EXPECT_EQ(doc.GetPortKeyAssn(7, 1, 1, 3, 0), talk);
    EXPECT_EQ(doc.GetPortKeyAssn(7, 0, 1, 3, 0), listen);
    EXPECT_EQ(Count(1028, 0), 1);
    // Port 7 is refreshed once for the whole reply, not once per key, and the ignored reply adds
    // no entry.
    EXPECT_EQ(frame.refreshedPorts, std::vector<int>{7});
}

TEST_F(PortReplyTest, KeyAssignmentsWithMoreLevelsThanHeldKeepAlignment)
{
    // The intercom sends 3 talk and 2 listen levels; the program holds 2 and 1.
    const KeyAssn a{2, 11, 0}, b{2, 12, 0}, extra{2, 99, 0}, l0{2, 21, 0}, lx{2, 98, 0};
    // The reply opens with its own level counts, talk then listen. They set how many assignments
    // to step over per key, whatever number the program stores.
    std::vector<uint8_t> reply{3, 2};
    for (int key = 0; key < 2; ++key)
        for (const auto& v : {a, b, extra, l0, lx}) {
            // Adding the key to the number makes the two keys differ, 11 and 12 at the first talk
            // level. If the surplus 99 were not stepped over, it would turn up as the listen
            // assignment.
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
    // Two bytes of a three-byte assignment: the second key has no complete value, so it must stay
    // empty.
    reply.insert(reply.end(), p.begin(), p.begin() + 2); // key 1 cut short
    Send(179, {0, 0, 0, 0, 2}, reply);
    EXPECT_EQ(doc.GetPortKeyAssn(1, 1, 0, 0, 0), mine);
    EXPECT_EQ(doc.GetPortKeyAssn(1, 1, 0, 1, 0), KeyAssn::Empty());
}

TEST_F(PortReplyTest, KeyLabelsOnlyWhereEnabled)
{
    // The leading byte has one bit per key, and text follows for the keys whose bit is set. With
    // 0x02 the eight characters belong to key 1, and key 0 has none.
    std::vector<uint8_t> reply{0x02};
    for (char c : std::string("LABEL  1"))
        reply.push_back(uint8_t(c));
    Send(242, {0, 0, 0, 0, 2}, reply);
    // Without the capability the reply is neither stored nor answered. The same bytes are taken
    // further down, once the capability is on and reply 240 has set the bit of port 1.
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
    // The reply holds a clear talk bit for key 3, so without the pending mark this restriction
    // would be lost.
    doc.SetKeyRestrict(1, 1, 0, 1, 3, 1); // a pending user edit on key 3
    Send(25, {0, 0, 0, 1}, reply);
    EXPECT_TRUE(doc.IsKeyRestricted(1, 0, 0, 1));
    EXPECT_TRUE(doc.IsKeyRestricted(1, 0, 1, 0));
    EXPECT_FALSE(doc.IsKeyRestricted(1, 0, 0, 0));
    EXPECT_TRUE(doc.IsKeyRestricted(1, 0, 3, 1));
    // The same bytes under code 174 fill the latch-disable bits, which are laid out like the
    // restricts.
    Send(174, {0, 0, 0, 1}, reply);
    EXPECT_TRUE(doc.IsKeyLatchDisabled(1, 0, 0, 1));
}

TEST_F(PortReplyTest, PortStatusClearAcceptsAnEmptyReply)
{
    Send(136, {}, {});
    // A byte in the reply is passed on as the value of the message; an empty reply is reported
    // with 0.
    Send(136, {}, {7});
    EXPECT_EQ(Count(136, 0), 1);
    EXPECT_EQ(Count(136, 7), 1);
}

// ---- the rest of the family: one row per reply ----

using Bytes = std::vector<uint8_t>;

// Fills the text with zero bytes up to the fixed field width, so "4711" at 32 is four characters
// and 28 zeros. A text longer than the width would be cut.
Bytes PaddedText(const std::string& text, size_t width)
{
    Bytes bytes(text.begin(), text.end());
    bytes.resize(width, 0);
    return bytes;
}

// A reply and the document field it must set.
struct ReplyRow {
    const char* name;
    int code;
    Bytes request, reply;
    // Must be false on a new document. ReplyFieldsByCode checks this, and the other two table
    // tests depend on it, since they read false as nothing stored.
    std::function<bool(CMEROeditDoc&)> holds;
};

// Builds the table afresh for each caller. The reply of a row must have exactly the length its
// request calls for, because MalformedRepliesChangeNothing takes one byte away or adds one and
// expects a refusal.
std::vector<ReplyRow> ValueRows()
{
    // Some rows convert what they read. For 192 a wire 9 is stored as 10 and 0xFFFF as 0. For 7
    // the low half comes first, so 0x71, 0xF2 read 1, 7, 2, 15, and the refused 7 leaves its entry
    // at 15.
    return {
        {"192 listen destination: none, then port 10", 192, {0, 0, 0, 2}, {0xFF, 0xFF, 0, 9},
         [](CMEROeditDoc& d) { return d.m_ports.Get(1)->listenDestination == 0 && d.m_ports.Get(2)->listenDestination == 10; }},
        {"278 listen sources as sent", 278, {0, 0, 0, 2}, {0, 5, 0xFF, 0xFF},
         [](CMEROeditDoc& d) { return d.m_pgmListenSources.Get(1)->source == 5 && d.m_pgmListenSources.Get(2)->source == 0xFFFF; }},
        {"111 poll delay", 111, {0, 2, 0, 1}, {0x01, 0x2C}, [](CMEROeditDoc& d) { return d.m_keypanels.Get(3)->pollDelay == 300; }},
        {"248 vox threshold", 248, {0, 0, 0, 1}, {200}, [](CMEROeditDoc& d) { return d.GetVoxThreshold(1) == 200; }},
        {"250 vox hold time", 250, {0, 0, 0, 1}, {7}, [](CMEROeditDoc& d) { return d.GetVoxHoldTime(1) == 7; }},
        {"246 vox enable bits", 246, {0, 0, 0, 3}, {0x05},
         [](CMEROeditDoc& d) { return d.GetVoxEnabled(1) && !d.GetVoxEnabled(2) && d.GetVoxEnabled(3); }},
        {"135 second parameter table", 135, {1, 0, 4, 0, 1}, {0x12, 0x34},
         [](CMEROeditDoc& d) { return d.m_portParams2[5] == 0x1234 && d.m_portParams1[5] == 0; }},
        {"181 reported types, expansions of 55 read 108", 181, {0, 0, 0, 1}, {55, 1, 1, 0},
         [](CMEROeditDoc& d) {
             // The first byte is the panel's own type and is kept. A 1 in the later places is
             // stored as 108, while a 0 stays 0.
             return d.m_panelConfigurations.Get(1)->reportedType == std::array<uint8_t, 4>{55, 108, 108, 0};
         }},
        {"182 configured types", 182, {0, 1, 0, 1}, {52, 1, 2, 1},
         [](CMEROeditDoc& d) {
             return d.m_panelConfigurations.Get(2)->userType == std::array<uint8_t, 4>{52, 108, 2, 108};
         }},
        {"7 page map: 7 of 4 pages not stored, 15 stored", 7, {0, 0, 0, 1}, {0x71, 0xF2},
         [](CMEROeditDoc& d) { return d.m_keypanels.Get(1)->pageMap == std::array<int, 4>{1, 15, 2, 15}; }},
        {"184 default view", 184, {0, 0, 0, 2}, {0x02},
         [](CMEROeditDoc& d) {
             return d.m_panelConfigurations.Get(1)->defaultView == 0 && d.m_panelConfigurations.Get(2)->defaultView == 1;
         }},
        {"122 phones", 122, {0, 1, 0, 2}, {0x02}, [](CMEROeditDoc& d) { return !d.m_phones.GetAt(1) && d.m_phones.GetAt(2); }},
        {"178 local logic bits", 178, {0, 0, 0, 1}, {0x01}, [](CMEROeditDoc& d) { return d.m_localLogicBits.GetAt(0); }},
        {"252 second vox activity set", 252, {0, 3, 0, 1}, {0x01},
         [](CMEROeditDoc& d) { return d.IsPortVoxActive(4) && !d.m_voxActivity1.GetAt(3); }},
        {"253 first vox activity set", 253, {0, 3, 0, 1}, {0x01},
         [](CMEROeditDoc& d) { return !d.IsPortVoxActive(4) && d.m_voxActivity1.GetAt(3); }},
        {"210 leave listen active per page", 210, {0, 0, 0, 1}, {0x05},
         [](CMEROeditDoc& d) {
             // The bits stand for setup pages of one port here, not for ports: 0x05 sets pages 0
             // and 2.
             CKeypanel* k = d.m_keypanels.Get(1);
             return k->GetSetupPage(0)->leaveListenActive && !k->GetSetupPage(1)->leaveListenActive &&
                    k->GetSetupPage(2)->leaveListenActive;
         }},
        {"103 two key states", 103, {0, 0, 2, 0, 3}, {0x05, 0x02},
         [](CMEROeditDoc& d) {
             // The reply holds one byte for each of two states over keys 2 to 4. The first, 0x05,
             // sets keys 2 and 4 and is read with a last argument of 1; the second, 0x02, sets key
             // 3 and is read with 0.
             return d.IsKeypanelPanelBitSet(2, 1, 1) && !d.IsKeypanelPanelBitSet(3, 1, 1) &&
                    d.IsKeypanelPanelBitSet(4, 1, 1) && d.IsKeypanelPanelBitSet(3, 1, 0) &&
                    !d.IsKeypanelPanelBitSet(2, 1, 0);
         }},
        {"177 local logic, widths 12 and 20 bits", 177, {0, 4, 0, 1}, {12, 20, 0x01, 0x23, 0x09, 0x02, 0x03},
         [](CMEROeditDoc& d) { return d.m_localLogic1[4] == 0x0123 && d.m_localLogic2[4] == 0x0203; }},
        {"94 crosspoint gains of output 2", 94, {0, 1, 1, 0, 0, 0, 2}, {10, 20},
         [](CMEROeditDoc& d) { return d.GetXptGain(2, 1) == 10 && d.GetXptGain(2, 2) == 20; }},
        {"94 party line gains of port 2", 94, {0, 1, 2, 0, 4, 0, 1}, {33},
         [](CMEROeditDoc& d) { return d.GetPartyLineGain(2, 5) == 33; }},
        {"23 scroll flags of party lines", 23, {0x10, 0x00, 0, 2}, {0x0F, 0x00},
         [](CMEROeditDoc& d) { return d.m_partyLines.Get(1)->scrollFlags == 0x0F && d.m_partyLines.Get(2)->scrollFlags == 0; }},
        {"203 screen saver", 203, {0, 0, 0, 1}, {2, 4, 'A', 'B', 'C', 'D', 'W', 'X', 0, 'Z'},
         [](CMEROeditDoc& d) {
             // The reply starts with the number of lines and their length, 2 and 4. A zero byte
             // ends a line, so the Z is dropped, and each line is filled with spaces to 40
             // characters.
             CKPScreenSaver* s = d.m_screenSavers.Get(1);
             return s->GetText(0) == "ABCD" + std::string(36, ' ') && s->GetText(1) == "WX" + std::string(38, ' ');
         }},
        {"207 second menu password", 207, {0, 1, 0, 1}, PaddedText("4711", 32),
         [](CMEROeditDoc& d) { return d.m_kpPasswords.Get(2)->GetPassword() == "4711"; }},
        {"255 system password", 255, {0, 0, 0, 1}, PaddedText("FRONT", 20),
         [](CMEROeditDoc& d) { return d.m_dalvexPasswords.Get(1)->GetPassword() == "FRONT"; }},
        {"241 ports whose labels were not enabled", 241, {}, {0, 2, 0, 3, 0x05},
         [](CMEROeditDoc& d) {
             // The request is empty because the reply brings its own range, three ports from port
             // 3. Bits 0 and 2 of 0x05 are therefore ports 3 and 5.
             return d.m_keyLabelsNotEnabled.GetAt(3) && !d.m_keyLabelsNotEnabled.GetAt(4) && d.m_keyLabelsNotEnabled.GetAt(5);
         }},
        {"243 no labels added on port 5", 243, {0, 4, 0, 0, 16}, {2},
         [](CMEROeditDoc& d) { return d.m_noKeyLabelsAdded.GetAt(5) && !d.m_someKeyLabelsNotAdded.GetAt(5); }},
    };
}

TEST_F(PortReplyTest, ReplyFieldsByCode)
{
    for (const auto& row : ValueRows()) {
        SCOPED_TRACE(row.name);
        ReplyFixtureBase fresh;
        // Guards the row itself: a condition that already holds on a new document would pass
        // without the reply doing anything.
        EXPECT_FALSE(row.holds(fresh.doc)) << "the row must change something";
        fresh.Send(row.code, row.request, row.reply);
        EXPECT_TRUE(row.holds(fresh.doc));
    }
}

TEST_F(PortReplyTest, MalformedRepliesChangeNothing)
{
    // Each row of the table again with one byte too few and one too many
    // (code 243 defines exactly one byte; 177 is tested on its own below).
    for (const auto& row : ValueRows()) {
        // Both directions are needed: a handler that merely checks for enough bytes would refuse
        // the short reply but accept the long one.
        for (int delta : {-1, +1}) {
            SCOPED_TRACE(std::string(row.name) + (delta < 0 ? " short" : " long"));
            ReplyFixtureBase fresh;
            Bytes reply = row.reply;
            if (delta < 0)
                reply.pop_back();
            else
                reply.push_back(0x01);
            fresh.Send(row.code, row.request, reply);
            EXPECT_FALSE(row.holds(fresh.doc));
            EXPECT_EQ(fresh.Count(CMERODualMsg::kItemChanged, 0), 0);
        }
    }
}

// The same rows with the field held as a pending user edit: the reply leaves
// it as the user set it.
TEST_F(PortReplyTest, PendingUserEditsSurviveEveryReply)
{
    struct Row {
        const char* name;
        std::function<void(CMEROeditDoc&)> edit;
    };
    // Keyed by the code as text. A code without an entry is passed over by the loop below, so a
    // new row in ValueRows is tested against a pending edit only if it gets an entry here too.
    const std::map<std::string, Row> edits = {
        {"192", {"listen destination", [](CMEROeditDoc& d) { d.m_ports.Get(1)->listenDestination = 7, d.m_ports.Get(1)->listenDestinationChanged = 1, d.m_ports.Get(2)->listenDestinationChanged = 1; }}},
        {"278", {"listen source", [](CMEROeditDoc& d) { d.m_pgmListenSources.Get(1)->sourceChanged = 1; d.m_pgmListenSources.Get(2)->SetModified(); }}},
        {"111", {"poll delay", [](CMEROeditDoc& d) { d.m_keypanels.Get(3)->pollDelayChanged = 1; }}},
        {"248", {"threshold", [](CMEROeditDoc& d) { d.m_voxSettings.Get(1)->thresholdChanged = 1; }}},
        {"250", {"hold time", [](CMEROeditDoc& d) { d.m_voxSettings.Get(1)->holdTimeChanged = 1; }}},
        {"246", {"vox enable", [](CMEROeditDoc& d) { d.m_voxSettings.Get(1)->enabledChanged = 1; }}},
        {"182", {"configured types", [](CMEROeditDoc& d) { d.m_panelConfigurations.Get(2)->typesChanged = 1; }}},
        {"7", {"page map", [](CMEROeditDoc& d) { d.m_keypanels.Get(1)->pageMapChanged = 1; }}},
        {"184", {"default view", [](CMEROeditDoc& d) { d.m_panelConfigurations.Get(2)->changed = 1; }}},
        {"210", {"leave listen", [](CMEROeditDoc& d) { d.m_keypanels.Get(1)->GetSetupPage(0)->leaveListenActiveChanged = 1; }}},
        {"94", {"gain", [](CMEROeditDoc& d) { d.SetXptGain(2, 5, 1, 1); }}},
        {"23", {"scroll flag", [](CMEROeditDoc& d) { d.m_partyLines.Get(1)->scrollFlags &= 0x0E, d.m_partyLines.Get(1)->scrollChanged = 0x01; }}},
        {"203", {"saver line", [](CMEROeditDoc& d) { d.m_screenSavers.Get(1)->SetText("MINE", 0, 1); }}},
        {"207", {"menu password", [](CMEROeditDoc& d) { d.m_kpPasswords.Get(2)->SetPassword("1234", 1); }}},
        {"255", {"system password", [](CMEROeditDoc& d) { d.m_dalvexPasswords.Get(1)->SetPassword("OWN", 1); }}},
    };
    for (const auto& row : ValueRows()) {
        auto edit = edits.find(std::to_string(row.code));
        // Code 94 has two rows, and the edit is a crosspoint gain. The third request byte tells
        // them apart: 1 asks for crosspoint gains, 2 for party line gains, which this edit does
        // not touch.
        if (edit == edits.end() || (row.code == 94 && row.request[2] != 1))
            continue;
        SCOPED_TRACE(row.name);
        ReplyFixtureBase fresh;
        edit->second.edit(fresh.doc);
        fresh.Send(row.code, row.request, row.reply);
        // One held field is enough where a row checks several, since its condition joins them with
        // "and".
        EXPECT_FALSE(row.holds(fresh.doc)) << edit->second.name;
    }
}

TEST_F(PortReplyTest, RangesBeyondTheConfiguredPorts)
{
    // These codes refuse a range reaching past the ports as a whole.
    Send(192, {0, 134, 0, 3}, {0, 1, 0, 1, 0, 1});
    // Port 135 lies inside the range and would have become 2. It keeps its earlier value because
    // the third port asked for, 137, does not exist.
    EXPECT_EQ(doc.m_ports.Get(135)->listenDestination, 135);
    Send(181, {0, 135, 0, 2}, {1, 0, 0, 0, 1, 0, 0, 0});
    EXPECT_EQ(doc.m_panelConfigurations.Get(136)->reportedType[0], 0);
    // One listen source more than ports is still inside.
    Send(278, {0, 136, 0, 1}, {0, 3});
    EXPECT_EQ(doc.m_pgmListenSources.Get(137)->source, 3);
    // The others skip the ports beyond alone.
    Send(246, {0, 134, 0, 4}, {0x0F});
    EXPECT_TRUE(doc.GetVoxEnabled(135));
    EXPECT_TRUE(doc.GetVoxEnabled(136));
    Send(122, {0, 135, 0, 3}, {0x07});
    // m_phones is indexed by the number on the wire, so index 135 stands for port 136.
    EXPECT_TRUE(doc.m_phones.GetAt(135));
}

TEST_F(PortReplyTest, LocalLogicFieldWidthsChosenByThePeer)
{
    // 255-bit fields are 32 bytes each; a reply that does not hold them is
    // not read at all.
    Bytes reply{255, 0};
    // The widths are 255 and 0 bits, so the first field needs 32 bytes and the second none. Twenty
    // bytes are too few, and the non-zero filler would show in the value if they were read.
    reply.resize(2 + 20, 0xAB);
    Send(177, {0, 0, 0, 1}, reply);
    EXPECT_EQ(doc.m_localLogic1[0], 0);
    reply.resize(2 + 32, 0);
    // The value is the last two bytes of the field, high byte first; the 30 bytes before them do
    // not enter it.
    reply[2 + 30] = 0x12, reply[2 + 31] = 0x34;
    Send(177, {0, 0, 0, 1}, reply);
    EXPECT_EQ(doc.m_localLogic1[0], 0x1234);
    EXPECT_EQ(doc.m_localLogic2[0], 0);
    // An index beyond the ports is skipped alone.
    Send(177, {0, 135, 0, 2}, {8, 8, 1, 2, 3, 4});
    EXPECT_EQ(doc.m_localLogic1[135], 1);
    EXPECT_EQ(doc.m_localLogic2[135], 2);
    // Three replies were sent, but the one that was too short is not reported. The one reaching
    // past the ports still counts as answered.
    EXPECT_EQ(Count(177, 0), 2);
}

TEST_F(PortReplyTest, KeyAssignmentsTooShortForTheirKeysAreIgnored)
{
    auto p = Packed(KeyAssn{2, 41, 0});
    Bytes reply{1, 0};
    reply.insert(reply.end(), p.begin(), p.end());
    Send(179, {0, 0, 0, 0, 2}, reply); // two keys asked for, one sent
    EXPECT_EQ(doc.GetPortKeyAssn(1, 1, 0, 0, 0), KeyAssn::Empty());
    // The first key arrived complete and is still not stored, and no message follows: the reply
    // has to cover the whole count asked for.
    EXPECT_EQ(Count(179, 0), 0);
}

TEST_F(PortReplyTest, KeyStateSetTakesTheQueuedRecord)
{
    // Stands in for the link's queue of control records. Slots other than the key state slot give
    // an empty std::any, so a handler asking for the wrong one finds no record.
    struct KeyStateLink : FakeReplyLink {
        std::any GetControlData(int slot) const override
        {
            if (slot != ControlData::kKeyStateSlot)
                return {};
            KeyStateRecord record;
            record.port = 4;
            record.key = 9;
            // Each state is a pair, whether it is present and whether it is set. Index 0 is the
            // state read back with a last argument of 1, index 1 the one read with 0.
            record.states[0] = {true, true};
            record.states[1] = {false, true}; // not present: not set
            return record;
        }
    } keyStateLink;
    // The handler takes its values from the record this link returns, since the reply itself is
    // empty. The link must be in the context before Send.
    context.link = &keyStateLink;
    Send(104, {0, 3, 9, 1, 0}, {});
    EXPECT_TRUE(doc.IsKeypanelPanelBitSet(9, 4, 1));
    EXPECT_FALSE(doc.IsKeypanelPanelBitSet(9, 4, 0));
    EXPECT_TRUE(keyStateLink.IsAnswered(ControlData::kKeyStateSlot));
    EXPECT_EQ(Count(1028, 0), 1);
}

TEST_F(PortReplyTest, ScrollFlagsOfVirnWithoutTrunkLists)
{
    CIntercom::Current().isVirn = 1;
    CIntercom::Current().SetCapability(47, false);
    // scrollChanged has one bit per flag, so an edit to the program flag leaves the other flags
    // open to the reply.
    doc.m_partyLines.Get(1)->scrollChanged = CScrollableIcomObject::kProgramScroll;
    doc.m_partyLines.Get(1)->scrollFlags = CScrollableIcomObject::kProgramScroll;
    Send(23, {0x10, 0x00, 0, 1}, {0x0F});
    // Trunk cleared whatever the reply said; the pending program flag kept.
    EXPECT_EQ(doc.m_partyLines.Get(1)->scrollFlags, 0x0D);
    // Kinds above 14 are not scroll kinds; kind 6 has no objects.
    frame.status.clear();
    // The kind is the upper half of the first request byte: 0xF0 is kind 15, 0x60 is kind 6, and
    // the 0x10 used before is party lines.
    Send(23, {0xF0, 0x00, 0, 1}, {0x0F});
    Send(23, {0x60, 0x00, 0, 1}, {0x0F});
    EXPECT_EQ(Count(23, 0), 1);
    EXPECT_EQ(Count(1028, 1), 0);
    CIntercom::Current().isVirn = 0;
}

TEST_F(PortReplyTest, ScreenSaverOutOfShapeIsNotTakenButAnswered)
{
    const std::string before = doc.m_screenSavers.Get(1)->GetText(0);
    Send(203, {0, 0, 0, 1}, {3, 1, 'A', 'B', 'C'});
    // Both replies are as long as their headers say, so it is the shape that is refused: three
    // lines in the first, 41 characters in a line of 40 in the second.
    Send(203, {0, 0, 0, 1}, Join({{1, 41}, Bytes(41, 'Q')}));
    EXPECT_EQ(doc.m_screenSavers.Get(1)->GetText(0), before);
    EXPECT_EQ(Count(203, 0), 2);
}

// The intercom reported its priority ranges (code 98) as 1..3: a priority
// received outside is taken into the range, as a port record's is, so that
// the keypanel sheet never refuses a value the operator did not type.
TEST_F(PortReplyTest, PrioritiesOutsideTheReportedRangeAreClamped)
{
    // IFB, trunk IFB and trunk priorities: first 1, count 3 each.
    Send(98, {}, {1, 3, 1, 3, 1, 3});
    // Range 1 with count 3 ends at 3. If the reply had not been taken, the clamping checks below
    // would be measured against the wrong limits, so the test stops here.
    ASSERT_EQ(CIntercom::Current().maxTrunkPriority, 3);
    struct Case {
        int code;
        uint8_t CPort::*field;
    };
    const Case cases[] = {{5, &CPort::ifbPriority}, {52, &CPort::trunkPriority}, {54, &CPort::trunkIfbPriority}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Both ports start at 2, which is inside the range and differs from both results, so a
        // reply that stored nothing would fail.
        doc.m_ports.Get(1)->*c.field = 2;
        doc.m_ports.Get(2)->*c.field = 2;
        // Port 1 receives 5, port 2 receives 0.
        Send(c.code, {0, 0, 0, 2}, {0x05});
        // The low half of 0x05 is 5 and comes down to 3 for port 1. The high half is 0 and goes up
        // to 1 for port 2.
        EXPECT_EQ(doc.m_ports.Get(1)->*c.field, 3);
        EXPECT_EQ(doc.m_ports.Get(2)->*c.field, 1);
    }
}

} // namespace
