#pragma once
// An IFB special list: a named set of IFBs assigned as one. Its 73-byte
// record is the same in setup files, messages and clipboard blocks.

#include <cstdint>
#include <span>

#include "platform/BitArray.h"
#include "icom/IcomObject.h"

class CIFBSpecialList : public CScrollableIcomObject {
public:
    static constexpr size_t kRecordSize = 73;
    static constexpr int kMaxMembers = 512;

    CIFBSpecialList();
    CIFBSpecialList(const CIFBSpecialList& other) = default;
    // Scroll flags, members, pending members, modified state.
    CIFBSpecialList& operator=(const CIFBSpecialList& source) = default;

    // n is the IFB number from 1. Nothing happens when the membership already
    // is as asked; with notify a real change is pending and marks the list.
    void SetMember(int n, int on, int notify);
    bool IsMember(int n) const { return members.GetAt(n - 1); }
    bool IsMemberChanged(int n) const { return pendingMembers.GetAt(n - 1); }

    void ClearChanges() override;
    int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
               const CIntercom& icom) override;
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) override;
    size_t RecordSize(int, const CIntercom&) const override { return kRecordSize; }

    CBitArray members;        // IFB n in bit n - 1
    CBitArray pendingMembers; // membership of IFB n changed and not yet sent
};
