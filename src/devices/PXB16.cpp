/*
 * Copies, decodes and encodes the 8-byte record of one GPIO unit. Incoming records pass through
 * Decode, which consults the user's rights before it changes a field; Encode writes the same
 * layout back and can drop the change marks afterwards.
 */
#include "devices/PXB16.h"

#include "platform/ByteIO.h"
#include "icom/Rights.h"

bool PXB16UnitsRestricted()
{
    const UserRights& rights = CurrentRights();
    return rights.IsEnabled() && (!rights.IsLoaded() || !rights.IsRightHeld("GPIO.Configuration"));
}

CPXB16& CPXB16::operator=(const CPXB16& source)
{
    if (&source == this)
        return *this;
    AssignState(source);
    ethernet = source.ethernet;
    address = source.address;
    ethernetChanged = source.ethernetChanged;
    addressChanged = source.addressChanged;
    return *this;
}

void CPXB16::ClearChanges()
{
    CIcomObject::ClearChanges();
    ethernetChanged = 0;
    addressChanged = 0;
}

int CPXB16::Decode(std::span<const uint8_t> record, int, int, int, int option, int asEdit, const CIntercom&)
{
    if (record.size() < kRecordSize)
        return kDecodeShortRecord;
    const bool restricted = PXB16UnitsRestricted();
    // A refused edit returns before anything is read, so no field and no mark changes.
    if (asEdit && restricted)
        return 0;
    ByteReader in(record);
    const uint8_t flag = in.u8();
    // The flag byte is already consumed, so skipping the assignment still leaves the reader at the
    // address.
    if (!(option && restricted)) {
        ethernet = flag;
        if (asEdit) {
            ethernetChanged = 1;
            SetModified();
        }
    }
    address = in.u32be();
    if (asEdit) {
        addressChanged = 1;
        SetModified();
    }
    return 1;
}

bool CPXB16::Encode(std::span<uint8_t> out, int, int clearChanges, const CIntercom&)
{
    if (out.size() < kRecordSize)
        return false;
    ByteWriter w(out.first(kRecordSize));
    // Any nonzero flag goes out as 1; 1 + 4 + 3 bytes fill the record.
    w.u8(ethernet ? 1 : 0);
    w.u32be(address);
    w.zeros(3);
    if (clearChanges)
        ClearChanges();
    return true;
}
