/*
 * Keeps one listen source and converts it from and to an 8-byte record: the value in two bytes,
 * high byte first, then six zeros. Decode stores it on a load, or on an edit when the user holds
 * the right, and only the edit marks it changed. Encode can clear that mark once the record is
 * written.
 */
#include "model/PgmLstnSrc.h"

#include "icom/ItemKind.h"
#include "platform/ByteIO.h"
#include "icom/Rights.h"

CPgmLstnSrc& CPgmLstnSrc::operator=(const CPgmLstnSrc& other)
{
    if (&other == this)
        return *this;
    AssignState(other);
    source = other.source;
    sourceChanged = other.sourceChanged;
    return *this;
}

void CPgmLstnSrc::ClearChanges()
{
    ClearModified();
    sourceChanged = 0;
}

int CPgmLstnSrc::Decode(std::span<const uint8_t> record, int, int, int number, int option, int asEdit,
                        const CIntercom&)
{
    if (record.size() < kRecordSize)
        return kDecodeShortRecord;
    const UserRights& rights = CurrentRights();
    // The items are the ports whose source this is.
    if (asEdit && number != 0 &&
        rights.IsItemRestrictedInTable(number, ResourceTypeToRestrictionTable(ItemKind::Port)))
        return 0;
    ByteReader in(record);
    const uint16_t value = in.u16be();
    // With option the answer is the source and not a status: bytes 01 02 give 258.
    if (option)
        return value;
    if (!asEdit) {
        source = value;
    } else if (rights.IsRightHeld("KP.PGM.Listen.Source")) {
        source = value;
        sourceChanged = 1;
        SetModified();
    }
    return 1;
}

bool CPgmLstnSrc::Encode(std::span<uint8_t> out, int, int clearChanges, const CIntercom&)
{
    if (out.size() < kRecordSize)
        return false;
    ByteWriter w(out.first(kRecordSize));
    w.u16be(source);
    w.zeros(6);
    if (clearChanges)
        ClearChanges();
    return true;
}
