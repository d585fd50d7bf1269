// Panel row accessors of the RWS-32 and MFL-32 panels and the big-endian
// reader of the network audio card status.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "NamingDocFixture.h"
#include "model/DocPanelRows.h"
#include "panels/MFL32.h"
#include "panels/RWS32.h"

namespace {

// One family's members of the document, so that each test runs on both.
struct PanelFamily {
    const char* name;
    int (CMEROeditDoc::*isKeyBitSet)(int, int, int, int) const;
    int (CMEROeditDoc::*getPageSetting)(int, int, int) const;
    int (CMEROeditDoc::*setKeyAssignment)(int, int, int, int, int, const KeyAssn&);
    int (CMEROeditDoc::*setKeyRestricted)(int, int, int, int, int, int);
    int (CMEROeditDoc::*setPageSetting)(int, int, int, int, int);
    CAssignmentPanel* (*panel)(CMEROeditDoc&, int);
};

const PanelFamily kFamilies[] = {
    {"RWS-32", &CMEROeditDoc::IsRWS32KeyBitSet, &CMEROeditDoc::GetRWS32PageSetting,
     &CMEROeditDoc::SetRWS32KeyAssignment, &CMEROeditDoc::SetRWS32KeyRestricted, &CMEROeditDoc::SetRWS32PageSetting,
     [](CMEROeditDoc& d, int n) -> CAssignmentPanel* { return d.m_rws32s.Get(n); }},
    {"MFL-32", &CMEROeditDoc::IsMFL32KeyBitSet, &CMEROeditDoc::GetMFL32PageSetting,
     &CMEROeditDoc::SetMFL32KeyAssignment, &CMEROeditDoc::SetMFL32KeyRestricted, &CMEROeditDoc::SetMFL32PageSetting,
     [](CMEROeditDoc& d, int n) -> CAssignmentPanel* { return d.m_mfl32s.Get(n); }},
};

constexpr KeyAssn kAssn{2, 5, 0}; // IFB 5
constexpr KeyAssn kOther{2, 6, 0};

} // namespace

class PanelRows : public NamingDocFixture {
protected:
    void SetUp() override { Rebuild(); }
};

TEST_F(PanelRows, KeyAssignmentsFollowTheEditRule)
{
    for (const PanelFamily& f : kFamilies) {
        SCOPED_TRACE(f.name);
        CAssignmentPanel* panel = f.panel(doc, 2);
        ASSERT_NE(panel, nullptr);
        KeyAssn stored;

        // A value from the intercom is stored unmarked.
        EXPECT_EQ((doc.*f.setKeyAssignment)(2, 4, 0, 1, 3, kAssn), 1);
        panel->GetKeyAssn(stored, 3, 4, 1);
        EXPECT_EQ(stored, kAssn);
        EXPECT_EQ(panel->IsKeyChanged(3, 4, 1), 0);
        EXPECT_FALSE(panel->IsModified(0));
        // The same value again changes nothing.
        EXPECT_EQ((doc.*f.setKeyAssignment)(2, 4, 1, 1, 3, kAssn), 0);
        EXPECT_FALSE(panel->IsModified(0));
        // A user edit is marked; the intercom's value then waits.
        EXPECT_EQ((doc.*f.setKeyAssignment)(2, 4, 1, 1, 3, kOther), 1);
        EXPECT_EQ(panel->IsKeyChanged(3, 4, 1), 1);
        EXPECT_TRUE(panel->IsModified(0));
        EXPECT_EQ((doc.*f.setKeyAssignment)(2, 4, 0, 1, 3, kAssn), 0);
        panel->GetKeyAssn(stored, 3, 4, 1);
        EXPECT_EQ(stored, kOther);
        // The second set is a set of its own.
        panel->GetKeyAssn(stored, 3, 4, 0);
        EXPECT_EQ(stored, KeyAssn::Empty());
        EXPECT_EQ((doc.*f.setKeyAssignment)(2, 4, 0, 0, 3, kAssn), 1);
        // Once sent, the intercom's value is taken again.
        panel->ClearChanges();
        EXPECT_EQ((doc.*f.setKeyAssignment)(2, 4, 0, 1, 3, kAssn), 1);

        // Panels beyond the count, pages and keys out of range.
        EXPECT_EQ((doc.*f.setKeyAssignment)(5, 4, 1, 1, 3, kOther), 0);
        EXPECT_EQ((doc.*f.setKeyAssignment)(0, 4, 1, 1, 3, kOther), 0);
        EXPECT_EQ((doc.*f.setKeyAssignment)(2, 4, 1, 1, 8, kOther), 0);
        EXPECT_EQ((doc.*f.setKeyAssignment)(2, 16, 1, 1, 3, kOther), 0);
        EXPECT_EQ((doc.*f.setKeyAssignment)(2, -1, 1, 1, 3, kOther), 0);
    }
}

