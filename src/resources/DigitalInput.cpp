/*
 * Reads and writes the record of an input that names a key on a port, bringing out-of-range values
 * back to 0 on the way in. Decode checks and corrects each value first and then stores it through
 * StoreRecordField, which applies the right and sets the change mark of a user edit. ClearChanges
 * resets those marks, also after an Encode that asks for it.
 */
#include "resources/DigitalInput.h"

#include <algorithm>

#include "platform/ByteIO.h"
#include "icom/Rights.h"
#include "resources/EditRules.h"
#include "resources/GPIInputRules.h"
#include "icom/Intercom.h"

namespace {

constexpr const char* kDefinitionRight = "DI.Definition";

} // namespace

CDigitalInput& CDigitalInput::operator=(const CDigitalInput& source)
{
    if (&source == this)
        return *this;
    AssignState(source);
    port = source.port;
    keyNumber = source.keyNumber;
    keyType = source.keyType;
    portChanged = source.portChanged;
    keyNumberChanged = source.keyNumberChanged;
    keyTypeChanged = source.keyTypeChanged;
    return *this;
}

void CDigitalInput::ClearChanges()
{
    ClearModified();
    portChanged = 0;
    keyNumberChanged = 0;
    keyTypeChanged = 0;
}

// A short record or a restricted item is refused before any field changes. After that the answer
// is 1, even if a missing right kept every field as it was.
int CDigitalInput::Decode(std::span<const uint8_t> record, int, int kind, int number, int validate, int asEdit,
                          const CIntercom& icom)
{
    if (record.size() < kRecordSize)
        return kDecodeShortRecord;
    if (asEdit && number != 0 &&
        CurrentRights().IsItemRestrictedInTable(number, ResourceTypeToRestrictionTable(kind)))
        return 0;

    ByteReader in(record.first(kRecordSize));
    const uint16_t newPort = PortOrNone(in.u16be(), icom.numPorts);
    uint16_t key = in.u16be();
    // The edit dialog takes any key of any panel the port chains, so a key
    // number up to that count is kept. The bound never drops below 64, which
    // records have always been read with.
    if (key > std::max<int>(kMaxKeyNumber, GPIInputRules::MaxKeyNumber(icom)))
        key = 0;
    uint16_t type = in.u16be();
    if (type >= kKeyTypes)
        type = 0;

    // Only the port is held back here; the key number and type of the same record are still
    // stored, next to the old port.
    if (!(validate && IsPortRestrictedForUser(newPort)))
        StoreRecordField(*this, port, newPort, portChanged, kDefinitionRight, asEdit);
    StoreRecordField(*this, keyNumber, key, keyNumberChanged, kDefinitionRight, asEdit);
    StoreRecordField(*this, keyType, type, keyTypeChanged, kDefinitionRight, asEdit);
    return 1;
}

bool CDigitalInput::Encode(std::span<uint8_t> out, int, int clearChanges, const CIntercom&)
{
    if (out.size() < kRecordSize)
        return false;
    ByteWriter w(out.first(kRecordSize));
    w.u16be(uint16_t(port));
    w.u16be(uint16_t(keyNumber));
    w.u16be(uint16_t(keyType));
    // Three 16-bit fields make 6 bytes, and these 4 zeros complete the 10.
    w.zeros(4);
    if (clearChanges)
        ClearChanges();
    return true;
}
