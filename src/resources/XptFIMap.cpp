/*
 * Keeps the forced and the inhibited crosspoints of a map in two bit arrays, with a third for the
 * elements that have a pending change. The setters and Decode see to it that no element they set
 * is both forced and inhibited. Elements count from 1 and bits from 0, hence the element - 1
 * throughout. Decode and Encode exchange a record of two halves, forced first, moving whole bytes
 * where they can and single bits for the rest.
 */
#include "resources/XptFIMap.h"

#include <algorithm>
#include <new>

#include "platform/ByteIO.h"
#include "platform/UserPrompt.h"
#include "icom/Rights.h"

namespace {

constexpr size_t kHalfSize = CXptFIMap::kMaxElements / 8;

// Message 4686.
constexpr const char* kInsufficientMemory =
    "Insufficient memory, please shut down the application and try to free up more memory before launching "
    "the application again.";

// The ports whose crosspoints a user may change: those of the port table.
constexpr int kPortRight = 0;

// Element n of a record half.
bool RecordBit(std::span<const uint8_t> half, int element)
{
    // Lowest bit first: element 10 is bit 9, found in byte 1 under mask 0x02.
    const int bit = element - 1;
    return (half[size_t(bit / 8)] >> (bit % 8)) & 1;
}

} // namespace

CXptFIMap::CXptFIMap(int elements)
{
    // A failed allocation is shown but not passed on, so a later array can be shorter than an
    // earlier one. The size tests in MarkChanged and before the byte copies cover that case.
    try {
        forced.SetSize(elements);
        inhibited.SetSize(elements);
        changed.SetSize(elements);
    } catch (const std::bad_alloc&) {
        ShowMessage(kInsufficientMemory, PromptButtons::Ok, PromptIcon::Warning);
    }
}

CXptFIMap& CXptFIMap::operator=(const CXptFIMap& source)
{
    if (&source == this)
        return *this;
    AssignState(source);
    forced = source.forced;
    inhibited = source.inhibited;
    changed = source.changed;
    return *this;
}

void CXptFIMap::SetForced(int element, int notify)
{
    // An element already forced returns here, so it gets no new change mark.
    if (element < 1 || element > GetSize() || IsForced(element))
        return;
    forced.SetAt(element - 1, true);
    inhibited.SetAt(element - 1, false);
    if (notify)
        MarkChanged(element);
}

void CXptFIMap::SetInhibited(int element, int notify)
{
    if (element < 1 || element > GetSize() || IsInhibited(element))
        return;
    inhibited.SetAt(element - 1, true);
    forced.SetAt(element - 1, false);
    if (notify)
        MarkChanged(element);
}

void CXptFIMap::Release(int element, int notify)
{
    if (element < 1 || element > GetSize())
        return;
    // Must be read before the bits are cleared, or it could no longer be told whether anything
    // changed.
    const bool wasSet = IsForced(element) || IsInhibited(element);
    forced.SetAt(element - 1, false);
    inhibited.SetAt(element - 1, false);
    if (wasSet && notify)
        MarkChanged(element);
}

void CXptFIMap::MarkChanged(int element)
{
    if (element < 1 || element > changed.GetSize())
        return;
    SetModified();
    changed.SetAt(element - 1, true);
}

// The modified mark goes only with the last pending element: with 3 and 7 marked, clearing 3 keeps
// it and clearing 7 drops it.
void CXptFIMap::ClearChanged(int element)
{
    changed.SetAt(element - 1, false);
    if (changed.GetCount() == 0)
        ClearModified();
}

void CXptFIMap::ClearChanges()
{
    ClearModified();
    changed.SetAll(false);
}

int CXptFIMap::Decode(std::span<const uint8_t> record, int, int, int number, int, int asEdit, const CIntercom&)
{
    if (record.size() < kRecordSize)
        return kDecodeShortRecord;
    const UserRights& rights = CurrentRights();
    // The map belongs to a port (number); a user may not edit the map of a
    // port he may not use.
    if (asEdit && (!rights.IsRightHeld("Port.XPT.Force.Inhibit") ||
                   (number != 0 && rights.IsItemRestricted(number, kPortRight))))
        return 0;

    ByteReader in(record);
    const std::span<const uint8_t> forcedHalf = in.view(kHalfSize);
    const std::span<const uint8_t> inhibitedHalf = in.view(kHalfSize);
    const int n = std::min(GetSize(), kMaxElements);

    CBitArray allowed;
    int element = 1;
    if (asEdit) {
        allowed.SetSize(GetSize());
        rights.GetAllowedItems(allowed, kPortRight);
        // Refused before anything is marked or stored.
        if (allowed.GetCount() == 0)
            return 0;
        // Joined to the marks already there, so earlier pending changes survive. Each allowed
        // element is marked, even if its value stays the same.
        changed |= allowed;
        SetModified();
    } else {
        // Every element is taken: whole bytes at once, as a file read of
        // the largest setup has a thousand maps of a thousand elements.
        const std::span<uint8_t> forcedBytes = forced.Bytes();
        const std::span<uint8_t> inhibitedBytes = inhibited.Bytes();
        // For 20 elements this is 2: bytes cover elements 1 to 16, and the loop below starts at
        // 17.
        const size_t whole = size_t(std::min(n, inhibited.GetSize()) / 8);
        for (size_t k = 0; k < whole; ++k) {
            forcedBytes[k] = forcedHalf[k];
            // Lets forced win for eight elements at once: forced 0x05 with inhibited 0x06 stores
            // 0x02.
            inhibitedBytes[k] = uint8_t(inhibitedHalf[k] & ~forcedHalf[k]);
        }
        element = int(whole) * 8 + 1;
    }
    for (; element <= n; ++element) {
        // An element the user may not change keeps its present state.
        if (asEdit && !allowed.GetAt(element - 1))
            continue;
        // Forced wins, as it does when the intercom reports its forces.
        const bool isForced = RecordBit(forcedHalf, element);
        const bool isInhibited = RecordBit(inhibitedHalf, element) && !isForced;
        forced.SetAt(element - 1, isForced);
        inhibited.SetAt(element - 1, isInhibited);
    }
    return 1;
}

bool CXptFIMap::Encode(std::span<uint8_t> out, int, int clearChanges, const CIntercom&)
{
    if (out.size() < kRecordSize)
        return false;
    // The loop below only sets bits, so it needs zeroed bytes; elements beyond the map's size also
    // go out as zero.
    std::fill_n(out.begin(), kRecordSize, uint8_t(0));
    const int n = std::min(GetSize(), kMaxElements);
    // Whole bytes at once, then the elements of a last partial byte.
    const size_t whole = size_t(std::min(n, inhibited.GetSize()) / 8);
    std::copy_n(forced.Bytes().begin(), whole, out.begin());
    std::copy_n(inhibited.Bytes().begin(), whole, out.begin() + kHalfSize);
    for (int element = int(whole) * 8 + 1; element <= n; ++element) {
        const int bit = element - 1;
        const uint8_t mask = uint8_t(1u << (bit % 8));
        if (IsForced(element))
            out[size_t(bit / 8)] |= mask;
        if (IsInhibited(element))
            out[kHalfSize + size_t(bit / 8)] |= mask;
    }
    if (clearChanges)
        ClearChanges();
    return true;
}
