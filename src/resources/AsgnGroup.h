#pragma once
// An assignment group: a list of up to 200 key assignments that the
// intercom keeps as one resource. Each member remembers whether the
// intercom (or, editing a file, the file) holds it and which change of the
// operator waits to be sent. Its 811-byte record is the same in setup files
// and clipboard blocks.

#include <cstdint>
#include <span>
#include <vector>

#include "icom/IcomObject.h"
#include "icom/KeyAssn.h"

// One member: the assignment and its state flags.
struct CAGRPMember {
    static constexpr uint16_t kHeld = 0x01;          // in the intercom's (or the file's) list
    static constexpr uint16_t kAddPending = 0x02;    // ONLINE: addition waits to be sent
    static constexpr uint16_t kRemovePending = 0x04; // ONLINE: removal waits to be sent
    static constexpr uint16_t kChanged = 0x08;       // changed by the operator

    KeyAssn key;
    uint16_t flags = 0; // 0: dead, dropped by the next compaction

    friend bool operator==(const CAGRPMember&, const CAGRPMember&) = default;
};

class CAsgnGroup : public CScrollableIcomObject {
public:
    static constexpr size_t kRecordSize = 811;
    static constexpr int kMaxMembers = 200;

    // Whether the program is ONLINE: there the operator's changes wait to be
    // sent, while editing a file they apply at once. The shell installs the
    // answer of its application mode; until it does, the program edits files.
    using OnlineModeQuery = bool (*)();
    static OnlineModeQuery SetOnlineModeQuery(OnlineModeQuery query);
    static bool IsOnlineMode();

    CAsgnGroup();
    CAsgnGroup(const CAsgnGroup& other) = default;
    // Scroll flags, members, listReplaced, both counters, modified state.
    CAsgnGroup& operator=(const CAsgnGroup& source);

    // fromIntercom: the member is in a list the intercom sent. Otherwise the
    // operator adds it: nothing happens when the addition is already pending,
    // a pending removal is withdrawn, and a new member is refused (false)
    // while the group holds 200 entries.
    bool AddMember(const KeyAssn& key, int fromIntercom);
    // The operator removes a member: editing a file it dies at once (the
    // caller compacts); ONLINE a pending addition is withdrawn, any other
    // member waits to be removed.
    void RemoveMember(const KeyAssn& key);
    // Drops the dead members, keeping the order of the others.
    void Compact();
    // A member list the intercom sent: one of more than 200 members is
    // refused (false). Every member loses its held mark, the received ones
    // get it back (unless a list taken from a file or paste waits to be sent,
    // which the intercom's list must not undo), and the dead are dropped.
    bool MergeReceivedList(std::span<const KeyAssn> received);

    // The entries, removal-pending ones included.
    int GetEntryCount() const { return int(members.size()); }
    // No operator addition fits any more.
    bool IsFull() const { return GetEntryCount() >= kMaxMembers; }
    // -1 when the group has no such member.
    int FindMember(const KeyAssn& key) const;

    void ClearChanges() override;
    // option is the validate flag of a paste: assignments the user may not
    // use are left out.
    int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
               const CIntercom& icom) override;
    // The record names at most 200 members: those without a pending removal,
    // the first 200 in list order.
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) override;
    size_t RecordSize(int, const CIntercom&) const override { return kRecordSize; }

    int32_t listReplaced = 0; // a whole list was taken from a record and not yet sent or saved
    std::vector<CAGRPMember> members;
    int32_t pendingAdds = 0;
    int32_t pendingRemovals = 0;
};
