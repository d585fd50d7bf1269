#pragma once
// What the intercom reports runs over one trunk port: the trunk using it,
// both ends, a cascaded trunk, and on each side up to eight key assignments
// with their talk and listen state.

#include <array>
#include <cstdint>
#include <span>

#include "icom/KeyAssn.h"

class CTrunkInspectResult {
public:
    static constexpr size_t kMaxEntries = 8;
    static constexpr size_t kEntrySize = 5;

    CTrunkInspectResult() = default;

    // Fills result from the reply of the trunk route query. False when there
    // are no reply bytes or no trunk uses the port (then only reference and
    // trunkNumber are set). A reply cut short anywhere is taken as no trunk:
    // result is left as an empty result, never a partial one. Entries beyond
    // eight per list are skipped so that the end-side list is still found.
    static bool Decode(std::span<const uint8_t> reply, CTrunkInspectResult& result);

    uint32_t reference = 0;
    uint32_t trunkNumber = 0; // 0: no trunk uses the port
    uint32_t cascadeTrunk = 0; // 0: none
    uint32_t fromIntercom = 0, toIntercom = 0;
    uint32_t cascadeFromIntercom = 0, cascadeToIntercom = 0;
    uint32_t fromPort = 0, toPort = 0; // 1-based
    uint32_t cascadeFromPort = 0, cascadeToPort = 0;
    uint32_t fromCount = 0, toCount = 0; // as received
    std::array<KeyAssn, kMaxEntries> fromAssns{}; // class codes as received
    std::array<uint8_t, kMaxEntries> fromOwnFlags{}, fromOtherFlags{};
    std::array<KeyAssn, kMaxEntries> toAssns{};
    std::array<uint8_t, kMaxEntries> toOwnFlags{}, toOtherFlags{};
};
