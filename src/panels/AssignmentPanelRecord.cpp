/*
 * Builds one fixed byte record front to back, header, page lists, setup pages and closing bytes;
 * nothing is read from a live panel.
 */
#include "panels/AssignmentPanelRecord.h"

#include "model/KeyAssn.h"
#include "platform/ByteIO.h"

namespace {

constexpr uint8_t kPagesPerSet = 8;
constexpr uint8_t kPanelsPerSet = 4;
constexpr uint8_t kKeysPerPage = 16;
constexpr uint8_t kNoPage = 255;

} // namespace

std::vector<uint8_t> DefaultAssignmentPanelRecord()
{
    ByteWriter w;
    w.u8(kPagesPerSet);
    w.u8(kPagesPerSet);
    w.u8(kPanelsPerSet);
    w.u8(kKeysPerPage);
    for (int set = 0; set < 2; ++set) {
        w.u8(0);
        w.fill(kNoPage, kPanelsPerSet - 1);
    }
    uint8_t empty[4];
    KeyAssn::Empty().ToWire(empty);
    // Each page takes 16 * 4 + 4 = 68 bytes, so the total is 4 + 8 + 16 * 68 + 8 = 1108.
    for (int page = 0; page < 2 * kPagesPerSet; ++page) {
        for (int key = 0; key < kKeysPerPage; ++key)
            w.bytes(empty, sizeof empty);
        w.zeros(2); // restrict bits
        w.u8(0);    // page lock
        w.u8(0);
    }
    w.zeros(8);
    return w.take();
}
