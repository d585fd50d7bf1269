// Replies of the DMT-102, RWS-32 and MFL-32 panels and of the PXB-16 units
// through the dispatcher into a real document: what each writes, pending
// edits kept, malformed replies ignored whole.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WireBytes.h"
#include "ReplyFakes.h"
#include "comm/ReplyFamilies.h"
#include "devices/PXB16.h"
#include "panels/AssignmentPanel.h"
#include "panels/DMT102.h"
#include "panels/MFL32.h"
#include "panels/RWS32.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The tests here drive the replies through table, so the constructor has to register the panel
// handlers before any test body runs. A test that builds its own ReplyFixtureBase has a separate
// table and must register them again.
struct PanelReplyTest : ReplyFixtureBase, ::testing::Test {
    PanelReplyTest() { RegisterPanelReplies(table); }
    // Takes the one-based panel number, while requests carry it from zero: request byte 1 is
    // Dmt(2). The result of Get is dereferenced unchecked, so pass a panel that the document
    // holds.
    CDMT102& Dmt(int panel) { return *doc.m_dmt102s.Get(panel); }
};

TEST_F(PanelReplyTest, DmtKeysByMode)
{
    struct Case {
        const char* name;
        uint8_t mode, key;
        uint16_t wire;
        uint32_t stored;
    };
    // Mode 2 keeps the number as sent but turns 0 into 0xFFFF. The rows for modes 0 and 1 add one,
    // so wire 4 is stored as 5, while 0xFFFF stays as it is.
    const Case cases[] = {
        {"port mode: 0 is none", 2, 3, 0x0000, 0xFFFF},
        {"port mode: numbers as sent", 2, 17, 0x0007, 7},
        {"gains mode: one lower on the wire", 0, 0, 0x0000, 1},
        {"gains mode: none stays none", 0, 63, 0xFFFF, 0xFFFF},
        {"IFB mode", 1, 40, 0x0004, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A page holds 16 keys: key 17 is index 1 of page 1, key 40 is index 8 of page 2 and key
        // 63 is index 15 of page 3.
        CDMTSetupPage* page = Dmt(2).Page(c.mode, c.key / 16);
        // The filler differs from each expected value, so a reply that stores nothing fails even
        // in the rows that expect 0xFFFF.
        page->keys[c.key % 16] = 0x1234;
        Send(42, {1, c.mode, c.key, 1}, {uint8_t(c.wire >> 8), uint8_t(c.wire)});
        EXPECT_EQ(page->keys[c.key % 16], c.stored);
    }
    EXPECT_EQ(Count(42, 0), 5);
    EXPECT_EQ(Count(1028, 0), 0); // the views learn of it from (42, 0)
}

TEST_F(PanelReplyTest, DmtKeysOutsideTheirModeOrPanelAndPendingEdits)
{
    // Key 64 of mode 0 does not exist: it must not land on key 0 of mode 1.
    Send(42, {0, 0, 63, 2}, {0, 8, 0, 9});
    // Wire 8 becomes 9 on key 63, the last of mode 0. The second value would become 10 if it ran
    // on into mode 1.
    EXPECT_EQ(Dmt(1).Page(0, 3)->keys[15], 9u);
    EXPECT_EQ(Dmt(1).Page(1, 0)->keys[0], CDMT102::kNoKey);
    // Panel 16 of 15: nothing, but the reply is answered.
    Send(42, {15, 0, 0, 1}, {0, 8});
    // A key the user changed keeps the user's value.
    Dmt(1).Page(0, 0)->keys[2] = 77;
    // The flag is what protects the key, and it is indexed within the page like keys. Without it
    // the reply below would store 9 over the 77.
    Dmt(1).Page(0, 0)->keyChanged.SetAt(2, true);
    Send(42, {0, 0, 2, 1}, {0, 8});
    EXPECT_EQ(Dmt(1).Page(0, 0)->keys[2], 77u);
}

TEST_F(PanelReplyTest, DmtSetupPagesAndModeEnables)
{
    Dmt(2).setupPageChanged[1] = 1;
    // The request asks for panels 1 and 2 at setupPage index 1. The 3 is taken by panel 1, and the
    // 2 is dropped because panel 2 has a pending change there.
    Send(44, {0, 2, 1}, {3, 2});
    EXPECT_EQ(Dmt(1).setupPage[1], 3u);
    EXPECT_EQ(Dmt(2).setupPage[1], 0u);
    EXPECT_EQ(Count(1028, 0), 1);

    // Reply bits are the modes switched off: 0x05 clears 0 and 2, sets 1.
    Dmt(3).SetModeEnabled(0, 1, 0);
    Dmt(3).SetModeEnabled(1, 0, 0);
    Dmt(3).SetModeEnabled(2, 1, 0);
    Dmt(4).modeEnabled.SetAt(0, true); // a pending user edit
    Dmt(4).modeEnabledChanged.SetAt(0, true);
    Send(186, {2, 2}, {0x05, 0x07});
    // Each of the three modes was set to the opposite of what is expected here, so the reply must
    // have written all of them.
    EXPECT_FALSE(Dmt(3).IsModeEnabled(0));
    EXPECT_TRUE(Dmt(3).IsModeEnabled(1));
    EXPECT_FALSE(Dmt(3).IsModeEnabled(2));
    EXPECT_TRUE(Dmt(4).IsModeEnabled(0));
    EXPECT_EQ(Count(186, 0), 1);
}

// The RWS-32 and MFL-32 are twins: one table, run for each.
struct Family {
    const char* name;
    int keys, restricts, setupRestricts, pageMap;
    // The lambdas in the table name their return type because a plain function pointer needs an
    // exact match, while the panel lists are of different classes.
    CAssignmentPanel* (*panel)(CMEROeditDoc&, int);
};
const Family kFamilies[] = {
    {"RWS-32", 231, 233, 235, 237, [](CMEROeditDoc& d, int n) -> CAssignmentPanel* { return d.m_rws32s.Get(n); }},
    {"MFL-32", 264, 266, 268, 270, [](CMEROeditDoc& d, int n) -> CAssignmentPanel* { return d.m_mfl32s.Get(n); }},
};

TEST_F(PanelReplyTest, AssignmentPanelTwins)
{
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.name);
        ReplyFixtureBase fresh;
        RegisterPanelReplies(fresh.table);
        CAssignmentPanel& panel = *f.panel(fresh.doc, 3);

        // Keys: panel 3, set 1, pages from 2, one page of two keys.
        const KeyAssn a{2, 5, 0}, b{2, 6, 0};
        Bytes reply = Packed(a);
        const Bytes second = Packed(b);
        reply.insert(reply.end(), second.begin(), second.end());
        fresh.Send(f.keys, {0, 2, 1, 2, 1, 2}, reply);
        KeyAssn got;
        // The arguments after the result are page, key and set. The two assignments differ in
        // number, 5 and 6, so swapped keys would show.
        panel.GetKeyAssn(got, 2, 0, 1);
        EXPECT_EQ(got, a);
        panel.GetKeyAssn(got, 2, 1, 1);
        EXPECT_EQ(got, b);
        EXPECT_EQ(fresh.Count(f.keys, 1), 1);

        // Key restricts of set 2: two pages of 16 keys.
        fresh.Send(f.restricts, {0, 2, 0, 1, 0, 2, 16}, {0x01, 0x00, 0x00, 0x80});
        // Each page takes two bytes, low bits first: 0x01 in the first byte is key 0, and 0x80 in
        // the second is key 15.
        EXPECT_TRUE(panel.IsKeyRestricted(0, 0, 0));
        EXPECT_TRUE(panel.IsKeyRestricted(1, 15, 0));
        EXPECT_FALSE(panel.IsKeyRestricted(0, 0, 1));
        EXPECT_EQ(fresh.Count(f.restricts, 0), 1);

        // Setup restricts of set 1 for 9 pages: the ninth has no page.
        fresh.Send(f.setupRestricts, {0, 2, 0, 1, 1, 9}, {0x02, 0x01});
        EXPECT_EQ(panel.pages1[1].pageLock, 1);
        EXPECT_EQ(panel.pages1[0].pageLock, 0);

        // Page map of set 1 with five entries: 9 shows none, the fifth is
        // read past.
        fresh.Send(f.pageMap, {0, 2, 0, 1, 1, 5}, {3, 9, 7, 255, 2});
        EXPECT_EQ(panel.panelPage1, (std::array<uint32_t, 4>{3, 255, 7, 255}));
        EXPECT_EQ(fresh.Count(f.pageMap, 1), 1);
    }
}

