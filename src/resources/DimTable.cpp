#include "resources/DimTable.h"

namespace {

constexpr size_t kNameOffset = 128;
constexpr size_t kNameWidth = 8;
constexpr size_t kLevelOffset = 136;
constexpr uint16_t kNewTableLevel = 12;

} // namespace

std::vector<uint8_t> CDimTable::DefaultRecord()
{
    std::vector<uint8_t> r(kRecordSize, 0);
    std::fill_n(r.begin() + kNameOffset, kNameWidth, uint8_t(' '));
    r[kLevelOffset] = uint8_t(kNewTableLevel >> 8);
    r[kLevelOffset + 1] = uint8_t(kNewTableLevel);
    return r;
}
