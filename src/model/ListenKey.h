#pragma once
// The listen side of a setup page key: one assignment per listen level.

#include "model/TalkKey.h"

class CListenKey : public CKey<2> {
public:
    // One assignment for the fixed 4-byte form, else one per listen level in use.
    void Write(ByteWriter& out, int bytes, const CIntercom& icom) const
    {
        WriteSlots(out, bytes == 4 ? 1 : icom.listenLevels);
    }
    void Read(int count, std::span<const uint8_t> data, bool validate, const CIntercom& icom)
    {
        ReadSlots(icom.listenLevels, count, data, validate, icom);
    }
};
