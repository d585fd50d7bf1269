/*
 * Moves an ISO between its fields and the 8-byte record. The order in Decode matters: scroll byte
 * and self option are handled before the output port is checked, so a paste with a restricted port
 * can still change those two.
 */
#include "resources/ISO.h"

#include "platform/ByteIO.h"
#include "icom/Rights.h"
#include "resources/EditRules.h"
#include "icom/Intercom.h"

CISO::CISO() { scrollFlags = kNewResourceScroll; }

void CISO::ClearChanges()
{
    scrollChanged = 0;
    ClearModified();
    isoSelfChanged = 0;
    outputPortChanged = 0;
}

int CISO::Decode(std::span<const uint8_t> record, int, int kind, int number, int validate, int asEdit,
                 const CIntercom& icom)
{
    if (record.size() < kRecordSize)
        return kDecodeShortRecord;
    if (asEdit && !CurrentRights().IsItemOfTypeAllowed(number, kind))
        return 0;

    ByteReader in(record.first(kRecordSize));
    DecodeScrollByte(in.u8(), kind, number, asEdit);
    StoreRecordField(*this, isoSelf, in.u8(), isoSelfChanged, "ISO.Self", asEdit);
    const uint16_t port = PortOrNone(in.u16be(), icom.numPorts);
    // Answers 1 although the port is refused, as the values before it have been handled;
    // outputPort and its change flag stay untouched.
    if (validate && IsPortRestrictedForUser(port))
        return 1;
    StoreRecordField(*this, outputPort, port, outputPortChanged, "ISO.Output", asEdit);
    return 1;
}

bool CISO::Encode(std::span<uint8_t> out, int, int clearChanges, const CIntercom&)
{
    if (out.size() < kRecordSize)
        return false;
    if (clearChanges)
        scrollChanged = 0;
    ByteWriter w(out.first(kRecordSize));
    w.u8(scrollFlags);
    w.u8(uint8_t(isoSelf));
    w.u16be(uint16_t(outputPort));
    // 1 + 1 + 2 bytes so far; four zeros fill the 8.
    w.zeros(4);
    if (clearChanges)
        ClearChanges();
    return true;
}
