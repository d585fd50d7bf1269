#include "model/TalkKey.h"

#include <algorithm>

#include "platform/ByteIO.h"
#include "icom/Intercom.h"

bool CKey::Contains(const KeyAssn& assignment) const
{
    for (const KeyAssn& slot : Slots()) {
        if (assignment.IsEmpty() ? !slot.IsEmpty() : slot == assignment)
            return true;
    }
    return false;
}

bool CKey::ReplaceAt(int level, const KeyAssn& find, const KeyAssn& replacement)
{
    const std::span<KeyAssn> slots = Slots();
    if (level < 0 || size_t(level) >= slots.size())
        return false;
    KeyAssn& slot = slots[size_t(level)];
    const bool matches = find.IsEmpty() ? !slot.IsEmpty() : slot == find;
    if (!matches)
        return false;
    slot = replacement;
    return true;
}

KeyAssn CKey::GetAt(int level) const
{
    const std::span<const KeyAssn> slots = Slots();
    if (level < 0 || size_t(level) >= slots.size())
        return KeyAssn::Empty();
    return slots[size_t(level)];
}

void CKey::ReadSlots(int levels, int count, std::span<const uint8_t> data, bool validate, const CIntercom& icom)
{
    const std::span<KeyAssn> slots = Slots();
    const size_t used = size_t(std::clamp(levels, 0, int(slots.size())));
    for (size_t i = 0; i < used; ++i)
        slots[i] = KeyAssn::Empty();
    size_t next = 0;
    for (int r = 0; r < count && size_t(r + 1) * 4 <= data.size(); ++r) {
        const KeyAssn value = KeyAssn::FromWire(data.subspan(size_t(r) * 4, 4), validate, icom);
        if (!value.IsEmpty() && next < used)
            slots[next++] = value;
    }
}

void CKey::WriteSlots(ByteWriter& out, int count) const
{
    // The wire form of KeyAssn::ToWire, put as one big-endian word: filling
    // four bytes one by one and copying them on stalls the processor, and
    // this runs for every slot of every setup page.
    const std::span<const KeyAssn> slots = Slots();
    for (int i = 0; i < count; ++i) {
        const KeyAssn value = size_t(i) < slots.size() ? slots[size_t(i)] : KeyAssn::Empty();
        out.u32be(uint32_t(uint8_t(value.assnClass)) << 24 | uint32_t(value.number) << 8 | value.intercom);
    }
}

void CTalkKey::Write(ByteWriter& out, int bytes, const CIntercom& icom) const
{
    WriteSlots(out, bytes == 8 ? 2 : icom.talkLevels);
}

void CTalkKey::Read(int count, std::span<const uint8_t> data, bool validate, const CIntercom& icom)
{
    ReadSlots(icom.talkLevels, count, data, validate, icom);
}
