#include <gtest/gtest.h>

#include <vector>

#include "WireBytes.h"
#include "FakeRights.h"
#include "comm/Message.h"
#include "comm/MsgDescriptor.h"
#include "comm/WriteBuilder.h"
#include "comm/WriteKeyMessages.h"
#include "model/Keypanel.h"
#include "model/KeypanelConfiguration.h"
#include "model/MEROeditDoc.h"
#include "panels/DMT102.h"
#include "panels/MFL32.h"
#include "panels/RWS32.h"
#include "icom/Intercom.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A document of the given description and the key builders over it.
struct WriteKeyTest : ::testing::Test {
    WriteKeyTest() { Rebuild(); }

    void Rebuild()
    {
        doc.CreateDocumentData(0);
        context.intercom = &CIntercom::Current();
        context.document = &doc;
    }
    // The payload when a message was built, with its code in `code`.
    bool Build(int c, int p1, int p2 = 0, int p3 = 0, int p4 = 0)
    {
        message = CMEROMsg();
        const bool built = BuildKeyWriteMessage(CMsgDescriptor(c, p1, p2, p3, p4), message, context);
        payload.assign(message.data.begin(), message.data.begin() + message.length);
        return built;
    }
    CKeypanel& Panel(int port) { return *doc.m_keypanels.Get(port); }
    CSetupPage& Page(int port, int page) { return *Panel(port).GetSetupPage(page); }

    // The default description before the document is built and again after
    // it is gone, so no other test inherits this one's sizes.
    struct ResetIcom {
        ResetIcom() { CIntercom::Current() = CIntercom(); }
        ~ResetIcom() { CIntercom::Current() = CIntercom(); }
    } resetIcom;
    CMEROeditDoc doc;
    WriteContext context;
    CMEROMsg message;
    Bytes payload;
};

TEST_F(WriteKeyTest, FixedKeysCarryEveryKeyOfFourPages)
{
    ASSERT_TRUE(Build(28, 1, 0, 4));
    EXPECT_EQ(message.code, 28);
    ASSERT_EQ(payload.size(), 580u);
    EXPECT_EQ(Bytes(payload.begin(), payload.begin() + 4), (Bytes{0x00, 0x00, 0x00, 0x04}));
    for (size_t at = 4; at < payload.size(); at += 3)
        ASSERT_EQ(Bytes(payload.begin() + long(at), payload.begin() + long(at) + 3), (Bytes{0x00, 0x60, 0x00})) << at;

    // Page 1, talk key 2 level 2 and listen key 5: 48 assignments per page,
    // two per talk key, then the listen keys.
    Page(3, 1).talkKeys[2].assignments[1] = KeyAssn{2, 7, 0};
    Page(3, 1).listenKeys[5].assignments[0] = KeyAssn{0, 300, 0};
    ASSERT_TRUE(Build(28, 3, 0, 4));
    const size_t pageStart = 4 + 48 * 3;
    EXPECT_EQ(payload[1], 2);
    EXPECT_EQ(Bytes(payload.begin() + long(pageStart + (2 * 2 + 1) * 3), payload.begin() + long(pageStart + 18)),
              Packed({2, 7, 0}));
    EXPECT_EQ(Bytes(payload.begin() + long(pageStart + (32 + 5) * 3), payload.begin() + long(pageStart + 114)),
              (Bytes{0x00, 0x01, 0x2B}));

    // Both key rights are needed; a restricted port sends nothing.
    FakeRights rights;
    rights.Withhold("KP.Listen.Assigns");
    EXPECT_FALSE(Build(28, 3, 0, 4));
    rights.Grant("KP.Listen.Assigns");
    rights.RestrictItem(0, 3);
    EXPECT_FALSE(Build(28, 3, 0, 4));
    EXPECT_TRUE(Build(28, 4, 0, 4));
}

TEST_F(WriteKeyTest, PageKeysCarryOnlyChangedLevels)
{
    CSetupPage& page = Page(1, 0);
    page.talkKeys[3].assignments[1] = KeyAssn{2, 5, 0};
    page.talkLevelChanged[1].SetAt(3, true);
    ASSERT_TRUE(Build(180, 1, 0));
    EXPECT_EQ(message.code, 180);
    EXPECT_EQ(payload, (Bytes{0x00, 0x00, 0x00, 0x02, 0x01, 0x00, 0x10, // port, page, levels, keys
                              0x00, 0x00, 0x08, 0x00, 0x00, 0x00,       // talk 1, talk 2, listen 1
                              0x00, 0x20, 0x04}));
    EXPECT_EQ(payload.size(), 16u);
    EXPECT_TRUE(page.talkLevelChanged[1].GetAt(3)) << "builders never clear a mark";

    // The talk part is the talk right's: without it nothing of it goes, and
    // with no listen change left nothing is built.
    FakeRights rights;
    rights.Withhold("KP.Talk.Assigns");
    EXPECT_FALSE(Build(180, 1, 0));
    page.listenLevelChanged[0].SetAt(0, true);
    ASSERT_TRUE(Build(180, 1, 0));
    EXPECT_EQ(payload.size(), 7u + 6u + 3u);
    EXPECT_EQ(payload[11], 0x01) << "listen key 0 in the listen bitmap";
    rights.RestrictItem(0, 1);
    EXPECT_FALSE(Build(180, 1, 0)) << "restricted port";
}

