#pragma once
// The alpha change counters the emulated intercom keeps, one per alpha set
// (1 to 3, the alpha sizes 4, 6 and 8), matrix and item kind; 0 until a test
// sets one. They answer the counter read (209): request alpha set, first
// matrix and matrix count (16 bits each), reply the kinds per matrix, then
// one 16-bit counter per kind of each matrix. The hello's alpha stamps are
// the hello's own (EmuHelloConfig::alphaStamps).

#include <cstdint>
#include <map>
#include <span>
#include <tuple>
#include <vector>

class EmuAlphaCounters {
public:
    static constexpr int kCounterRead = 209;
    // Kinds 0 (ports) to 14 (IFB special lists) of every matrix.
    static constexpr int kKindsPerMatrix = 15;

    void Set(int alphaSet, int matrix, int kind, uint16_t counter);
    uint16_t Get(int alphaSet, int matrix, int kind) const;
    // The reply to a counter read; empty for a malformed request or one
    // whose reply would not fit a frame.
    std::vector<uint8_t> Read(std::span<const uint8_t> request) const;

private:
    std::map<std::tuple<int, int, int>, uint16_t> m_counters;
};
