/*
 * Checks how CPartyLine turns a fixed-size record into members, tallies and scroll flags and back,
 * and which of these a user's edit may change. Records are built byte by byte, passed to Decode,
 * and compared with what Encoded gives back. The argument just before icom picks the mode: 0 loads
 * a setup's own data and marks nothing, 1 applies the record as an edit, filtered by rights and
 * marked as pending. FakeRights is not handed to Decode, so it acts through shared state and has
 * to exist before the edit it governs.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "FakeRights.h"
#include "RecordTestHelpers.h"
#include "icom/ItemKind.h"
#include "model/PartyLine.h"
#include "icom/Intercom.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Party line record with the given local and trunk members and options.
Bytes PartyLineRecord(std::initializer_list<int> local, std::initializer_list<int> trunk, uint8_t options,
                      uint8_t scroll = 0x06)
{
    // Member m is bit (m - 1) % 8 of byte (m - 1) / 8 in its 128-byte block; the local block
    // starts at byte 1, the trunk block at 129. Local member 9 is therefore bit 0 of byte 2, and
    // trunk member 1023 is bit 6 of byte 256. Keep members within 1 to 1024: local member 1025
    // would land in the trunk block.
    Bytes r(CPartyLine::kRecordSize, 0);
    r[0] = scroll;
    for (int m : local)
        r[1 + (m - 1) / 8] |= uint8_t(1 << ((m - 1) % 8));
    for (int m : trunk)
        r[129 + (m - 1) / 8] |= uint8_t(1 << ((m - 1) % 8));
    r[257] = options;
    return r;
}

std::vector<int> Members(const CBitArray& set)
{
    std::vector<int> members;
    // Bits count from 0 and members from 1; a negative answer ends the search.
    for (int bit = set.FindNextSet(0); bit >= 0; bit = set.FindNextSet(bit + 1))
        members.push_back(bit + 1);
    return members;
}

// Party line members are ports the user may assign.
constexpr int kPortAssignRight = 18;

} // namespace

TEST(PartyLine, RecordRoundTrip)
{
    const CIntercom icom;
    CPartyLine line;
    EXPECT_EQ(Encoded(line, icom), PartyLineRecord({}, {}, 0));
    // Members 1 and 8 are the two ends of one byte, 9 starts the next, and 1024 is the last bit of
    // the local block.
    const Bytes record = PartyLineRecord({1, 8, 9, 136, 1024}, {2, 1023}, 0x03, 0x05);
    EXPECT_EQ(line.Decode(record, 0, ItemKind::PartyLine, 1, 0, 0, icom), 1);
    EXPECT_EQ(Members(line.localMembers), (std::vector<int>{1, 8, 9, 136, 1024}));
    EXPECT_EQ(Members(line.trunkMembers), (std::vector<int>{2, 1023}));
    EXPECT_EQ(line.localTally, 1);
    EXPECT_EQ(line.trunkTally, 1);
    EXPECT_EQ(Encoded(line, icom), record);
    EXPECT_EQ(line.IsModified(0), 0);
    EXPECT_EQ(Members(line.memberChanged), std::vector<int>{});

    Bytes withReserved = record;
    withReserved[258] = 0x7F; // reserved bytes are written as zero
    line.Decode(withReserved, 0, ItemKind::PartyLine, 1, 0, 0, icom);
    EXPECT_EQ(Encoded(line, icom), record);
    EXPECT_EQ(line.Decode(std::span(record).first(260), 0, ItemKind::PartyLine, 1, 0, 0, icom),
              kDecodeShortRecord);
}

TEST(PartyLine, EditTakesOnlyMembersTheUserMayAssign)
{
    const CIntercom icom;
    FakeRights rights;
    for (int port = 11; port <= CPartyLine::kMaxMembers; ++port)
        rights.RestrictItem(kPortAssignRight, port);
    CPartyLine line;
    line.Decode(PartyLineRecord({5, 20, 30}, {12}, 0), 0, ItemKind::PartyLine, 1, 0, 0, icom);

    // Ports 1 to 10 follow the record, so 1 and 2 join and 5 leaves. Above 10 the old state stays:
    // 20 and 30 remain although the record lacks them, and 40 is not added.
    line.Decode(PartyLineRecord({1, 2, 40}, {3, 11}, 0), 0, ItemKind::PartyLine, 1, 0, 1, icom);
    EXPECT_EQ(Members(line.localMembers), (std::vector<int>{1, 2, 20, 30})) << "5 left, 40 not allowed";
    EXPECT_EQ(Members(line.trunkMembers), (std::vector<int>{3, 12}));
    // Local and trunk share one mark per member, and each assignable member is marked whether or
    // not it moved.
    EXPECT_EQ(Members(line.memberChanged), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_NE(line.IsModified(1), 0);
}

TEST(PartyLine, EditMembershipRules)
{
    const CIntercom icom;
    struct Case {
        const char* name;
        bool withholdMembership;
        bool restrictAllMembers;
        std::vector<int> local;
        int changedCount;
    };
    const Case cases[] = {
        {"every member allowed", false, false, {4, 7}, CPartyLine::kMaxMembers},
        {"no membership right", true, false, {9}, 0},
        {"no member allowed", false, true, {9}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRights rights;
        // No scroll or tally rights, so that only the membership can mark.
        for (const char* name : {"PL.Local.Scroll", "PL.Trunk.Scroll", "PL.MEROedit.Scroll", "PL.Local.Tally",
                                 "PL.Trunk.Tally"})
            rights.Withhold(name);
        if (c.withholdMembership)
            rights.Withhold("PL.Membership");
        if (c.restrictAllMembers)
            for (int port = 1; port <= CPartyLine::kMaxMembers; ++port)
                rights.RestrictItem(kPortAssignRight, port);
        CPartyLine line;
        // Member 9 is set without notify, so the marks counted below come from Decode alone.
        line.SetMember(9, 1, 1, 0);
        line.Decode(PartyLineRecord({4, 7}, {}, 0x03), 0, ItemKind::PartyLine, 2, 0, 1, icom);
        EXPECT_EQ(Members(line.localMembers), c.local);
        EXPECT_EQ(line.memberChanged.GetCount(), c.changedCount);
        EXPECT_EQ(line.IsModified(1) != 0, c.changedCount > 0);
        EXPECT_EQ(line.localTally, 0);
        EXPECT_EQ(line.localTallyChanged, 0);
    }
}

TEST(PartyLine, EditTallyAndScrollRights)
{
    const CIntercom icom;
    FakeRights rights;
    rights.Withhold("PL.Trunk.Tally");
    rights.Withhold("PL.MEROedit.Scroll");
    CPartyLine line;
    // A new line has scroll flags 0x06, trunk and program. The record's 0x01 sets local and clears
    // trunk, while program (0x04) stays because its right is withheld, which gives 0x05 with marks
    // 0x01 | 0x02.
    line.Decode(PartyLineRecord({}, {}, 0x03, 0x01), 0, ItemKind::PartyLine, 2, 0, 1, icom);
    EXPECT_EQ(line.localTally, 1);
    EXPECT_EQ(line.localTallyChanged, 1);
    EXPECT_EQ(line.trunkTally, 0);
    EXPECT_EQ(line.trunkTallyChanged, 0);
    EXPECT_EQ(line.scrollFlags, 0x05) << "program scroll kept, local set, trunk cleared";
    EXPECT_EQ(line.scrollChanged, 0x03);

    // The restriction names item 2, the number passed to Decode below, so the whole edit is
    // refused with 0 and not just single fields.
    rights.RestrictItem(EditRightOfTable(1), 2);
    CPartyLine restricted;
    const Bytes before = Encoded(restricted, icom);
    EXPECT_EQ(restricted.Decode(PartyLineRecord({1}, {1}, 0x03, 0x01), 0, ItemKind::PartyLine, 2, 0, 1, icom), 0);
    EXPECT_EQ(Encoded(restricted, icom), before);
    EXPECT_EQ(restricted.IsModified(0), 0);
}

TEST(PartyLine, SetMemberMarksRealChangesOnly)
{
    CPartyLine line;
    line.SetMember(5, 1, 1, 1);
    EXPECT_TRUE(line.IsMember(5, 1));
    EXPECT_FALSE(line.IsMember(5, 0));
    EXPECT_TRUE(line.IsMemberChanged(5));
    line.ClearChanges();
    line.SetMember(5, 1, 1, 1);
    EXPECT_FALSE(line.IsMemberChanged(5)) << "already a member";
    EXPECT_EQ(line.IsModified(0), 0);
    // The arguments are member, side (1 local, 0 trunk), on, notify.
    line.SetMember(5, 0, 1, 0);
    EXPECT_TRUE(line.IsMember(5, 0));
    EXPECT_FALSE(line.IsMemberChanged(5)) << "without notify";
    for (int outside : {0, -1, CPartyLine::kMaxMembers + 1}) {
        line.SetMember(outside, 1, 1, 1);
        EXPECT_FALSE(line.IsMember(outside, 1));
    }
    EXPECT_EQ(line.IsModified(0), 0);
}

TEST(PartyLine, CopyAndClearChanges)
{
    CPartyLine source;
    source.SetMember(3, 0, 1, 1);
    source.trunkTally = 1;
    source.trunkTallyChanged = 1;
    source.SetLocalScrollFlag(1, 1);
    CPartyLine copy;
    // Assignment carries the pending marks along with the values, so a copy still has the same
    // changes to send.
    copy = source;
    EXPECT_TRUE(copy.IsMember(3, 0));
    EXPECT_TRUE(copy.IsMemberChanged(3));
    EXPECT_EQ(copy.trunkTallyChanged, 1);
    EXPECT_EQ(copy.scrollChanged, 0x01);
    EXPECT_NE(copy.IsModified(0), 0);
    copy.ClearChanges();
    EXPECT_FALSE(copy.IsMemberChanged(3));
    EXPECT_EQ(copy.trunkTallyChanged, 0);
    EXPECT_EQ(copy.scrollChanged, 0);
    EXPECT_EQ(copy.IsModified(0), 0);
    EXPECT_TRUE(copy.IsMember(3, 0));
}