TEST_F(WriteKeyTest, KeyRestrictsRunOnOverEveryPage)
{
    CIntercom::Current().pagesPerPort = 15;
    Rebuild();
    // Page 14, listen key 15: the last of 15 x 32 bits.
    ASSERT_TRUE(Panel(2).SetRestrictBit(14, 1, 15, 0, 1));
    ASSERT_TRUE(Build(26, 1, 3));
    ASSERT_EQ(payload.size(), 4u + 1u + 60u);
    EXPECT_EQ(Bytes(payload.begin(), payload.begin() + 5), (Bytes{0x00, 0x00, 0x00, 0x03, 0x02}));
    for (size_t i = 5; i < 64; ++i)
        EXPECT_EQ(payload[i], 0) << i;
    EXPECT_EQ(payload[64], 0x80);

    // Latch disables are their own marks; a talk key comes before the listen keys.
    EXPECT_FALSE(Build(175, 1, 3));
    ASSERT_TRUE(Panel(1).SetLatchDisableBit(0, 1, 1, 1, 1));
    ASSERT_TRUE(Build(175, 1, 1));
    EXPECT_EQ(payload[4], 0x01);
    EXPECT_EQ(payload[5], 0x02);

    {
        FakeRights rights;
        rights.Withhold("KP.Key.Restricts");
        EXPECT_FALSE(Build(26, 1, 3));
    }
    // A restricted port is left out and keeps its mark.
    FakeRights rights;
    rights.RestrictItem(0, 2);
    EXPECT_FALSE(Build(26, 1, 3));
    EXPECT_TRUE(Panel(2).IsRestrictChanged(14, 0, 15));
}

