#include "panels/DMT102.h"

#include "platform/ByteIO.h"

namespace {

constexpr int kModes = 3;
constexpr int kPagesPerMode = 4;
constexpr int kKeysPerPage = 16;
constexpr uint16_t kNoKey = 0xFFFF;

} // namespace

std::vector<uint8_t> CDMT102::DefaultRecord()
{
    ByteWriter w;
    w.u8(1); // the mode a new panel's view shows
    for (int mode = 0; mode < kModes; ++mode) {
        w.u8(0);
        for (int page = 0; page < kPagesPerMode; ++page) {
            for (int key = 0; key < kKeysPerPage; ++key)
                w.u16le(kNoKey);
            w.zeros(2);
        }
    }
    w.zeros(4); // no mode disabled, reserved
    return w.take();
}
