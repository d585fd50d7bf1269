#include "model/ListenKey.h"

#include "icom/Intercom.h"

void CListenKey::Write(ByteWriter& out, int bytes, const CIntercom& icom) const
{
    WriteSlots(out, bytes == 4 ? 1 : icom.listenLevels);
}

void CListenKey::Read(int count, std::span<const uint8_t> data, bool validate, const CIntercom& icom)
{
    ReadSlots(icom.listenLevels, count, data, validate, icom);
}
