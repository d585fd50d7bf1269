#include "icom/KeyAssn.h"

#include "icom/Rights.h"
#include "icom/Intercom.h"

bool KeyAssn::IsValid(const CIntercom& icom) const
{
    if (assnClass >= 15 || number == 0)
        return false;
    if (intercom != 0 && intercom <= icom.maxMatrices)
        return number <= 1024;
    return number <= icom.GetMaxCount(assnClass);
}

KeyAssn KeyAssn::FromWire(std::span<const uint8_t> bytes, bool validate, const CIntercom& icom)
{
    if (bytes.size() < 4)
        return Empty();
    // Fields are read into locals and the record built once: filling a
    // record field by field and reading it back whole stalls the processor,
    // and this runs for every slot of every setup page.
    uint16_t assnClass = bytes[0];
    const uint16_t number = uint16_t(bytes[1] << 8 | bytes[2]);
    const uint8_t intercom = bytes[3];
    if (icom.olderKeyClassNumbering) {
        if (assnClass == 6)
            assnClass = 8;
        else if (assnClass == 7)
            assnClass = 6;
        else if (assnClass == 8)
            assnClass = 7;
    }
    // Most slots of a setup are empty, and an empty slot reads back empty
    // whatever the counts and rights say; the checks are for the others.
    constexpr KeyAssn kEmpty = Empty();
    if (assnClass == kEmpty.assnClass && number == kEmpty.number && intercom == kEmpty.intercom)
        return kEmpty;
    const KeyAssn value{assnClass, number, intercom};
    if (!value.IsValid(icom) || (validate && CurrentRights().IsAssignmentRestricted(value, false)))
        return kEmpty;
    return value;
}

bool KeyAssn::ToWire(std::span<uint8_t> out) const
{
    if (out.size() < 4)
        return false;
    out[0] = uint8_t(assnClass);
    out[1] = uint8_t(number >> 8);
    out[2] = uint8_t(number);
    out[3] = intercom;
    return true;
}

std::array<uint8_t, 3> KeyAssn::PackWire() const
{
    const uint16_t n = uint16_t((number - 1) & 0x0FFF);
    return {intercom, uint8_t((assnClass & 0x0F) << 4 | n >> 8), uint8_t(n)};
}

KeyAssn KeyAssn::UnpackWire(std::span<const uint8_t> bytes)
{
    if (bytes.size() < 3)
        return Empty();
    return KeyAssn{uint16_t(bytes[1] >> 4), uint16_t(((bytes[1] & 0x0F) << 8 | bytes[2]) + 1), bytes[0]};
}

KeyAssn KeyAssn::UnpackWire(const std::array<uint8_t, 3>& bytes)
{
    return UnpackWire(std::span<const uint8_t>(bytes));
}

bool KeyAssn::Assign(KeyAssn& destination, const KeyAssn& source, const CIntercom& icom)
{
    const bool usable =
        source.number != 0 && (source.number <= icom.GetMaxCount(source.assnClass) || source.intercom != 0);
    const KeyAssn value = usable ? source : Cleared();
    if (destination == value)
        return false;
    destination = value;
    return true;
}
