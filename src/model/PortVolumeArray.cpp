/*
 * Holds 1-based level bytes for one port, with a change bit per entry. The sizing constructor sets
 * the entry count; SetLevel then changes single entries, while Decode overwrites a run of them
 * from a record. Encode writes the levels out without the unused slot 0 and can clear the marks
 * afterwards.
 */
#include "model/PortVolumeArray.h"

#include <algorithm>
#include <new>

#include "icom/ItemKind.h"
#include "platform/UserPrompt.h"
#include "icom/Rights.h"

namespace {

// Message 4686.
constexpr const char* kInsufficientMemory =
    "Insufficient memory, please shut down the application and try to free up more memory before launching "
    "the application again.";

} // namespace

CPortVolumeArray::CPortVolumeArray(int n, uint8_t defaultLevel) : defaultLevel(defaultLevel)
{
    // A count of zero or less leaves just the unused slot 0, so GetSize answers 0 and no index is
    // in range.
    if (n <= 0)
        return;
    try {
        // The extra slot lets an entry's number serve as its index; the change bits have no such
        // slot. With n = 3 there are four bytes but only bits 0 to 2.
        levels.assign(size_t(n) + 1, defaultLevel);
        levels[0] = 0;
        levelChanged.SetSize(n);
    } catch (const std::bad_alloc&) {
        ShowMessage(kInsufficientMemory, PromptButtons::Ok, PromptIcon::Warning);
    }
}

CPortVolumeArray& CPortVolumeArray::operator=(const CPortVolumeArray& source)
{
    if (&source == this)
        return *this;
    AssignState(source);
    levels = source.levels;
    levelChanged = source.levelChanged;
    defaultLevel = source.defaultLevel;
    return *this;
}

uint8_t CPortVolumeArray::GetLevel(int index) const
{
    return index >= 1 && index <= GetSize() ? levels[size_t(index)] : 0;
}

void CPortVolumeArray::SetLevel(int index, uint8_t value, int notify)
{
    if (index < 1 || index > GetSize() || levels[size_t(index)] == value)
        return;
    levels[size_t(index)] = value;
    if (notify) {
        levelChanged.SetAt(index - 1, true);
        SetModified();
    }
}

void CPortVolumeArray::ClearChanges()
{
    ClearModified();
    levelChanged.SetAll(false);
}

int CPortVolumeArray::Decode(std::span<const uint8_t> record, int, int kind, int number, int, int asEdit,
                             const CIntercom&)
{
    if (record.empty())
        return kDecodeShortRecord;
    if (asEdit) {
        const UserRights& rights = CurrentRights();
        // Number 0 skips the check of the single item, but not the right tested below.
        if (number != 0 && rights.IsItemRestrictedInTable(number, ResourceTypeToRestrictionTable(ItemKind::Port)))
            return 0;
        const char* right = kind == ItemKind::CrosspointGains  ? "Port.XPT.Gains"
                            : kind == ItemKind::PartyLineGains ? "Port.PL.Gains"
                                                               : nullptr;
        if (!right || !rights.IsRightHeld(right))
            return 0;
        // An edit marks the entries without comparing old and new levels.
        levelChanged.SetAll(true);
        SetModified();
    }
    // A 100-byte record read into 128 entries sets 1 to 100 and keeps the rest; surplus bytes of a
    // longer record are dropped.
    const size_t n = std::min(record.size(), levels.size() - 1);
    std::copy_n(record.begin(), n, levels.begin() + 1);
    return 1;
}

bool CPortVolumeArray::Encode(std::span<uint8_t> out, int, int clearChanges, const CIntercom&)
{
    const size_t n = levels.size() - 1;
    if (out.size() < n)
        return false;
    std::copy(levels.begin() + 1, levels.end(), out.begin());
    if (clearChanges)
        ClearChanges();
    return true;
}
