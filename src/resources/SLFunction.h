#pragma once
// The function of a special list: the GPI outputs (relays) that belong to
// the list, as four key assignment slots, each the empty assignment or a GPI
// output.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/BitArray.h"
#include "icom/IcomObject.h"
#include "icom/KeyAssn.h"
#include "icom/Intercom.h"

class CSLFunction : public CIcomObject {
public:
    static constexpr int kSlots = 4;

    CSLFunction();
    CSLFunction(const CSLFunction&) = default;
    CSLFunction& operator=(const CSLFunction& source);

    // Stores the assignment (an unusable one as the cleared assignment);
    // answers whether the slot changed. With notify a change is marked on the
    // slot and the object. A slot outside 0..3 changes nothing.
    bool SetAssignment(int slot, const KeyAssn& assignment, int notify,
                       const CIntercom& icom = CIntercom::Current());
    bool IsSlotChanged(int slot) const { return slotChanged.GetAt(slot); }

    void ClearChanges() override;
    // The record: entry count (big-endian), the entries as key assignments in
    // their four-byte form, 4 zero bytes. Only a record without its count is
    // refused; a count beyond the record's bytes reads the entries the record
    // holds. Entries beyond the intercom's functions per list or beyond the
    // four slots are passed over. option 1 (a paste) also passes
    // over GPI outputs the user may not use. As an edit (needs "SL.Relays")
    // every slot taken is marked changed, equal or not.
    int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
               const CIntercom& icom) override;
    // Writes 6 + 4n bytes for the intercom's n functions per list: the count
    // min(n, 4), that many slots, zeros for the rest. The object holds four
    // slots, so functions beyond the fourth are written as zeros.
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) override;
    size_t RecordSize(int, const CIntercom& icom) const override { return size_t(icom.numSLFunctions) * 4 + 6; }

    std::array<KeyAssn, kSlots> slots;
    CBitArray slotChanged; // a pending user change per slot
};
