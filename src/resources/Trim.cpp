/*
 * Stores two gain bytes per port and copies them unscaled to and from a two-byte record, input
 * first. An edit is checked against the user's rights before either value is written, then marks
 * the object modified as a whole, since there are no marks per value.
 */
#include "resources/Trim.h"

#include "platform/ByteIO.h"
#include "icom/Rights.h"
#include "icom/Intercom.h"

CTrim::CTrim(const CIntercom& icom) : inputGain(icom.unityInputTrim), outputGain(icom.unityOutputTrim) {}

CTrim& CTrim::operator=(const CTrim& source)
{
    if (&source == this)
        return *this;
    AssignState(source);
    inputGain = source.inputGain;
    outputGain = source.outputGain;
    return *this;
}

int CTrim::Decode(std::span<const uint8_t> record, int, int kind, int number, int, int asEdit, const CIntercom&)
{
    if (record.size() < kRecordSize)
        return kDecodeShortRecord;
    if (asEdit) {
        const UserRights& rights = CurrentRights();
        // Number 0 skips the item test, but the gains right is still required.
        if ((number != 0 && rights.IsItemRestrictedInTable(number, ResourceTypeToRestrictionTable(kind))) ||
            !rights.IsRightHeld("Port.Analog.Gains"))
            return 0;
    }
    ByteReader in(record.first(kRecordSize));
    inputGain = in.u8();
    outputGain = in.u8();
    if (asEdit)
        SetModified();
    return 1;
}

bool CTrim::Encode(std::span<uint8_t> out, int, int clearChanges, const CIntercom&)
{
    if (out.size() < kRecordSize)
        return false;
    ByteWriter w(out.first(kRecordSize));
    w.u8(inputGain);
    w.u8(outputGain);
    if (clearChanges)
        ClearChanges();
    return true;
}
