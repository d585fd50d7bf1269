/*
 * Keeps an assignment list together with the changes made to it, and turns it into a fixed-size
 * record and back. The installed mode query decides how an operator's change acts: ONLINE it
 * becomes a pending mark and a counter step, otherwise it alters the entry at once. Removal never
 * erases an entry directly; it can leave flags of 0, and Compact then drops such entries. Lists
 * from the intercom pass through MergeReceivedList, while records replace the whole list in
 * Decode. The two counters must match the number of entries carrying each pending mark, so flags
 * and counters have to change together.
 */
#include "resources/AsgnGroup.h"

#include <algorithm>

#include "platform/ByteIO.h"
#include "icom/Rights.h"

namespace {

// The record is 1 scroll byte, a 2-byte count, 200 slots of 4 bytes and 8 zeros: 1 + 2 + 800 + 8 =
// 811, which has to stay equal to kRecordSize.
constexpr size_t kSlotSize = 4;
constexpr size_t kTrailingZeros = 8;

// One query serves all groups of the program. Null counts as editing a file.
CAsgnGroup::OnlineModeQuery g_onlineModeQuery = nullptr;

} // namespace

// The previous query is handed back so that a caller can put it in place again afterwards.
CAsgnGroup::OnlineModeQuery CAsgnGroup::SetOnlineModeQuery(OnlineModeQuery query)
{
    const OnlineModeQuery previous = g_onlineModeQuery;
    g_onlineModeQuery = query;
    return previous;
}

bool CAsgnGroup::IsOnlineMode() { return g_onlineModeQuery && g_onlineModeQuery(); }

CAsgnGroup::CAsgnGroup()
{
    scrollFlags = kNewResourceScroll;
    members.reserve(kMaxMembers);
}

CAsgnGroup& CAsgnGroup::operator=(const CAsgnGroup& source)
{
    if (&source == this)
        return *this;
    Assign(source);
    listReplaced = source.listReplaced;
    members = source.members;
    pendingAdds = source.pendingAdds;
    pendingRemovals = source.pendingRemovals;
    return *this;
}

int CAsgnGroup::FindMember(const KeyAssn& key) const
{
    const auto it = std::find_if(members.begin(), members.end(), [&key](const CAGRPMember& m) { return m.key == key; });
    return it == members.end() ? -1 : int(it - members.begin());
}

// Keeps one entry per key: a known key only has its flags changed, a new one is appended. False
// comes back only when the operator adds a new key to a full group.
bool CAsgnGroup::AddMember(const KeyAssn& key, int fromIntercom)
{
    const bool online = IsOnlineMode();
    const int found = FindMember(key);
    if (found >= 0) {
        CAGRPMember& member = members[size_t(found)];
        if (fromIntercom) {
            // Pending marks stay as they are, so the counters remain right and the object is not
            // marked as modified.
            member.flags |= CAGRPMember::kHeld;
            return true;
        }
        if (!online) {
            // Editing a file: a member removed but not yet compacted away
            // comes back; any other is there already.
            if (member.flags == 0) {
                member.flags = CAGRPMember::kHeld | CAGRPMember::kChanged;
                SetModified();
            }
            return true;
        }
        if (member.flags & CAGRPMember::kAddPending)
            return true;
        if (member.flags & CAGRPMember::kRemovePending) {
            // Adding back a member that waits to be removed withdraws the
            // removal, so that no message names it both ways; one the
            // intercom does not hold waits to be added instead.
            member.flags &= uint16_t(~(CAGRPMember::kRemovePending | CAGRPMember::kChanged));
            --pendingRemovals;
            if (!(member.flags & CAGRPMember::kHeld)) {
                member.flags |= CAGRPMember::kAddPending | CAGRPMember::kChanged;
                ++pendingAdds;
            }
            SetModified();
            return true;
        }
        // Reached by an entry without a pending change, whether held or dead; either is queued as
        // an addition.
        member.flags |= CAGRPMember::kAddPending | CAGRPMember::kChanged;
        ++pendingAdds;
        SetModified();
        return true;
    }

    // The intercom's own members are taken before the limit is tested, so together with pending
    // additions the list may grow past 200 entries. Encode cuts it off again.
    if (fromIntercom) {
        members.push_back({key, CAGRPMember::kHeld});
        return true;
    }
    // Entries waiting for removal, and dead ones not yet compacted, still use up room here.
    if (IsFull())
        return false;
    if (online) {
        members.push_back({key, CAGRPMember::kAddPending | CAGRPMember::kChanged});
        ++pendingAdds;
    } else {
        members.push_back({key, CAGRPMember::kHeld | CAGRPMember::kChanged});
    }
    SetModified();
    return true;
}

