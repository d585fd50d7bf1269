#pragma once
// A special list: a set of ports that a key addresses as one. Port p is
// member bit p - 1.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "platform/BitArray.h"
#include "icom/IcomObject.h"

class CSpecialList : public CScrollableIcomObject {
public:
    static constexpr size_t kRecordSize = 133;
    static constexpr int kMaxMembers = 1024;
    // A new list scrolls on the trunk and program lists only.
    static constexpr uint8_t kNewListScroll = kTrunkScroll | kProgramScroll;

    // Whether a port already belongs to a special list other than this one;
    // the document answers it over its own lists.
    using OtherListTest = std::function<bool(int port)>;

    CSpecialList();
    CSpecialList(const CSpecialList&) = default;
    // Scroll flags, members and their change marks, the refusal mark, modified state.
    CSpecialList& operator=(const CSpecialList& source) = default;

    // Adds or removes port (1-based); answers whether the member changed.
    // Asking for the state the port already has changes nothing. With notify
    // (a user edit) a change is marked on the member and the list, and on an
    // intercom where a port may belong to one special list only (capability
    // 62) a port that inOtherList finds in another list is not added:
    // addRefused is set instead. Values from the intercom (notify 0) are
    // never refused.
    bool SetMember(int port, int add, int notify, const CIntercom& icom, const OtherListTest& inOtherList);
    bool IsMember(int port) const { return members.GetAt(port - 1); }
    bool IsMemberChanged(int port) const { return membersChanged.GetAt(port - 1); }

    void ClearChanges() override;
    // The record: scroll byte, 128 bytes of member bits (port 8i + b + 1 is
    // bit b of byte 1 + i), 4 zero bytes. As an edit: the scroll flags the
    // user may change, and, under "SL.Membership", the members among the
    // ports the user may assign, every one of them marked changed.
    int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
               const CIntercom& icom) override;
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) override;
    size_t RecordSize(int, const CIntercom&) const override { return kRecordSize; }

    CBitArray members;
    CBitArray membersChanged; // a pending user change per member
    // Set when SetMember refused a port that belongs to another list; the
    // special list view reports it and clears it.
    int32_t addRefused = 0;
};
