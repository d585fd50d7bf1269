/*
 * Holds a party line's local and trunk members and its tally options, and converts them from and
 * to a fixed-size record. Decode works in two ways: a load takes members and tallies as they are
 * and marks none of them, while an edit takes only what the current user's rights allow and marks
 * that as changed. SetMember changes single members. ClearChanges resets the marks, and Encode
 * calls it on request.
 */
#include "model/PartyLine.h"

#include "icom/ItemKind.h"
#include "platform/ByteIO.h"
#include "icom/Rights.h"

namespace {

constexpr uint8_t kNewPartyLineScroll = CScrollableIcomObject::kTrunkScroll | CScrollableIcomObject::kProgramScroll;
constexpr size_t kMemberBytes = CPartyLine::kMaxMembers / 8;
constexpr uint8_t kLocalTallyBit = 0x01;
constexpr uint8_t kTrunkTallyBit = 0x02;

// Members are ports: a user may put into a party line the ports he may assign.
int MemberRight()
{
    return AssignRightOfTable(ResourceTypeToRestrictionTable(ItemKind::Port));
}

// (taken AND allowed) OR (kept AND NOT allowed)
CBitArray Merge(const CBitArray& taken, const CBitArray& kept, const CBitArray& allowed)
{
    // With allowed 0011, taken 0101 and kept 1100 this step gives 0001, the next two 1100, and the
    // result is 1101: bits outside allowed keep their old value.
    CBitArray result = taken & allowed;
    CBitArray notAllowed = ~allowed;
    notAllowed &= kept;
    result |= notAllowed;
    return result;
}

} // namespace

CPartyLine::CPartyLine()
    : localMembers(kMaxMembers), trunkMembers(kMaxMembers), memberChanged(kMaxMembers)
{
    scrollFlags = kNewPartyLineScroll;
}

CPartyLine& CPartyLine::operator=(const CPartyLine& source)
{
    if (&source == this)
        return *this;
    Assign(source);
    localMembers = source.localMembers;
    trunkMembers = source.trunkMembers;
    // The change marks are copied along with the values, so the copy has the same pending changes
    // as its source.
    memberChanged = source.memberChanged;
    localTally = source.localTally;
    localTallyChanged = source.localTallyChanged;
    trunkTally = source.trunkTally;
    trunkTallyChanged = source.trunkTallyChanged;
    return *this;
}

void CPartyLine::SetMember(int member, int local, int on, int notify)
{
    if (member < 1 || member > kMaxMembers)
        return;
    CBitArray& set = local ? localMembers : trunkMembers;
    if (set.GetAt(member - 1) == (on != 0))
        return;
    set.SetAt(member - 1, on != 0);
    if (notify) {
        memberChanged.SetAt(member - 1, true);
        SetModified();
    }
}

bool CPartyLine::IsMember(int member, int local) const
{
    return (local ? localMembers : trunkMembers).GetAt(member - 1);
}

bool CPartyLine::IsMemberChanged(int member) const { return memberChanged.GetAt(member - 1); }

void CPartyLine::ClearChanges()
{
    scrollChanged = 0;
    ClearModified();
    memberChanged.SetAll(false);
    localTallyChanged = 0;
    trunkTallyChanged = 0;
}

int CPartyLine::Decode(std::span<const uint8_t> record, int, int kind, int number, int, int asEdit,
                       const CIntercom&)
{
    if (record.size() < kRecordSize)
        return kDecodeShortRecord;
    const UserRights& rights = CurrentRights();
    // A restricted item is refused with 0 before anything is read; number 0 skips this test.
    if (asEdit && number != 0 && rights.IsItemRestrictedInTable(number, ResourceTypeToRestrictionTable(kind)))
        return 0;

    ByteReader in(record);
    DecodeScrollByte(in.u8(), kind, number, asEdit);
    // All fields are read before the rights are asked, so that the options byte comes from its own
    // place, behind 1 + 128 + 128 bytes, even when membership is not taken.
    const std::span<const uint8_t> local = in.view(kMemberBytes);
    const std::span<const uint8_t> trunk = in.view(kMemberBytes);
    const uint8_t options = in.u8();

    if (!asEdit || rights.IsRightHeld("PL.Membership")) {
        CBitArray newLocal(kMaxMembers), newTrunk(kMaxMembers);
        newLocal.CopyBits(newLocal.Bytes(), local);
        newTrunk.CopyBits(newTrunk.Bytes(), trunk);
        if (!asEdit) {
            localMembers = newLocal;
            trunkMembers = newTrunk;
        } else {
            CBitArray allowed(kMaxMembers);
            rights.GetAllowedItems(allowed, MemberRight());
            // Every member the user may assign is marked, whether or not its bit differs; the
            // others keep their old bits and marks.
            memberChanged |= allowed;
            if (allowed.GetCount() > 0) {
                SetModified();
                localMembers = Merge(newLocal, localMembers, allowed);
                trunkMembers = Merge(newTrunk, trunkMembers, allowed);
            }
        }
    }

    if (!asEdit) {
        localTally = (options & kLocalTallyBit) ? 1 : 0;
        trunkTally = (options & kTrunkTallyBit) ? 1 : 0;
        return 1;
    }
    // Each tally has its own right; without it the old value stays, and the answer is 1 all the
    // same.
    if (rights.IsRightHeld("PL.Local.Tally")) {
        localTally = (options & kLocalTallyBit) ? 1 : 0;
        localTallyChanged = 1;
        SetModified();
    }
    if (rights.IsRightHeld("PL.Trunk.Tally")) {
        trunkTally = (options & kTrunkTallyBit) ? 1 : 0;
        trunkTallyChanged = 1;
        SetModified();
    }
    return 1;
}

bool CPartyLine::Encode(std::span<uint8_t> out, int, int clearChanges, const CIntercom&)
{
    if (out.size() < kRecordSize)
        return false;
    if (clearChanges)
        scrollChanged = 0;
    ByteWriter w(out.first(kRecordSize));
    w.u8(scrollFlags);
    w.bytes(localMembers.Bytes());
    w.bytes(trunkMembers.Bytes());
    w.u8(uint8_t((localTally ? kLocalTallyBit : 0) | (trunkTally ? kTrunkTallyBit : 0)));
    // 1 + 128 + 128 + 1 bytes are written by now; three zeros fill the record to 261.
    w.zeros(3);
    // A buffer that is too short returns earlier, so the changes then stay pending.
    if (clearChanges)
        ClearChanges();
    return true;
}