TEST_F(WriteKeyTest, KeyLabelsWithAndWithoutText)
{
    CKeypanel& panel = Panel(4);
    ASSERT_TRUE(panel.SetKeyLabel("HOST", 1, 2, 1, 0));
    ASSERT_TRUE(panel.SetKeyLabel("CAM 9", 1, 9, 1, 0));
    ASSERT_TRUE(panel.SetKeyLabel("GONE", 1, 5, 0, 0));
    ASSERT_TRUE(panel.SetKeyLabel("        ", 1, 5, 1, 0)); // removed

    ASSERT_TRUE(Build(243, 4, 1, 1));
    EXPECT_EQ(message.code, 243);
    EXPECT_EQ(payload, (Bytes{0x00, 0x03, 0x01, 0x00, 0x10, 0x01, 0x04, 0x02, 'H', 'O', 'S', 'T', ' ', ' ', ' ',
                              ' ', 'C', 'A', 'M', ' ', '9', ' ', ' ', ' '}));
    // Without text only the removed label's bit goes.
    ASSERT_TRUE(Build(243, 4, 1, 0));
    EXPECT_EQ(payload, (Bytes{0x00, 0x03, 0x01, 0x00, 0x10, 0x00, 0x20, 0x00}));
    EXPECT_FALSE(Build(243, 4, 0, 1)) << "nothing changed on page 0";

    // Refused only when both rights are denied.
    struct Case {
        const char* name;
        std::vector<const char*> withheld;
        bool built;
    };
    const Case cases[] = {
        {"labels denied", {"KP.Key.Labels"}, true},
        {"talk denied", {"KP.Talk.Assigns"}, true},
        {"both denied", {"KP.Key.Labels", "KP.Talk.Assigns"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRights rights;
        for (const char* r : c.withheld)
            rights.Withhold(r);
        EXPECT_EQ(Build(243, 4, 1, 1), c.built);
    }
    FakeRights notLoaded;
    notLoaded.loaded = false;
    EXPECT_FALSE(Build(243, 4, 1, 1));
}

TEST_F(WriteKeyTest, PageMapAndPanelTypesPerPort)
{
    Panel(2).pageMap = {1, 3, 15, 2};
    Panel(2).pageMapChanged = 1;
    ASSERT_TRUE(Build(8, 1, 3));
    EXPECT_EQ(payload, (Bytes{0x00, 0x00, 0x00, 0x03, 0x02, 0x31, 0x2F}));

    CKeypanelConfiguration& configuration = *doc.m_panelConfigurations.Get(3);
    configuration.SetPanelTypes(0x04030201, 1);
    ASSERT_TRUE(Build(183, 3, 1));
    EXPECT_EQ(payload, (Bytes{0x00, 0x02, 0x00, 0x01, 0x01, 0x01, 0x02, 0x03, 0x04}));
    EXPECT_FALSE(Build(183, 4, 1));
}

TEST_F(WriteKeyTest, LeaveListenActiveNeedsItsCapabilityAndFitsByRuns)
{
    Page(1, 1).leaveListenActive = 1;
    Page(1, 1).leaveListenActiveChanged = 1;
    EXPECT_FALSE(Build(211, 1, 2));
    CIntercom::Current().SetCapability(62, true);
    ASSERT_TRUE(Build(211, 1, 2));
    EXPECT_EQ(payload, (Bytes{0x00, 0x00, 0x00, 0x02, 0x01, 0x02}));
    // Built even when no port has a change.
    ASSERT_TRUE(Build(211, 5, 2));
    EXPECT_EQ(payload, (Bytes{0x00, 0x04, 0x00, 0x02, 0x00}));

    // 1024 ports with 16 pages: the whole run does not fit one message, a
    // run of the advertised length does.
    CIntercom& icom = CIntercom::Current();
    icom.SetPortCount(1024);
    icom.pagesPerPort = 16;
    Rebuild();
    for (int port = 1; port <= 1024; ++port)
        Page(port, 0).leaveListenActiveChanged = 1;
    const int run = LeaveListenActivePortsPerMessage(icom);
    EXPECT_LT(run, 1024);
    ASSERT_TRUE(Build(211, 1, run));
    EXPECT_LE(payload.size(), size_t(kMaxMessageData));
    EXPECT_EQ(payload.size(), 4u + size_t(run + 7) / 8 + 2u * size_t(run));
    EXPECT_FALSE(Build(211, 1, 1024)) << "too long for one message: nothing is sent";
    EXPECT_TRUE(Page(1024, 0).leaveListenActiveChanged);
    ASSERT_TRUE(Build(211, 1 + run, 1024 - run));
    EXPECT_LE(payload.size(), size_t(kMaxMessageData));
}

TEST_F(WriteKeyTest, DMTKeysByUnit)
{
    CDMT102& dmt = *doc.m_dmt102s.Get(2);
    // Keys 1 and 2 of page 0 and the last key (63) in each unit; key 2 unassigned.
    for (int unit = 0; unit < 3; ++unit) {
        dmt.Page(unit, 0)->keys[1] = 7;
        dmt.Page(unit, 0)->keys[2] = CDMT102::kNoKey;
        dmt.Page(unit, 0)->keyChanged.SetAt(1, true);
        dmt.Page(unit, 0)->keyChanged.SetAt(2, true);
        dmt.Page(unit, 3)->keys[15] = 1;
        dmt.Page(unit, 3)->keyChanged.SetAt(15, true);
    }
    struct Case {
        int unit;
        Bytes wire;
    };
    // The PLV unit (2) sends port numbers as they are, 0 for none.
    const Case cases[] = {
        {0, {0x01, 0x00, 0x00, 0x04, 0x06, 0x00, 0x06, 0xFF, 0xFF}},
        {1, {0x01, 0x01, 0x00, 0x04, 0x06, 0x00, 0x06, 0xFF, 0xFF}},
        {2, {0x01, 0x02, 0x00, 0x04, 0x06, 0x00, 0x07, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        ASSERT_TRUE(Build(43, 2, c.unit, 0, 4));
        EXPECT_EQ(payload, c.wire);
    }
    // Keys 60 to 63 only, whatever the count asks.
    ASSERT_TRUE(Build(43, 2, 2, 60, 10));
    EXPECT_EQ(payload, (Bytes{0x01, 0x02, 0x3C, 0x0A, 0x08, 0x00, 0x00, 0x01}));
    ASSERT_TRUE(Build(43, 2, 0, 60, 10));
    EXPECT_EQ(payload, (Bytes{0x01, 0x00, 0x3C, 0x0A, 0x08, 0x00, 0x00, 0x00}));
    EXPECT_FALSE(Build(43, 16, 0, 0, 4)) << "beyond the panel count";

    FakeRights rights;
    rights.Withhold("DMT.PLV.Assigns");
    EXPECT_FALSE(Build(43, 2, 2, 0, 4));
    EXPECT_TRUE(Build(43, 2, 1, 0, 4));
    rights.RestrictItem(14, 2);
    EXPECT_FALSE(Build(43, 2, 1, 0, 4));
}

TEST_F(WriteKeyTest, DMTSetupPagesAndModeEnables)
{
    CDMT102& dmt = *doc.m_dmt102s.Get(3);
    dmt.setupPage[1] = 2;
    dmt.setupPageChanged[1] = 1;
    ASSERT_TRUE(Build(45, 1, 15, 1));
    EXPECT_EQ(payload, (Bytes{0x00, 0x0F, 0x01, 0x04, 0x00, 0x02}));
    EXPECT_FALSE(Build(45, 1, 15, 0));

    // 1 = enabled: the RWS unit switched off, trim and PLV still on.
    ASSERT_TRUE(dmt.SetModeEnabled(1, 0, 1));
    ASSERT_TRUE(Build(187, 1, 15));
    EXPECT_EQ(payload, (Bytes{0x00, 0x0F, 0x04, 0x00, 0x05}));
    FakeRights rights;
    rights.Withhold("DMT.RWS.Mode.Enable");
    EXPECT_FALSE(Build(187, 1, 15)) << "the only change is under a denied right";
    EXPECT_TRUE(dmt.IsModeEnableChanged(1));
}

TEST_F(WriteKeyTest, PanelFamiliesShareOneLayout)
{
    struct Family {
        const char* name;
        int kind, keyCode, restrictCode, lockCode, mapCode, table;
        CAssignmentPanel* panel;
    };
    const Family families[] = {
        {"RWS-32", 47, 232, 234, 236, 238, 15, doc.m_rws32s.Get(2)},
        {"MFL-32", 74, 265, 267, 269, 271, 16, doc.m_mfl32s.Get(2)},
    };
    for (const auto& f : families) {
        SCOPED_TRACE(f.name);
        CAssignmentPanel& panel = *f.panel;
        ASSERT_TRUE(panel.SetKeyAssn(1, KeyAssn{2, 3, 0}, 9, 1, 0));
        ASSERT_TRUE(Build(f.keyCode, 2, 0, 0, 2));
        EXPECT_EQ(message.code, f.keyCode);
        EXPECT_EQ(payload, (Bytes{0x00, 0x01, 0x00, 0x00, 0x02, 0x10, 0x00, 0x00, 0x00, 0x02, 0x00, 0x20, 0x02}));
        EXPECT_FALSE(Build(f.keyCode, 2, 1, 0, 2)) << "set 1 has no change";
        EXPECT_FALSE(Build(f.keyCode, 2, 0, 0, 0)) << "no pages";

        ASSERT_TRUE(panel.SetKeyRestricted(10, 0, 1, 1, 1));
        ASSERT_TRUE(Build(f.restrictCode, 1, 15, 1, 9));
        Bytes expected{0x00, 0x00, 0x00, 0x0F, 0x01, 0x09, 0x10, 0x02, 0x00, 0x00, 0x04, 0x00, 0x04};
        expected.resize(expected.size() + 8 * 4, 0); // pages 1 to 7 and the ninth, which no panel has
        EXPECT_EQ(payload, expected);

        panel.pages2[7].pageLock = 1;
        panel.pages2[7].pageLockChanged = 1;
        ASSERT_TRUE(Build(f.lockCode, 2, 1, 0, 8));
        EXPECT_EQ(payload, (Bytes{0x00, 0x01, 0x00, 0x01, 0x00, 0x08, 0x01, 0x80, 0x80}));

        ASSERT_TRUE(panel.SetPanelPage(1, 5, 1, 1));
        ASSERT_TRUE(Build(f.mapCode, 2, 1, 1, 6));
        EXPECT_EQ(payload, (Bytes{0x00, 0x01, 0x00, 0x01, 0x01, 0x06, 0x01, 0x00, 0x05, 0xFF, 0xFF, 0xFF, 0xFF}));

        // Key restricts need both key rights; a restricted panel is left out.
        FakeRights rights;
        rights.Withhold(f.kind == 47 ? "RWS.Key.Assigns" : "MFL.Key.Assigns");
        EXPECT_FALSE(Build(f.restrictCode, 1, 15, 1, 8));
        EXPECT_FALSE(Build(f.keyCode, 2, 0, 0, 2));
        EXPECT_TRUE(Build(f.lockCode, 2, 1, 0, 8));
        rights.RestrictItem(f.table, 2);
        EXPECT_FALSE(Build(f.lockCode, 2, 1, 0, 8));
        EXPECT_TRUE(panel.pages2[7].pageLockChanged);
    }
}

} // namespace
