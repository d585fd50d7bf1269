/*
 * Copies a UPL resource and moves its scroll flags to and from a five-byte record. The flags and
 * their change marks are inherited, so little beyond size and rights checks is done here.
 */
#include "resources/UPLResource.h"

#include "icom/ItemKind.h"
#include "platform/ByteIO.h"
#include "icom/Rights.h"

CUPLResource& CUPLResource::operator=(const CUPLResource& source)
{
    if (&source != this)
        Assign(source);
    return *this;
}

void CUPLResource::ClearChanges()
{
    scrollChanged = 0;
    CScrollableIcomObject::ClearChanges();
}

int CUPLResource::Decode(std::span<const uint8_t> record, int, int, int number, int, int asEdit,
                         const CIntercom&)
{
    // Must come before record[0] is read; a longer record passes and its extra bytes are ignored.
    if (record.size() < kRecordSize)
        return kDecodeShortRecord;
    // The record is a UPL resource's whatever kind the caller names.
    constexpr int kind = ItemKind::UPLResource;
    if (asEdit && number != 0 &&
        CurrentRights().IsItemRestrictedInTable(number, ResourceTypeToRestrictionTable(kind)))
        return 0;
    DecodeScrollByte(record[0], kind, number, asEdit);
    return 1;
}

bool CUPLResource::Encode(std::span<uint8_t> out, int, int clearChanges, const CIntercom&)
{
    if (out.size() < kRecordSize)
        return false;
    ByteWriter w(out.first(kRecordSize));
    w.u8(scrollFlags);
    w.zeros(4);
    // Cleared only after the write, so a refused short buffer leaves the changes marked.
    if (clearChanges)
        ClearChanges();
    return true;
}