TEST_F(PanelRows, RestrictBits)
{
    for (const PanelFamily& f : kFamilies) {
        SCOPED_TRACE(f.name);
        CAssignmentPanel* panel = f.panel(doc, 1);
        EXPECT_EQ((doc.*f.isKeyBitSet)(1, 0, 7, 15), 0);
        EXPECT_EQ((doc.*f.setKeyRestricted)(1, 15, 0, 0, 7, 0), 0);
        EXPECT_EQ((doc.*f.setKeyRestricted)(1, 15, 1, 0, 7, 1), 1);
        EXPECT_EQ((doc.*f.isKeyBitSet)(1, 0, 7, 15), 1);
        EXPECT_EQ((doc.*f.isKeyBitSet)(1, 1, 7, 15), 0);
        EXPECT_EQ(panel->IsRestrictChanged(7, 15, 0), 1);
        // The intercom clears it, but the user's bit is pending.
        EXPECT_EQ((doc.*f.setKeyRestricted)(1, 15, 0, 0, 7, 0), 0);
        EXPECT_EQ((doc.*f.isKeyBitSet)(1, 0, 7, 15), 1);
        // Any value other than 0 sets the bit.
        EXPECT_EQ((doc.*f.setKeyRestricted)(1, 15, 1, 0, 7, 5), 0);

        EXPECT_EQ((doc.*f.isKeyBitSet)(1, 0, 8, 15), 0);
        EXPECT_EQ((doc.*f.isKeyBitSet)(1, 0, 7, 16), 0);
        EXPECT_EQ((doc.*f.isKeyBitSet)(9, 0, 7, 15), 0);
        EXPECT_EQ((doc.*f.setKeyRestricted)(1, 3, 1, 0, 8, 1), 0);
    }
}

TEST_F(PanelRows, PageSettings)
{
    for (const PanelFamily& f : kFamilies) {
        SCOPED_TRACE(f.name);
        CAssignmentPanel* panel = f.panel(doc, 3);
        const std::array<int, 4> initial{0, 255, 255, 255};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ((doc.*f.getPageSetting)(3, i, 1), initial[size_t(i)]);
            EXPECT_EQ((doc.*f.getPageSetting)(3, i, 0), initial[size_t(i)]);
        }
        EXPECT_EQ((doc.*f.getPageSetting)(3, 4, 1), 255);
        EXPECT_EQ((doc.*f.getPageSetting)(3, -1, 1), 255);
        EXPECT_EQ((doc.*f.getPageSetting)(99, 0, 1), 255);

        // Equal to what is shown: nothing, nothing marked.
        EXPECT_EQ((doc.*f.setPageSetting)(3, 0, 1, 0, 1), 0);
        EXPECT_FALSE(panel->IsModified(0));
        EXPECT_EQ((doc.*f.setPageSetting)(3, 255, 1, 4, 1), 0);

        EXPECT_EQ((doc.*f.setPageSetting)(3, 2, 0, 1, 1), 1);
        EXPECT_EQ((doc.*f.getPageSetting)(3, 1, 0), 2);
        EXPECT_EQ((doc.*f.getPageSetting)(3, 1, 1), 255);
        EXPECT_EQ(panel->IsPanelPageChanged(1, 0), 1);
        EXPECT_TRUE(panel->IsModified(0));
        EXPECT_EQ((doc.*f.setPageSetting)(3, 5, 0, 1, 0), 0);
        EXPECT_EQ((doc.*f.setPageSetting)(3, 5, 0, 1, 1), 1);

        // No fifth physical panel, and no page numbers beyond 7 other than "none".
        EXPECT_EQ((doc.*f.setPageSetting)(3, 2, 1, 4, 1), 0);
        EXPECT_EQ((doc.*f.setPageSetting)(3, 8, 1, 2, 1), 0);
        EXPECT_EQ((doc.*f.getPageSetting)(3, 2, 1), 255);
        EXPECT_EQ((doc.*f.setPageSetting)(3, 255, 0, 1, 1), 1);
        EXPECT_EQ((doc.*f.getPageSetting)(3, 1, 0), 255);
        EXPECT_EQ((doc.*f.setPageSetting)(5, 2, 1, 1, 1), 0);
    }
}

TEST(ReadBigEndian32, ReadsMostSignificantFirstAndMovesOn)
{
    const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0xFF, 0x00, 0x00, 0x01, 0xAA, 0xBB};
    std::span<const uint8_t> cursor(bytes);
    EXPECT_EQ(ReadBigEndian32(cursor), 0x12345678u);
    EXPECT_EQ(cursor.data(), bytes + 4);
    EXPECT_EQ(ReadBigEndian32(cursor), 0xFF000001u);
    EXPECT_EQ(cursor.size(), 2u);
    // Two bytes are no value: 0, and nothing left to read.
    EXPECT_EQ(ReadBigEndian32(cursor), 0u);
    EXPECT_TRUE(cursor.empty());
    EXPECT_EQ(ReadBigEndian32(cursor), 0u);
}
