/*
 * Keeps a set of up to 512 IFBs as one bit each and moves it to and from a 73-byte record: scroll
 * byte, member bits, zeros. A plain load replaces the whole set, while an edit goes through
 * TakeAllowedMembers and alters only members the user may assign. Edits and notified changes set
 * the pending bits, and ClearChanges drops them.
 */
#include "resources/IFBSpecialList.h"

#include "icom/ItemKind.h"
#include "platform/ByteIO.h"
#include "icom/Rights.h"
#include "resources/MemberSet.h"

namespace {

constexpr size_t kMemberBytes = CIFBSpecialList::kMaxMembers / 8;
// 512 members take 64 bytes, which leaves 73 - 1 - 64 = 8 zeros.
constexpr size_t kTrailingZeros = CIFBSpecialList::kRecordSize - 1 - kMemberBytes;

// Members are IFBs: a user may put into a list the IFBs he may assign.
int MemberRight() { return AssignRightOfTable(ResourceTypeToRestrictionTable(ItemKind::IFB)); }

} // namespace

CIFBSpecialList::CIFBSpecialList() : members(kMaxMembers), pendingMembers(kMaxMembers)
{
    scrollFlags = kNewResourceScroll;
}

void CIFBSpecialList::SetMember(int n, int on, int notify)
{
    SetMemberBit(*this, members, pendingMembers, n, on != 0, notify);
}

void CIFBSpecialList::ClearChanges()
{
    scrollChanged = 0;
    ClearModified();
    pendingMembers.SetAll(false);
}

int CIFBSpecialList::Decode(std::span<const uint8_t> record, int, int kind, int number, int, int asEdit,
                            const CIntercom&)
{
    if (record.size() < kRecordSize)
        return kDecodeShortRecord;
    const UserRights& rights = CurrentRights();
    if (asEdit && !rights.IsItemOfTypeAllowed(number, kind))
        return 0;

    ByteReader in(record.first(kRecordSize));
    DecodeScrollByte(in.u8(), kind, number, asEdit);
    // Without the membership right the edit still answers 1: the scroll byte has already been
    // handled, and the members stay as they were.
    if (asEdit && !rights.IsRightHeld("IFBSL.Membership"))
        return 1;

    const CBitArray taken = ReadMemberBits(in, kMaxMembers);
    if (!asEdit)
        members = taken;
    else
        TakeAllowedMembers(*this, members, pendingMembers, taken, MemberRight());
    return 1;
}

bool CIFBSpecialList::Encode(std::span<uint8_t> out, int, int clearChanges, const CIntercom&)
{
    if (out.size() < kRecordSize)
        return false;
    if (clearChanges)
        scrollChanged = 0;
    ByteWriter w(out.first(kRecordSize));
    w.u8(scrollFlags);
    w.bytes(members.Bytes());
    w.zeros(kTrailingZeros);
    if (clearChanges)
        ClearChanges();
    return true;
}
