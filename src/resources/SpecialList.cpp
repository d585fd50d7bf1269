/*
 * Holds a list's ports as a bit set with a parallel set of change marks, and converts scroll flags
 * and members to and from a fixed-length record. A load replaces the members outright, while an
 * edit goes through rights checks and is merged under the right to assign ports. SetMember handles
 * single changes and relies on the caller's test to know about other lists.
 */
#include "resources/SpecialList.h"

#include "icom/ItemKind.h"
#include "platform/ByteIO.h"
#include "icom/Rights.h"
#include "icom/Intercom.h"
#include "resources/MemberSet.h"

namespace {

// A port may belong to one special list only.
constexpr int kCapabilityOneListPerPort = 62;

// Members are ports: a user may put into a list the ports he may assign.
int MemberRight() { return AssignRightOfTable(ResourceTypeToRestrictionTable(ItemKind::Port)); }

} // namespace

CSpecialList::CSpecialList() : members(kMaxMembers), membersChanged(kMaxMembers)
{
    scrollFlags = kNewListScroll;
}

bool CSpecialList::SetMember(int port, int add, int notify, const CIntercom& icom, const OtherListTest& inOtherList)
{
    if (port < 1 || port > kMaxMembers || IsMember(port) == (add != 0))
        return false;
    // Only a user's addition can be refused; removals, values with notify 0 and calls with an
    // empty inOtherList skip the test.
    if (add && notify && icom.HasCapability(kCapabilityOneListPerPort) && inOtherList && inOtherList(port)) {
        addRefused = 1;
        return false;
    }
    return SetMemberBit(*this, members, membersChanged, port, add != 0, notify);
}

void CSpecialList::ClearChanges()
{
    scrollChanged = 0;
    ClearModified();
    membersChanged.SetAll(false);
}

int CSpecialList::Decode(std::span<const uint8_t> record, int, int, int number, int, int asEdit,
                         const CIntercom&)
{
    if (record.size() < kRecordSize)
        return kDecodeShortRecord;
    const UserRights& rights = CurrentRights();
    if (asEdit && !rights.IsItemOfTypeAllowed(number, ItemKind::SpecialList))
        return 0;

    ByteReader in(record);
    DecodeScrollByte(in.u8(), ItemKind::SpecialList, number, asEdit);
    // The scroll byte has been dealt with by now, so a missing membership right ends in success,
    // not refusal.
    if (asEdit && !rights.IsRightHeld("SL.Membership"))
        return 1;

    const CBitArray taken = ReadMemberBits(in, kMaxMembers);
    if (!asEdit)
        members = taken;
    else
        TakeAllowedMembers(*this, members, membersChanged, taken, MemberRight());
    return 1;
}

bool CSpecialList::Encode(std::span<uint8_t> out, int, int clearChanges, const CIntercom&)
{
    if (out.size() < kRecordSize)
        return false;
    ByteWriter w(out.first(kRecordSize));
    w.u8(scrollFlags);
    w.bytes(members.Bytes());
    // 1 scroll byte + 1024 / 8 = 128 member bytes + 4 zeros = 133, the record size.
    w.zeros(4);
    if (clearChanges)
        ClearChanges();
    return true;
}