TEST_F(PanelReplyTest, AssignmentPanelPendingEditsSurvive)
{
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.name);
        ReplyFixtureBase fresh;
        RegisterPanelReplies(fresh.table);
        CAssignmentPanel& panel = *f.panel(fresh.doc, 1);
        const KeyAssn mine{2, 9, 0};
        panel.SetKeyAssn(0, mine, 0, 1, 1);
        // The setter takes the key before the page, whereas IsKeyRestricted takes the page first:
        // this is key 4 of page 0, read back below as (0, 4, 1).
        panel.SetKeyRestricted(4, 0, 1, 1, 1);
        panel.pages1[0].pageLockChanged = 1;
        panel.SetPanelPage(0, 5, 1, 1);

        // Each of the four replies carries a value other than the one held: number 3 against 9, a
        // clear restrict bit, a set lock bit, and page 2 against 5.
        fresh.Send(f.keys, {0, 0, 1, 0, 1, 1}, Packed(KeyAssn{2, 3, 0}));
        fresh.Send(f.restricts, {0, 0, 0, 1, 1, 1, 16}, {0x00, 0x00});
        fresh.Send(f.setupRestricts, {0, 0, 0, 1, 1, 1}, {0x01});
        fresh.Send(f.pageMap, {0, 0, 0, 1, 1, 4}, {2, 255, 255, 255});
        KeyAssn got;
        panel.GetKeyAssn(got, 0, 0, 1);
        EXPECT_EQ(got, mine);
        EXPECT_TRUE(panel.IsKeyRestricted(0, 4, 1));
        EXPECT_EQ(panel.pages1[0].pageLock, 0);
        EXPECT_EQ(panel.panelPage1[0], 5u);
    }
}