// The entry stays in the vector, so indexes found earlier remain valid until Compact runs. An
// unknown key is ignored without marking the group.
void CAsgnGroup::RemoveMember(const KeyAssn& key)
{
    const int found = FindMember(key);
    if (found < 0)
        return;
    CAGRPMember& member = members[size_t(found)];
    if (!IsOnlineMode()) {
        // Editing a file the member dies at once; counts of a list taken
        // while ONLINE go with it.
        if (member.flags & CAGRPMember::kAddPending)
            --pendingAdds;
        if (member.flags & CAGRPMember::kRemovePending)
            --pendingRemovals;
        member.flags = 0;
    } else if (member.flags & CAGRPMember::kAddPending) {
        --pendingAdds;
        // An addition the intercom never held ends with flags 0 here and goes with the next
        // compaction.
        member.flags &= uint16_t(~(CAGRPMember::kAddPending | CAGRPMember::kChanged));
    } else if (!(member.flags & CAGRPMember::kRemovePending)) {
        ++pendingRemovals;
        member.flags |= CAGRPMember::kRemovePending | CAGRPMember::kChanged;
    }
    SetModified();
}

void CAsgnGroup::Compact()
{
    std::erase_if(members, [](const CAGRPMember& m) { return m.flags == 0; });
}

// Works by mark and sweep. With A and B held and B and C received, all lose the held mark, B
// regains it, C is appended, and A, left with flags 0, is dropped. An entry with a pending mark
// survives even when the intercom did not name it.
bool CAsgnGroup::MergeReceivedList(std::span<const KeyAssn> received)
{
    // Tested before any flag is touched, so a refused list leaves the group as it was.
    if (received.size() > size_t(kMaxMembers))
        return false;
    for (CAGRPMember& member : members)
        member.flags &= uint16_t(~CAGRPMember::kHeld);
    if (!listReplaced) {
        for (const KeyAssn& key : received)
            AddMember(key, 1);
    }
    Compact();
    return true;
}

// Only the held mark survives. An entry without it ends with flags 0 but is still counted until
// Compact runs.
void CAsgnGroup::ClearChanges()
{
    scrollChanged = 0;
    ClearModified();
    for (CAGRPMember& member : members)
        member.flags &= CAGRPMember::kHeld;
    listReplaced = 0;
    pendingAdds = 0;
    pendingRemovals = 0;
}

int CAsgnGroup::Decode(std::span<const uint8_t> record, int, int kind, int number, int validate, int asEdit,
                       const CIntercom& icom)
{
    if (record.size() < kRecordSize)
        return kDecodeShortRecord;
    const UserRights& rights = CurrentRights();
    // Both refusals above the reader come before anything is stored, so the group is unchanged
    // after them.
    if (asEdit && number != 0 && rights.IsItemRestrictedInTable(number, ResourceTypeToRestrictionTable(kind)))
        return 0;

    ByteReader in(record.first(kRecordSize));
    DecodeScrollByte(in.u8(), kind, number, asEdit);
    // Without the membership right the scroll byte has already been taken over, but the members
    // stay untouched and the answer is still success.
    if (asEdit && !rights.IsRightHeld("AGRP.Membership"))
        return 1;

    // The record has room for 200 slots whatever its count says.
    const int count = std::min<int>(in.u16be(), kMaxMembers);
    const bool online = IsOnlineMode();
    listReplaced = 1;
    pendingAdds = 0;
    pendingRemovals = 0;
    members.clear();
    for (int i = 0; i < count; ++i) {
        const KeyAssn key = KeyAssn::FromWire(in.view(kSlotSize), validate != 0, icom);
        // An empty key uses up its slot but makes no entry, so the list can end up shorter than
        // the count.
        if (key.IsEmpty())
            continue;
        uint16_t flags = CAGRPMember::kHeld;
        if (online) {
            // ONLINE nothing shows that the intercom holds these keys, so each one waits to be
            // sent.
            flags = CAGRPMember::kAddPending;
            ++pendingAdds;
        }
        if (asEdit)
            flags |= CAGRPMember::kChanged;
        members.push_back({key, flags});
    }
    return 1;
}

bool CAsgnGroup::Encode(std::span<uint8_t> out, int, int clearChanges, const CIntercom&)
{
    if (out.size() < kRecordSize)
        return false;
    if (clearChanges)
        scrollChanged = 0;
    ByteWriter w(out.first(kRecordSize));
    w.u8(scrollFlags);
    std::vector<KeyAssn> kept;
    kept.reserve(kMaxMembers);
    for (const CAGRPMember& member : members) {
        if (kept.size() == size_t(kMaxMembers))
            break;
        // Only a pending removal keeps an entry out, so dead ones must be compacted away before
        // encoding.
        if (!(member.flags & CAGRPMember::kRemovePending))
            kept.push_back(member.key);
    }
    w.u16be(uint16_t(kept.size()));
    uint8_t slot[kSlotSize];
    for (const KeyAssn& key : kept) {
        key.ToWire(slot);
        w.bytes(slot, kSlotSize);
    }
    // Fills the unused slots and the tail: with 3 members, 197 x 4 + 8 = 796 zeros follow the 15
    // bytes already written, which makes 811.
    w.zeros((size_t(kMaxMembers) - kept.size()) * kSlotSize + kTrailingZeros);
    // Has to come after the loop above, because it wipes the removal marks which that loop reads.
    if (clearChanges)
        ClearChanges();
    return true;
}
