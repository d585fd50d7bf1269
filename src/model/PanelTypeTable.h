#pragma once
// The keypanel type table: every panel type the program knows, with its code,
// model name, key count, alpha length and which panels may be chained behind
// it, and the look-ups the keypanel views and the type page make in it.

#include <cstdint>
#include <vector>

class CIntercom;

// Bits of PanelTypeRow::flags.
constexpr uint32_t kPanelMain = 0x01;       // may be a main panel
constexpr uint32_t kPanelExpansion = 0x02;  // may be an expansion panel
constexpr uint32_t kPanelTrunk = 0x04;      // a trunk port
constexpr uint32_t kPanelUpperRow = 0x08;   // the upper row of a panel
constexpr uint32_t kPanelFirstKey = 0x10;   // keys start at the first-key column
constexpr uint32_t kPanelAlpha4 = 0x20;     // shows 4-character alphas
constexpr uint32_t kPanelAlpha6 = 0x40;     // 6-character
constexpr uint32_t kPanelAlpha8 = 0x80;     // 8-character
constexpr uint32_t kPanelKSeries = 0x100;   // the K series, never offered in the type choice

struct PanelTypeRow {
    int code;             // stored in the panel configuration, exchanged with the intercom
    const char* name;     // model name shown to the user
    int keys;             // keys of the panel (or of this row of a panel)
    int firstKey;         // first key shown when kPanelFirstKey is set
    uint64_t attachesAfter; // may follow a panel whose offersNext shares a bit with it
    uint64_t offersNext;    // what a following expansion must carry; bit 1 ends the chain
    uint32_t flags;
    uint32_t reserved;
};

constexpr int kPanelTypeRows = 102;

// The row, or nullptr outside 0..kPanelTypeRows - 1.
const PanelTypeRow* GetPanelTypeRow(int row);

// First row with that code, -1 when none (callers then show row 0, "Unknown").
int FindPanelTypeIndex(int code);

// First row after start (-1 searches from row 0) whose flags share a bit with
// required and none with excluded, and whose attaches-after mask shares a bit
// with the mask attachHigh:attachLow. -1 when none.
int FindNextPanelTypeRow(int start, uint32_t required, uint32_t attachLow, uint32_t attachHigh,
                         uint32_t excluded);

// Alpha length (4, 6 or 8) a panel of that type displays; types without a
// length of their own use the alpha size in use.
int GetPanelTypeAlphaLength(int code, const CIntercom& icom);

// The rows the type choice offers at a panel position (0 main, 1..3
// expansions). previousRow is the row chosen at the position before
// (ignored for position 0); mayBeTrunk lets trunk port types through.
std::vector<int> OfferedPanelTypeRows(int position, int previousRow, bool mayBeTrunk, const CIntercom& icom);

// The offered row that shows currentCode; when it is not offered, the row of
// code 1 ("None"), then of code 108 ("None"), then the first offered row.
// -1 when nothing is offered.
int ChoosePanelTypeRow(const std::vector<int>& offered, int currentCode);
