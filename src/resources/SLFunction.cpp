/*
 * Keeps the relay slots of a special list's function and moves them to and from a big-endian
 * record. SetAssignment with notify and a Decode as an edit mark both the slot and the object,
 * while a plain load replaces slots without marking them. ClearChanges drops both kinds of mark
 * together, and Encode can do so once the record is written.
 */
#include "resources/SLFunction.h"

#include <algorithm>

#include "icom/ItemKind.h"
#include "platform/ByteIO.h"
#include "icom/Rights.h"

namespace {

constexpr size_t kEntrySize = 4;
constexpr size_t kCountSize = 2;
// Class of a GPI output assignment.
constexpr uint16_t kGPIOutputClass = ItemKind::GPIOutput;

} // namespace

CSLFunction::CSLFunction() : slotChanged(kSlots)
{
    slots.fill(KeyAssn::Empty());
}

CSLFunction& CSLFunction::operator=(const CSLFunction& source)
{
    if (&source == this)
        return *this;
    AssignState(source);
    slots = source.slots;
    slotChanged = source.slotChanged;
    return *this;
}

bool CSLFunction::SetAssignment(int slot, const KeyAssn& assignment, int notify, const CIntercom& icom)
{
    if (slot < 0 || slot >= kSlots)
        return false;
    // Assign's answer decides the marks: an assignment that leaves the slot as it was ends here
    // unmarked.
    if (!KeyAssn::Assign(slots[size_t(slot)], assignment, icom))
        return false;
    if (notify) {
        slotChanged.SetAt(slot, true);
        SetModified();
    }
    return true;
}

void CSLFunction::ClearChanges()
{
    ClearModified();
    slotChanged.SetAll(false);
}

int CSLFunction::Decode(std::span<const uint8_t> record, int, int, int number, int option, int asEdit,
                        const CIntercom& icom)
{
    ByteReader in(record);
    const uint16_t count = in.u16be();
    if (in.failed())
        return kDecodeShortRecord;
    const UserRights& rights = CurrentRights();
    if (asEdit) {
        // Number 0 skips the test of the single list, but the right below is still needed.
        const int table = ResourceTypeToRestrictionTable(ItemKind::SpecialListFunction);
        if (number != 0 && rights.IsItemRestrictedInTable(number, table))
            return 0;
        if (!rights.IsRightHeld("SL.Relays"))
            return 0;
    }

    // A count beyond what the record holds reads the entries that are there.
    const int present = int((record.size() - kCountSize) / kEntrySize);
    // Example: a 14-byte record holds (14 - 2) / 4 = 3 entries, so with a count of 4 on an
    // intercom with 4 functions only slots 0 to 2 are read and slot 3 stays as it was.
    const int stored = std::min({int(count), present, int(icom.numSLFunctions), kSlots});
    for (int i = 0; i < stored; ++i) {
        // The entry is consumed before the test below, so a relay passed over leaves its slot's
        // old content and later entries still land in their own slots.
        const KeyAssn entry = KeyAssn::FromWire(in.view(kEntrySize), false, icom);
        // Only a GPI output names a relay the user may be kept from.
        if (option && entry.assnClass == kGPIOutputClass && entry.number != 0 &&
            rights.IsItemRestrictedInTable(entry.number, ResourceTypeToRestrictionTable(ItemKind::GPIOutput)))
            continue;
        slots[size_t(i)] = entry;
        if (asEdit) {
            slotChanged.SetAt(i, true);
            SetModified();
        }
    }
    return 1;
}

bool CSLFunction::Encode(std::span<uint8_t> out, int, int clearChanges, const CIntercom& icom)
{
    const size_t size = RecordSize(0, icom);
    if (out.size() < size)
        return false;
    const int count = std::min(int(icom.numSLFunctions), kSlots);
    ByteWriter w(out.first(size));
    w.u16be(uint16_t(count));
    for (int i = 0; i < count; ++i) {
        uint8_t wire[kEntrySize];
        slots[size_t(i)].ToWire(wire);
        w.bytes(wire, kEntrySize);
    }
    // With 6 functions per list the record has 30 bytes: the count 4, 16 bytes of slots and 12
    // zeros.
    w.zeros(size - w.position());
    if (clearChanges)
        ClearChanges();
    return true;
}
