/*
 * Changes member sets kept as one bit per member, with a second array of pending bits beside them,
 * whether for a single member or for a user's edit read from a record.
 */
#include "resources/MemberSet.h"

#include "icom/IcomObject.h"
#include "icom/Rights.h"

bool SetMemberBit(CIcomObject& object, CBitArray& members, CBitArray& changed, int n, bool on, int notify)
{
    // The range test comes first so that GetAt sees only valid positions.
    if (n < 1 || n > members.GetSize() || members.GetAt(n - 1) == on)
        return false;
    members.SetAt(n - 1, on);
    if (notify) {
        changed.SetAt(n - 1, true);
        object.SetModified();
    }
    return true;
}

CBitArray ReadMemberBits(ByteReader& in, int count)
{
    CBitArray bits(count);
    bits.CopyBits(bits.Bytes(), in.view(size_t(count) / 8));
    return bits;
}

void TakeAllowedMembers(CIcomObject& object, CBitArray& members, CBitArray& changed, const CBitArray& taken,
                        int memberRight)
{
    CBitArray allowed(members.GetSize());
    CurrentRights().GetAllowedItems(allowed, memberRight);
    changed |= allowed;
    if (allowed.GetCount() == 0)
        return;
    object.SetModified();
    // (taken AND allowed) OR (kept AND NOT allowed)
    CBitArray kept = ~allowed;
    // kept must be formed before members is overwritten. With members 1010, taken 1100 and allowed
    // 0110, kept is 1000, taken & allowed is 0100, and the result is 1100.
    kept &= members;
    members = taken & allowed;
    members |= kept;
}
