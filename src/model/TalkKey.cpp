#include "model/TalkKey.h"

#include <algorithm>

#include "model/ListenKey.h"
#include "platform/ByteIO.h"
#include "icom/Intercom.h"

template <int Levels>
bool CKey<Levels>::Contains(const KeyAssn& assignment) const
{
    for (const KeyAssn& slot : assignments) {
        if (assignment.IsEmpty() ? !slot.IsEmpty() : slot == assignment)
            return true;
    }
    return false;
}

template <int Levels>
bool CKey<Levels>::ReplaceAt(int level, const KeyAssn& find, const KeyAssn& replacement)
{
    if (level < 0 || level >= Levels)
        return false;
    KeyAssn& slot = assignments[size_t(level)];
    const bool matches = find.IsEmpty() ? !slot.IsEmpty() : slot == find;
    if (!matches)
        return false;
    slot = replacement;
    return true;
}

template <int Levels>
void CKey<Levels>::WriteSlots(ByteWriter& out, int count) const
{
    // The wire form of KeyAssn::ToWire, put as one big-endian word: filling
    // four bytes one by one and copying them on stalls the processor, and
    // this runs for every slot of every setup page.
    for (int i = 0; i < count; ++i) {
        const KeyAssn value = i < Levels ? assignments[size_t(i)] : KeyAssn::Empty();
        out.u32be(uint32_t(uint8_t(value.assnClass)) << 24 | uint32_t(value.number) << 8 | value.intercom);
    }
}

template class CKey<4>;
template class CKey<2>;

void CTalkKey::Write(ByteWriter& out, int bytes, const CIntercom& icom) const
{
    WriteSlots(out, bytes == 8 ? 2 : icom.talkLevels);
}