TEST_F(PanelReplyTest, PXB16Units)
{
    CIntercom::Current().numPXB16Units = 2;
    doc.m_pxb16s.Get(2)->address = 0x01020304;
    doc.m_pxb16s.Get(2)->addressChanged = 1;
    // A unit takes five bytes, an enable byte and four address bytes with the highest first, so
    // 10, 0, 0, 5 is 0x0A000005.
    Send(276, {0, 0, 0, 3}, {1, 10, 0, 0, 5, /**/ 9, 10, 0, 0, 6, /**/ 1, 1, 1, 1, 1});
    EXPECT_EQ(doc.m_pxb16s.Get(1)->ethernet, 1);
    EXPECT_EQ(doc.m_pxb16s.Get(1)->address, 0x0A000005u);
    // The pending address guards the address alone: the enable byte of the same unit is still
    // taken, and the unit is still reported as changed.
    EXPECT_EQ(doc.m_pxb16s.Get(2)->ethernet, 1); // nonzero is enabled
    EXPECT_EQ(doc.m_pxb16s.Get(2)->address, 0x01020304u);
    EXPECT_EQ(Count(1028, 1), 1);
    EXPECT_EQ(Count(1028, 2), 1);
    EXPECT_EQ(Count(1028, 3), 0); // beyond the configured units
    EXPECT_EQ(Count(276, 0), 1);
}

TEST_F(PanelReplyTest, MalformedRepliesAreIgnoredSilently)
{
    struct Case {
        const char* name;
        int code;
        Bytes request, reply;
    };
    // The right length follows from the request. Code 42 needs two bytes per key, so two keys need
    // four, and code 268 needs one bit per page, so two panels of eight pages need two bytes.
    const Case cases[] = {
        {"42 one key short", 42, {0, 0, 0, 2}, {0, 8, 0}},
        {"42 request cut", 42, {0, 0}, {0, 8}},
        {"44 too long", 44, {0, 1, 0}, {1, 2}},
        {"186 too short", 186, {0, 2}, {1}},
        {"231 one byte short", 231, {0, 0, 1, 0, 1, 1}, {0x00, 0x21}},
        {"233 too long", 233, {0, 0, 0, 1, 1, 1, 16}, {0xFF, 0xFF, 0xFF}},
        {"268 too short", 268, {0, 0, 0, 2, 1, 8}, {0xFF}},
        {"270 too long", 270, {0, 0, 0, 1, 1, 4}, {1, 1, 1, 1, 1}},
        {"276 unit cut", 276, {0, 0, 0, 1}, {1, 10, 0, 0}},
        {"276 request cut", 276, {0, 0}, {1, 10, 0, 0, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReplyFixtureBase fresh;
        RegisterPanelReplies(fresh.table);
        fresh.Send(c.code, c.request, c.reply);
        // An ignored reply leaves no message either, unlike a well-formed one for a panel that
        // does not exist.
        EXPECT_TRUE(fresh.frame.status.empty());
        EXPECT_EQ(fresh.doc.m_pxb16s.Get(1)->address, 0u);
        EXPECT_EQ(fresh.doc.m_dmt102s.Get(1)->Page(0, 0)->keys[0], CDMT102::kNoKey);
        EXPECT_EQ(fresh.doc.m_dmt102s.Get(1)->setupPage[0], 0u);
        KeyAssn got;
        fresh.doc.m_rws32s.Get(1)->GetKeyAssn(got, 0, 0, 1);
        EXPECT_EQ(got, KeyAssn::Empty());
        EXPECT_FALSE(fresh.doc.m_rws32s.Get(1)->IsKeyRestricted(0, 0, 1));
    }
}

} // namespace
