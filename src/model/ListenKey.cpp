/*
 * Writes the key's listen field: one slot when the field is four bytes long, otherwise
 * icom.listenLevels slots.
 */
#include "model/ListenKey.h"

#include "icom/Intercom.h"

void CListenKey::Write(ByteWriter& out, int bytes, const CIntercom& icom) const
{
    WriteSlots(out, bytes == 4 ? 1 : icom.listenLevels);
}
