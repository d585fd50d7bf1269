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

// Lamp pictures of the trunk inspection's talk and listen cells.
namespace TrunkLamp {
constexpr int kBlank = 0;
constexpr int kOn = 4;
constexpr int kOff = 5;
constexpr int kListenMarked = 10; // listen on with flag 0x40
} // namespace TrunkLamp

struct TrunkLampRow {
    int leftTalk = TrunkLamp::kBlank, leftListen = TrunkLamp::kBlank;
    int rightTalk = TrunkLamp::kBlank, rightListen = TrunkLamp::kBlank;
};

// What the inspection view shows of a result: how many rows, which side's
// list drives the lamps (the longer one, the start side on a tie) and each
// row's four pictures. The driving entry's own-side flags go to its own
// side's lamps, its other-side flags to the opposite side's.
struct TrunkInspectLamps {
    int rows = 0;
    bool startDrives = true;
    std::array<TrunkLampRow, CTrunkInspectResult::kMaxEntries> lamps{};
};
// An empty result (trunk number 0) gives no rows and blank lamps.
TrunkInspectLamps LayOutTrunkLamps(const CTrunkInspectResult& result);

// The item kind an entry's class code is shown as (the held result keeps
// the codes as received).
int TrunkEntryDisplayKind(int classCode);
