/*
 * Moves an IFB between its fields and the 14-byte record. Decode reads the values, then hands each
 * one with its change flag and the name of a right to StoreRecordField, so an edit is judged value
 * by value. Encode writes the values in the order Decode reads them; one moved here must move
 * there too. ClearChanges drops the change marks and leaves the values alone.
 */
#include "resources/IFB.h"

#include "platform/ByteIO.h"
#include "icom/Rights.h"
#include "resources/EditRules.h"
#include "icom/Intercom.h"
#include "icom/XptGainTable.h"

CIFB::CIFB() : CIFB(CXptGainTable::Current().muteIndex) {}

CIFB::CIFB(uint16_t muteIndex) : dimLevel(muteIndex) { scrollFlags = kNewResourceScroll; }

void CIFB::ClearChanges()
{
    scrollChanged = 0;
    ClearModified();
    dimAuxChanged = 0;
    dimLevelChanged = 0;
    inputChanged = 0;
    listenSourceChanged = 0;
    outputChanged = 0;
    toneChanged = 0;
}

int CIFB::Decode(std::span<const uint8_t> record, int, int kind, int number, int validate, int asEdit,
                 const CIntercom& icom)
{
    if (record.size() < kRecordSize)
        return kDecodeShortRecord;
    // Only an edit is held to the user's rights to this item; a plain load passes. The refusal
    // comes before any field is touched.
    if (asEdit && !CurrentRights().IsItemOfTypeAllowed(number, kind))
        return 0;

    ByteReader in(record.first(kRecordSize));
    DecodeScrollByte(in.u8(), kind, number, asEdit);
    const uint8_t aux = in.u8();
    uint16_t level = in.u16be();
    // A level the intercom does not offer falls back to the start of its range.
    if (level > icom.maxCrosspointLevel || level < icom.minCrosspointLevel)
        level = icom.minCrosspointLevel;
    const uint16_t input = PortOrNone(in.u16be(), icom.numPorts);
    const uint16_t output = PortOrNone(in.u16be(), icom.numPorts);
    const uint16_t tone = PortOrNone(in.u16be(), icom.numPorts);
    const uint16_t listen = PortOrNone(in.u16be(), icom.numPorts);

    StoreRecordField(*this, dimAux, aux, dimAuxChanged, "IFB.Dim", asEdit);
    StoreRecordField(*this, dimLevel, level, dimLevelChanged, "IFB.Dim", asEdit);
    StoreRecordField(*this, inputPort, input, inputChanged, "IFB.Input", asEdit);
    // Only the output is skipped here: tone and listen source are still stored, whereas
    // CISO::Decode returns at this point.
    if (!(validate && IsPortRestrictedForUser(output)))
        StoreRecordField(*this, outputPort, output, outputChanged, "IFB.Output", asEdit);
    StoreRecordField(*this, tonePort, tone, toneChanged, "IFB.Tone.Override", asEdit);
    StoreRecordField(*this, listenSourcePort, listen, listenSourceChanged, "IFB.Listen.Source", asEdit);
    return 1;
}

bool CIFB::Encode(std::span<uint8_t> out, int, int clearChanges, const CIntercom&)
{
    if (out.size() < kRecordSize)
        return false;
    if (clearChanges)
        scrollChanged = 0;
    ByteWriter w(out.first(kRecordSize));
    w.u8(scrollFlags);
    w.u8(dimAux);
    w.u16be(dimLevel);
    w.u16be(inputPort);
    w.u16be(outputPort);
    w.u16be(tonePort);
    w.u16be(listenSourcePort);
    // 1 + 1 + 5 * 2 bytes are written so far, so two zeros complete the 14.
    w.zeros(2);
    if (clearChanges)
        ClearChanges();
    return true;
}
