// Assignment groups: the record, the member flags through the operator's
// additions and removals, what is sent and cleared, and the merge of the
// member lists the intercom sends, editing a file and ONLINE.

#include <gtest/gtest.h>

#include <vector>

#include "FakeRights.h"
#include "RecordTestHelpers.h"
#include "icom/ItemKind.h"
#include "resources/AsgnGroup.h"

namespace {

constexpr int kGroupNumber = 4;

// Sets the program's mode for the group's rules while it lives.
class ModeScope {
public:
    explicit ModeScope(bool online)
    {
        // The query passed below captures nothing, so it reads the mode from a static that all
        // scopes share. Keep one scope alive at a time.
        s_online = online;
        m_previous = CAsgnGroup::SetOnlineModeQuery([] { return s_online; });
    }
    ~ModeScope() { CAsgnGroup::SetOnlineModeQuery(m_previous); }

private:
    static inline bool s_online = false;
    CAsgnGroup::OnlineModeQuery m_previous;
};

// Port k on the local intercom.
KeyAssn Port(int k) { return KeyAssn{0, uint16_t(k), 0}; }
// Port k of trunk intercom 1: room for many distinct members.
KeyAssn TrunkPort(int k) { return KeyAssn{0, uint16_t(k), 1}; }

// Builds a record by hand: scroll flags, a count with the high byte first, then four bytes for
// each slot from byte 3 on, so slot 2 starts at byte 11. The count is given apart from the slots,
// which lets a test claim more or fewer members than it supplies. Slots not given stay zero.
Bytes GroupRecord(uint8_t scroll, uint16_t count, const std::vector<KeyAssn>& slots)
{
    Bytes r(CAsgnGroup::kRecordSize, 0);
    r[0] = scroll;
    r[1] = uint8_t(count >> 8);
    r[2] = uint8_t(count);
    // The limit of 200 keeps writes within the slots: 3 + 4 * 200 is 803, and an encoded record
    // has 8 more bytes behind them.
    for (size_t i = 0; i < slots.size() && i < 200; ++i)
        slots[i].ToWire(std::span(r).subspan(3 + 4 * i, 4));
    return r;
}

// The counters agree with the flags, and no member waits to be both added
// and removed.
void ExpectConsistent(const CAsgnGroup& group)
{
    int adds = 0, removals = 0;
    for (const CAGRPMember& m : group.members) {
        EXPECT_FALSE((m.flags & CAGRPMember::kAddPending) && (m.flags & CAGRPMember::kRemovePending))
            << "member " << m.key.number << " flags " << m.flags;
        adds += (m.flags & CAGRPMember::kAddPending) ? 1 : 0;
        removals += (m.flags & CAGRPMember::kRemovePending) ? 1 : 0;
    }
    // The counters are kept beside the flags, so each code path that sets or clears a pending flag
    // has to move its counter as well.
    EXPECT_EQ(group.pendingAdds, adds);
    EXPECT_EQ(group.pendingRemovals, removals);
}

} // namespace

TEST(AsgnGroup, RecordWithOneMember)
{
    ModeScope file(false);
    const CIntercom icom = RecordIntercom();
    CAsgnGroup group;
    // A new group has scroll flags 0x07 and no members: 3 bytes of head and 808 zeros make 811.
    EXPECT_EQ(EncodeAll(group, icom), Join({{0x07, 0x00, 0x00}, Zeros(808)}));

    // The member takes four of the zeros: first field 02, number 0x0023 with the high byte first,
    // then the intercom byte 00.
    group.AddMember(KeyAssn{2, 0x0023, 0}, 0);
    EXPECT_EQ(EncodeAll(group, icom), Join({{0x07, 0x00, 0x01, 0x02, 0x00, 0x23, 0x00}, Zeros(804)}));

    CAsgnGroup read;
    EXPECT_EQ(read.Decode(EncodeAll(group, icom), 0, ItemKind::AssignmentGroup, kGroupNumber, 0, 0, icom), 1);
    ASSERT_EQ(read.members.size(), 1u);
    EXPECT_EQ(read.members[0], (CAGRPMember{KeyAssn{2, 0x0023, 0}, CAGRPMember::kHeld}));
    // A plain read marks the list as replaced without making the group modified.
    EXPECT_EQ(read.listReplaced, 1);
    EXPECT_EQ(read.IsModified(0), 0);
}

