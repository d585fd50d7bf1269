/*
 * Moves voice switch settings between their fields and a record whose second byte packs the hold
 * time and the enable flag together. Decode tests length, restriction, capability and right before
 * it stores anything, so a refusal leaves the fields as they were.
 */
#include "resources/VoxSettings.h"

#include <algorithm>

#include "platform/ByteIO.h"
#include "icom/Rights.h"
#include "icom/Intercom.h"

namespace {

// The intercom's capability bit for VOX; records for an intercom without it
// are ignored.
constexpr int kVoxCapability = 83;
constexpr uint8_t kEnabledBit = 0x80;
constexpr uint8_t kHoldTimeBits = 0x7F;

} // namespace

CVoxSettings& CVoxSettings::operator=(const CVoxSettings& source)
{
    if (&source == this)
        return *this;
    AssignState(source);
    threshold = source.threshold;
    holdTime = source.holdTime;
    enabled = source.enabled;
    thresholdChanged = source.thresholdChanged;
    holdTimeChanged = source.holdTimeChanged;
    enabledChanged = source.enabledChanged;
    return *this;
}

void CVoxSettings::ClearChanges()
{
    ClearModified();
    thresholdChanged = 0;
    holdTimeChanged = 0;
    enabledChanged = 0;
}

int CVoxSettings::Decode(std::span<const uint8_t> record, int, int kind, int number, int, int asEdit,
                         const CIntercom& icom)
{
    if (record.size() < kRecordSize)
        return kDecodeShortRecord;
    const UserRights& rights = CurrentRights();
    if (asEdit && number != 0 && rights.IsItemRestrictedInTable(number, ResourceTypeToRestrictionTable(kind)))
        return 0;
    if (!icom.HasCapability(kVoxCapability))
        return 0;
    if (asEdit && !rights.IsRightHeld("KP.Vox.Settings"))
        return 0;

    ByteReader in(record.first(kRecordSize));
    // A second byte of 0x85 means enabled with a hold time of 5 tenths of a second; 0x05 is the
    // same time, disabled.
    const uint8_t level = in.u8();
    const uint8_t hold = in.u8();
    enabled = (hold & kEnabledBit) ? 1 : 0;
    threshold = level;
    holdTime = uint8_t(hold & kHoldTimeBits);
    if (asEdit) {
        enabledChanged = 1;
        thresholdChanged = 1;
        holdTimeChanged = 1;
        SetModified();
    }
    return 1;
}

bool CVoxSettings::Encode(std::span<uint8_t> out, int, int clearChanges, const CIntercom&)
{
    if (out.size() < kRecordSize)
        return false;
    // Gives 3 or 4, so one or two zeros follow the settings and a longer buffer is left untouched
    // past its fourth byte.
    const size_t size = std::min(out.size(), kBlockSize);
    ByteWriter w(out.first(size));
    w.u8(threshold);
    // The mask keeps a large hold time out of the enable bit.
    w.u8(uint8_t((holdTime & kHoldTimeBits) | (enabled ? kEnabledBit : 0)));
    w.zeros(size - 2);
    if (clearChanges)
        ClearChanges();
    return true;
}
