#pragma once
// The listen side of a setup page key: one assignment per listen level. Its
// field of a page record is one assignment in the fixed form, else one per
// listen level in use.

#include "model/TalkKey.h"

class CListenKey : public CKey<2> {
public:
    void Read(int count, std::span<const uint8_t> data, bool validate, const CIntercom& icom)
    {
        ReadSlots(icom.listenLevels, count, data, validate, icom);
    }
};