TEST(AsgnGroup, DecodeFlagsByModeAndEdit)
{
    const CIntercom icom = RecordIntercom();
    const Bytes record = GroupRecord(0x05, 3, {Port(1), KeyAssn::Empty(), Port(3)});
    struct Case {
        const char* name;
        bool online;
        int asEdit;
        uint16_t flags;
        int pendingAdds;
    };
    // The mode decides between held and waiting to be added, and the edit argument adds the
    // changed flag. Members read from a record while online still have to be sent, so both count
    // as pending additions.
    const Case cases[] = {
        {"file read", false, 0, CAGRPMember::kHeld, 0},
        {"file paste", false, 1, CAGRPMember::kHeld | CAGRPMember::kChanged, 0},
        {"online read", true, 0, CAGRPMember::kAddPending, 2},
        {"online paste", true, 1, CAGRPMember::kAddPending | CAGRPMember::kChanged, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModeScope mode(c.online);
        FakeRights rights;
        CAsgnGroup group;
        group.AddMember(Port(9), 1); // replaced by the record's list
        EXPECT_EQ(group.Decode(record, 0, ItemKind::AssignmentGroup, kGroupNumber, 0, c.asEdit, icom), 1);
        ASSERT_EQ(group.members.size(), 2u) << "the empty slot is skipped";
        EXPECT_EQ(group.members[0], (CAGRPMember{Port(1), c.flags}));
        EXPECT_EQ(group.members[1], (CAGRPMember{Port(3), c.flags}));
        EXPECT_EQ(group.pendingAdds, c.pendingAdds);
        EXPECT_EQ(group.pendingRemovals, 0);
        EXPECT_EQ(group.listReplaced, 1);
        EXPECT_EQ(group.scrollFlags, 0x05);
        ExpectConsistent(group);
    }
}

TEST(AsgnGroup, DecodeReadsAtMost200SlotsAndOnlyUsableAssignments)
{
    ModeScope file(false);
    const CIntercom icom = RecordIntercom();
    std::vector<KeyAssn> slots;
    // Trunk ports are used because local ports end at 136 on this intercom, as the third block
    // shows, and could not fill 200 slots.
    for (int k = 1; k <= 200; ++k)
        slots.push_back(TrunkPort(k));
    {
        SCOPED_TRACE("a count beyond the record's 200 slots");
        CAsgnGroup group;
        EXPECT_EQ(group.Decode(GroupRecord(0x07, 0xFFFF, slots), 0, ItemKind::AssignmentGroup, kGroupNumber, 0, 0, icom), 1);
        EXPECT_EQ(group.members.size(), 200u);
        EXPECT_EQ(group.members.back().key, TrunkPort(200));
    }
    {
        SCOPED_TRACE("a count below the filled slots");
        CAsgnGroup group;
        group.Decode(GroupRecord(0x07, 2, slots), 0, ItemKind::AssignmentGroup, kGroupNumber, 0, 0, icom);
        EXPECT_EQ(group.members.size(), 2u);
    }
    {
        SCOPED_TRACE("assignments the intercom cannot hold are skipped");
        CAsgnGroup group;
        // Skipped slots still use up the count: Port(136) sits in the fourth slot and is reached
        // only because the count is 4.
        group.Decode(GroupRecord(0x07, 4, {Port(137), KeyAssn{15, 1, 0}, KeyAssn{0, 0, 0}, Port(136)}), 0,
                     ItemKind::AssignmentGroup, kGroupNumber, 0, 0, icom);
        ASSERT_EQ(group.members.size(), 1u);
        EXPECT_EQ(group.members[0].key, Port(136));
    }
    {
        SCOPED_TRACE("a validated paste leaves out what the user may not assign");
        FakeRights rights;
        rights.RestrictItem(AssignRightOfTable(0), 7);
        CAsgnGroup group;
        // Of the two arguments that are 1, the first turns the check of assign rights on and the
        // second marks the record as an edit.
        group.Decode(GroupRecord(0x07, 2, {Port(7), Port(8)}), 0, ItemKind::AssignmentGroup, kGroupNumber, 1, 1, icom);
        ASSERT_EQ(group.members.size(), 1u);
        EXPECT_EQ(group.members[0].key, Port(8));
    }
}

TEST(AsgnGroup, EditRefusals)
{
    ModeScope file(false);
    const CIntercom icom = RecordIntercom();
    // Scroll byte 0x00 differs from the default 0x07, so the blocks below can tell whether the
    // flags were taken.
    const Bytes record = GroupRecord(0x00, 1, {Port(2)});
    {
        SCOPED_TRACE("without the membership right only the scroll flags change");
        FakeRights rights;
        rights.Withhold("AGRP.Membership");
        CAsgnGroup group;
        group.AddMember(Port(1), 1);
        // The result is 1 because the scroll flags were taken, although the member list was left
        // alone and is not marked as replaced.
        EXPECT_EQ(group.Decode(record, 0, ItemKind::AssignmentGroup, kGroupNumber, 0, 1, icom), 1);
        EXPECT_EQ(group.scrollFlags, 0x00);
        ASSERT_EQ(group.members.size(), 1u);
        EXPECT_EQ(group.members[0], (CAGRPMember{Port(1), CAGRPMember::kHeld}));
        EXPECT_EQ(group.listReplaced, 0);
    }
    {
        SCOPED_TRACE("a group the user may not use changes nothing");
        FakeRights rights;
        rights.RestrictItem(EditRightOfTable(ResourceTypeToRestrictionTable(ItemKind::AssignmentGroup)), kGroupNumber);
        CAsgnGroup group;
        // The refusal leaves everything as it was: the scroll flags keep 0x07, the list stays
        // empty and no change flag is set.
        EXPECT_EQ(group.Decode(record, 0, ItemKind::AssignmentGroup, kGroupNumber, 0, 1, icom), 0);
        EXPECT_TRUE(group.members.empty());
        EXPECT_EQ(group.scrollFlags, 0x07);
        EXPECT_EQ(group.TestFlags(0xFF), 0);
    }
}

TEST(AsgnGroup, MemberLifeCycle)
{
    // Add and Receive both end in AddMember: its second argument is 0 for the operator's addition
    // and 1 for a member the intercom reports.
    enum Op { Add, Receive, Remove, Compact, Clear, Merge };
    struct Step {
        Op op;
        std::vector<int> keys; // one key, or the received list of Merge
    };
    struct Expected {
        int key;
        uint16_t flags;
    };
    struct Case {
        const char* name;
        bool online;
        std::vector<Step> steps;
        std::vector<Expected> members;
        int pendingAdds;
        int pendingRemovals;
        // This is not derived from the counters: online, adding and then removing member 1 leaves
        // both at 0, yet the group counts as modified until ClearChanges.
        bool modified;
    };
    const uint16_t H = CAGRPMember::kHeld, A = CAGRPMember::kAddPending, R = CAGRPMember::kRemovePending,
                   C = CAGRPMember::kChanged;
    // Held records what the intercom has, the pending flags what the operator still wants. Online,
    // Receive and Add give H|A|C; Remove takes that back to H, so Compact keeps the member.
    // Without Receive the same removal leaves no flag at all, and Compact drops the entry. After
    // Clear a sent addition has flags 0 until a received list names it and sets H. Merge keeps the
    // order of the entries it has and appends new ones, so {3, 1} on top of 1 and 2 gives 1, 2, 3.
    const Case cases[] = {
        // Editing a file: members are held or held and changed; removal kills.
        {"file: add", false, {{Add, {1}}}, {{1, H | C}}, 0, 0, true},
        {"file: adding a held member changes nothing", false, {{Receive, {1}}, {Add, {1}}}, {{1, H}}, 0, 0, false},
        {"file: remove kills, compaction drops", false,
         {{Receive, {1}}, {Receive, {2}}, {Remove, {1}}, {Compact, {}}}, {{2, H}}, 0, 0, true},
        {"file: re-add before compaction", false, {{Receive, {1}}, {Remove, {1}}, {Add, {1}}}, {{1, H | C}}, 0, 0,
         true},
        {"file: removing an absent member changes nothing", false, {{Receive, {1}}, {Remove, {2}}}, {{1, H}}, 0, 0,
         false},
        {"file: saved", false, {{Add, {1}}, {Clear, {}}}, {{1, H}}, 0, 0, false},
        // ONLINE: the operator's changes wait to be sent.
        {"online: add waits", true, {{Add, {1}}}, {{1, A | C}}, 1, 0, true},
        {"online: adding a pending addition changes nothing", true, {{Add, {1}}, {Add, {1}}}, {{1, A | C}}, 1, 0,
         true},
        {"online: remove withdraws a pending addition", true, {{Add, {1}}, {Remove, {1}}}, {{1, 0}}, 0, 0, true},
        {"online: and compaction drops it", true, {{Add, {1}}, {Remove, {1}}, {Compact, {}}}, {}, 0, 0, true},
        {"online: adding a held member waits to be added", true, {{Receive, {1}}, {Add, {1}}}, {{1, H | A | C}}, 1,
         0, true},
        {"online: removing that addition leaves it held", true,
         {{Receive, {1}}, {Add, {1}}, {Remove, {1}}, {Compact, {}}}, {{1, H}}, 0, 0, true},
        {"online: remove waits", true, {{Receive, {1}}, {Remove, {1}}}, {{1, H | R | C}}, 0, 1, true},
        {"online: removing twice counts once", true, {{Receive, {1}}, {Remove, {1}}, {Remove, {1}}},
         {{1, H | R | C}}, 0, 1, true},
        {"online: re-add withdraws the removal", true, {{Receive, {1}}, {Remove, {1}}, {Add, {1}}}, {{1, H}}, 0, 0,
         true},
        {"online: re-add of a removal the intercom does not hold waits to be added", true,
         {{Add, {1}}, {Clear, {}}, {Remove, {1}}, {Add, {1}}}, {{1, A | C}}, 1, 0, true},
        {"online: a sent addition shows nothing until the next list", true, {{Add, {1}}, {Clear, {}}}, {{1, 0}}, 0,
         0, false},
        {"online: the next list marks it held", true, {{Add, {1}}, {Clear, {}}, {Merge, {1}}}, {{1, H}}, 0, 0,
         false},
        {"online: a sent removal dies with the next list", true,
         {{Receive, {1}}, {Receive, {2}}, {Remove, {1}}, {Clear, {}}, {Merge, {2}}}, {{2, H}}, 0, 0, false},
        {"online: a list keeps pending additions and appends new members", true,
         {{Receive, {1}}, {Add, {2}}, {Merge, {3, 1}}}, {{1, H}, {2, A | C}, {3, H}}, 1, 0, true},
        {"online: a list keeps pending removals of members it still holds", true,
         {{Receive, {1}}, {Remove, {1}}, {Merge, {1}}}, {{1, H | R | C}}, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModeScope mode(c.online);
        CAsgnGroup group;
        for (const Step& s : c.steps) {
            switch (s.op) {
            case Add:
                group.AddMember(Port(s.keys.at(0)), 0);
                break;
            case Receive:
                group.AddMember(Port(s.keys.at(0)), 1);
                break;
            case Remove:
                group.RemoveMember(Port(s.keys.at(0)));
                break;
            case Compact:
                group.Compact();
                break;
            case Clear:
                group.ClearChanges();
                break;
            case Merge: {
                std::vector<KeyAssn> list;
                for (int k : s.keys)
                    list.push_back(Port(k));
                EXPECT_TRUE(group.MergeReceivedList(list));
                break;
            }
            }
            // Checked after each step, so that a counter that goes wrong and comes right again
            // later is still caught.
            ExpectConsistent(group);
        }
        ASSERT_EQ(group.members.size(), c.members.size());
        for (size_t i = 0; i < c.members.size(); ++i) {
            EXPECT_EQ(group.members[i].key, Port(c.members[i].key)) << "member " << i;
            EXPECT_EQ(group.members[i].flags, c.members[i].flags) << "member " << i;
        }
        EXPECT_EQ(group.pendingAdds, c.pendingAdds);
        EXPECT_EQ(group.pendingRemovals, c.pendingRemovals);
        EXPECT_EQ(group.IsModified(0) != 0, c.modified);
    }
}

TEST(AsgnGroup, MergeWhileAListIsReplacedKeepsTheTakenList)
{
    ModeScope online(true);
    const CIntercom icom = RecordIntercom();
    CAsgnGroup group;
    group.AddMember(Port(1), 1);
    // A file or paste replaces the list; the intercom's list (still the old
    // one) must not bring its members back.
    group.Decode(GroupRecord(0x07, 1, {Port(5)}), 0, ItemKind::AssignmentGroup, kGroupNumber, 0, 1, icom);
    // True does not mean that the list changed anything: Port(1) and Port(2) are ignored while the
    // replacement waits to be sent.
    EXPECT_TRUE(group.MergeReceivedList(std::vector<KeyAssn>{Port(1), Port(2)}));
    ASSERT_EQ(group.members.size(), 1u);
    EXPECT_EQ(group.members[0], (CAGRPMember{Port(5), CAGRPMember::kAddPending | CAGRPMember::kChanged}));
    ExpectConsistent(group);

    // Once sent, lists are merged again.
    group.ClearChanges();
    // Clearing resets listReplaced, the mark that held the merge back. Port(5) then has no flags
    // until the next list names it and makes it held.
    EXPECT_EQ(group.listReplaced, 0);
    EXPECT_TRUE(group.MergeReceivedList(std::vector<KeyAssn>{Port(5), Port(2)}));
    ASSERT_EQ(group.members.size(), 2u);
    EXPECT_EQ(group.members[0], (CAGRPMember{Port(5), CAGRPMember::kHeld}));
    EXPECT_EQ(group.members[1], (CAGRPMember{Port(2), CAGRPMember::kHeld}));
}

TEST(AsgnGroup, ReceivedListOfMoreThan200IsIgnored)
{
    ModeScope online(true);
    CAsgnGroup group;
    group.AddMember(Port(1), 1);
    std::vector<KeyAssn> list;
    for (int k = 1; k <= 201; ++k)
        list.push_back(TrunkPort(k));
    // The list is refused as a whole, with nothing taken from it and no member dropped: Port(1) is
    // missing from it and still stays held.
    EXPECT_FALSE(group.MergeReceivedList(list));
    ASSERT_EQ(group.members.size(), 1u);
    EXPECT_EQ(group.members[0], (CAGRPMember{Port(1), CAGRPMember::kHeld}));
}

TEST(AsgnGroup, TwoHundredEntriesWithPendingRemovalsAreStillFull)
{
    ModeScope online(true);
    const CIntercom icom = RecordIntercom();
    CAsgnGroup group;
    std::vector<KeyAssn> list;
    for (int k = 1; k <= 200; ++k)
        list.push_back(TrunkPort(k));
    ASSERT_TRUE(group.MergeReceivedList(list));
    for (int k = 1; k <= 10; ++k)
        group.RemoveMember(TrunkPort(k));
    // The limit counts entries, including those marked for removal: 200 received less 10 removals
    // would be 190 members, but the 200 entries still fill the group.
    EXPECT_TRUE(group.IsFull());
    EXPECT_EQ(group.GetEntryCount(), 200);

    EXPECT_FALSE(group.AddMember(TrunkPort(201), 0));
    EXPECT_EQ(group.GetEntryCount(), 200);
    EXPECT_EQ(group.FindMember(TrunkPort(201)), -1);
    // The intercom's own members are never refused.
    EXPECT_TRUE(group.AddMember(TrunkPort(3), 0)) << "withdraws the removal";
    // TrunkPort(3) is found among the entries, so the limit does not apply and one of the 10
    // removals is withdrawn.
    EXPECT_EQ(group.pendingRemovals, 9);
    ExpectConsistent(group);

    const Bytes record = EncodeAll(group, icom);
    // The count is in bytes 1 and 2, high byte first: 200 entries less 9 pending removals is 191.
    EXPECT_EQ(record[1] << 8 | record[2], 191) << "members waiting to be removed are not in the record";
}

TEST(AsgnGroup, EncoderNeverWritesMoreThan200Members)
{
    // Operator additions still waiting, then a full list from the intercom:
    // the group holds 350 entries, the record the first 200 in list order.
    ModeScope online(true);
    const CIntercom icom = RecordIntercom();
    CAsgnGroup group;
    for (int k = 1; k <= 150; ++k)
        ASSERT_TRUE(group.AddMember(TrunkPort(k), 0));
    std::vector<KeyAssn> list;
    // Keys run from 1 to 200 on trunk 2, so none equals an addition on trunk 1 and each is
    // appended: 150 + 200 = 350. The limit that stops the operator does not stop a received list.
    for (int k = 1001; k <= 1200; ++k)
        list.push_back(KeyAssn{0, uint16_t(k - 1000), 2});
    ASSERT_TRUE(group.MergeReceivedList(list));
    ASSERT_EQ(group.GetEntryCount(), 350);

    const Bytes record = EncodeAll(group, icom);
    EXPECT_EQ(record[1] << 8 | record[2], 200);
    EXPECT_EQ(KeyAssn::FromWire(std::span(record).subspan(3, 4), false, icom), TrunkPort(1));
    EXPECT_EQ(KeyAssn::FromWire(std::span(record).subspan(3 + 4 * 149, 4), false, icom), TrunkPort(150));
    // Slot 150 starts at byte 603 and holds the first received member; the last slot, 199, holds
    // the fiftieth, as 150 + 50 fills the record.
    EXPECT_EQ(KeyAssn::FromWire(std::span(record).subspan(3 + 4 * 150, 4), false, icom), (KeyAssn{0, 1, 2}));
    EXPECT_EQ(KeyAssn::FromWire(std::span(record).subspan(3 + 4 * 199, 4), false, icom), (KeyAssn{0, 50, 2}));
    // The 8 bytes behind the slots, 803 to 810, must stay zero although 150 members were left
    // over.
    EXPECT_EQ(Bytes(record.end() - 8, record.end()), Zeros(8));
}

TEST(AsgnGroup, AllMembersPendingRemovalEncodeAsAnEmptyList)
{
    ModeScope online(true);
    const CIntercom icom = RecordIntercom();
    CAsgnGroup group;
    group.AddMember(Port(1), 1);
    group.AddMember(Port(2), 1);
    group.RemoveMember(Port(1));
    group.RemoveMember(Port(2));
    // Both entries are still in the group, but the record is the same as that of a new one.
    EXPECT_EQ(EncodeAll(group, icom), Join({{0x07, 0x00, 0x00}, Zeros(808)}));
}

TEST(AsgnGroup, CopyAndClearChanges)
{
    ModeScope online(true);
    CAsgnGroup group;
    group.AddMember(Port(1), 1);
    group.AddMember(Port(2), 0);
    group.RemoveMember(Port(1));
    group.SetLocalScrollFlag(0, 1);

    CAsgnGroup copy;
    // Assigning to an existing object runs the assignment operator; initialising copy from group
    // would run the copy constructor instead.
    copy = group;
    EXPECT_EQ(copy.members, group.members);
    EXPECT_EQ(copy.pendingAdds, 1);
    EXPECT_EQ(copy.pendingRemovals, 1);
    EXPECT_EQ(copy.scrollFlags, 0x06);
    EXPECT_EQ(copy.scrollChanged, CScrollableIcomObject::kLocalScroll);
    EXPECT_NE(copy.IsModified(0), 0);

    group.ClearChanges();
    // The sent removal goes back to held, as the intercom may have the member until its next list;
    // the sent addition has no flags until that list confirms it.
    EXPECT_EQ(group.members[0].flags, CAGRPMember::kHeld);
    EXPECT_EQ(group.members[1].flags, 0);
    EXPECT_EQ(group.pendingAdds, 0);
    EXPECT_EQ(group.pendingRemovals, 0);
    EXPECT_EQ(group.scrollChanged, 0);
    EXPECT_EQ(group.IsModified(0), 0);
}
