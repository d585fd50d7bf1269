#include "resources/SLFunction.h"

#include "model/KeyAssn.h"
#include "platform/ByteIO.h"

namespace {

constexpr int kSlots = 4;

} // namespace

std::vector<uint8_t> CSLFunction::DefaultRecord()
{
    ByteWriter w;
    w.u16be(kSlots);
    for (int i = 0; i < kSlots; ++i) {
        uint8_t slot[4];
        KeyAssn::Empty().ToWire(slot);
        w.bytes(slot, sizeof slot);
    }
    w.zeros(4);
    return w.take();
}
