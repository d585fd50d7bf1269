#include "resources/SpecialList.h"

#include "icom/ItemKind.h"
#include "platform/ByteIO.h"
#include "icom/Rights.h"
#include "icom/Intercom.h"

namespace {

constexpr size_t kMemberBytes = CSpecialList::kMaxMembers / 8;
// A port may belong to one special list only.
constexpr int kCapabilityOneListPerPort = 62;

// Members are ports: a user may put into a list the ports he may assign.
int MemberRight() { return AssignRightOfTable(ResourceTypeToRestrictionTable(ItemKind::Port)); }

} // namespace

CSpecialList::CSpecialList() : members(kMaxMembers), membersChanged(kMaxMembers)
{
    scrollFlags = kNewListScroll;
}

CSpecialList& CSpecialList::operator=(const CSpecialList& source)
{
    if (&source == this)
        return *this;
    Assign(source);
    members = source.members;
    membersChanged = source.membersChanged;
    addRefused = source.addRefused;
    return *this;
}

bool CSpecialList::SetMember(int port, int add, int notify, const CIntercom& icom, const OtherListTest& inOtherList)
{
    if (port < 1 || port > kMaxMembers || IsMember(port) == (add != 0))
        return false;
    if (add && notify && icom.HasCapability(kCapabilityOneListPerPort) && inOtherList && inOtherList(port)) {
        addRefused = 1;
        return false;
    }
    members.SetAt(port - 1, add != 0);
    if (notify) {
        membersChanged.SetAt(port - 1, true);
        SetModified();
    }
    return true;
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
    if (asEdit && number != 0 &&
        rights.IsItemRestrictedInTable(number, ResourceTypeToRestrictionTable(ItemKind::SpecialList)))
        return 0;

    ByteReader in(record);
    DecodeScrollByte(in.u8(), ItemKind::SpecialList, number, asEdit);
    if (asEdit && !rights.IsRightHeld("SL.Membership"))
        return 1;

    CBitArray taken(kMaxMembers);
    taken.CopyBits(taken.Bytes(), in.view(kMemberBytes));
    if (!asEdit) {
        members = taken;
        return 1;
    }
    CBitArray allowed(kMaxMembers);
    rights.GetAllowedItems(allowed, MemberRight());
    membersChanged |= allowed;
    if (allowed.GetCount() == 0)
        return 1;
    SetModified();
    // (taken AND allowed) OR (kept AND NOT allowed)
    CBitArray kept = ~allowed;
    kept &= members;
    members = taken & allowed;
    members |= kept;
    return 1;
}

bool CSpecialList::Encode(std::span<uint8_t> out, int, int clearChanges, const CIntercom&)
{
    if (out.size() < kRecordSize)
        return false;
    ByteWriter w(out.first(kRecordSize));
    w.u8(scrollFlags);
    w.bytes(members.Bytes());
    w.zeros(4);
    if (clearChanges)
        ClearChanges();
    return true;
}
