#include "resources/IFBSpecialList.h"

#include "icom/ItemKind.h"
#include "platform/ByteIO.h"
#include "icom/Rights.h"

namespace {

constexpr size_t kMemberBytes = CIFBSpecialList::kMaxMembers / 8;
constexpr size_t kTrailingZeros = CIFBSpecialList::kRecordSize - 1 - kMemberBytes;

// Members are IFBs: a user may put into a list the IFBs he may assign.
int MemberRight() { return AssignRightOfTable(ResourceTypeToRestrictionTable(ItemKind::IFB)); }

} // namespace

CIFBSpecialList::CIFBSpecialList() : members(kMaxMembers), pendingMembers(kMaxMembers)
{
    scrollFlags = kNewResourceScroll;
}

CIFBSpecialList& CIFBSpecialList::operator=(const CIFBSpecialList& source)
{
    if (&source == this)
        return *this;
    Assign(source);
    members = source.members;
    pendingMembers = source.pendingMembers;
    return *this;
}

void CIFBSpecialList::SetMember(int n, int on, int notify)
{
    if (n < 1 || n > kMaxMembers || members.GetAt(n - 1) == (on != 0))
        return;
    members.SetAt(n - 1, on != 0);
    if (notify) {
        pendingMembers.SetAt(n - 1, true);
        SetModified();
    }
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
    if (asEdit && number != 0 && rights.IsItemRestrictedInTable(number, ResourceTypeToRestrictionTable(kind)))
        return 0;

    ByteReader in(record.first(kRecordSize));
    DecodeScrollByte(in.u8(), kind, number, asEdit);
    if (asEdit && !rights.IsRightHeld("IFBSL.Membership"))
        return 1;

    CBitArray taken(kMaxMembers);
    taken.CopyBits(taken.Bytes(), in.view(kMemberBytes));
    if (!asEdit) {
        members = taken;
        return 1;
    }
    // Only the IFBs the user may use change, and every one of them counts as
    // pending, changed or not.
    CBitArray allowed(kMaxMembers);
    rights.GetAllowedItems(allowed, MemberRight());
    pendingMembers |= allowed;
    if (allowed.GetCount() > 0) {
        SetModified();
        CBitArray kept = ~allowed;
        kept &= members;
        members = taken & allowed;
        members |= kept;
    }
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
