/*
 * Moves a relay's input and output ports between fields and record in the same steps as the IFB:
 * size check, item right for edits, scroll byte, then each port under its own right. Encode clears
 * change marks only once the buffer has proved large enough, so a refused call leaves them set.
 */
#include "resources/Relay.h"

#include "platform/ByteIO.h"
#include "icom/Rights.h"
#include "resources/EditRules.h"
#include "icom/Intercom.h"

CRelay::CRelay() { scrollFlags = kNewResourceScroll; }

void CRelay::ClearChanges()
{
    scrollChanged = 0;
    ClearModified();
    inputChanged = 0;
    outputChanged = 0;
}

int CRelay::Decode(std::span<const uint8_t> record, int, int kind, int number, int, int asEdit,
                   const CIntercom& icom)
{
    if (record.size() < kRecordSize)
        return kDecodeShortRecord;
    if (asEdit && !CurrentRights().IsItemOfTypeAllowed(number, kind))
        return 0;

    ByteReader in(record.first(kRecordSize));
    DecodeScrollByte(in.u8(), kind, number, asEdit);
    uint16_t newInput = in.u16be();
    // kAnyPort skips PortOrNone and is passed on as read; other values are checked against the
    // port count.
    if (newInput != kAnyPort)
        newInput = PortOrNone(newInput, icom.numPorts);
    // "Any port" is an input only.
    const uint16_t newOutput = PortOrNone(in.u16be(), icom.numPorts);
    StoreRecordField(*this, input, newInput, inputChanged, "RY.Input", asEdit);
    StoreRecordField(*this, output, newOutput, outputChanged, "RY.Output", asEdit);
    return 1;
}

bool CRelay::Encode(std::span<uint8_t> out, int, int clearChanges, const CIntercom&)
{
    if (out.size() < kRecordSize)
        return false;
    if (clearChanges)
        scrollChanged = 0;
    ByteWriter w(out.first(kRecordSize));
    w.u8(scrollFlags);
    w.u16be(uint16_t(input));
    w.u16be(uint16_t(output));
    w.zeros(4);
    if (clearChanges)
        ClearChanges();
    return true;
}
