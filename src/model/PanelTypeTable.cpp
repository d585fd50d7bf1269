/*
 * Works out which keypanel types may stand at each place in a chain of panels and how long their
 * alphas are. FindNextPanelTypeRow filters the constant table by flags and chain bits;
 * OfferedPanelTypeRows sets up that filter for one position and collects the hits, and
 * ChoosePanelTypeRow picks one of them, which can serve as previousRow for the next position. A
 * row is an index into the table, a code is the stored type, and FindPanelTypeIndex leads from
 * code to row.
 */
#include "model/PanelTypeTable.h"

#include <algorithm>

#include "icom/Intercom.h"

namespace {

// The 1 is widened before the shift because the table uses bits up to 63, beyond the width of an
// int.
constexpr uint64_t Bit(int n) { return uint64_t(1) << n; }
constexpr uint64_t kAnyPanel = ~uint64_t(0); // panels that are not expansions follow anything

// A chain works by shared bits: NQ-12 offers Bit(9), HNQ-20 with code 19 attaches after Bit(9) and
// offers Bit(11), and codes 18, 20 and 21 attach after Bit(11). A row that offers Bit(1) can be
// followed only by None with code 1, the one expansion that lists that bit. Row order is the order
// in which types are offered, and row 0 must stay Unknown for callers that fall back to it.
// kPanelTypeRows has to grow with the table; if it were larger, the extra rows would hold zeros
// and a null name.
const PanelTypeRow kPanelTypeTable[kPanelTypeRows] = {
    {0, "Unknown", 16, 1, Bit(0), Bit(0), 0x3, 0},
    {17, "NQ-12", 12, 1, kAnyPanel, Bit(9), 0x21, 0},
    {35, "NQ832-20", 10, 1, kAnyPanel, Bit(13), 0x81, 0},
    {43, "NQ832-20/10", 5, 6, kAnyPanel, Bit(21), 0x91, 0},
    {31, "NQ632-24", 12, 1, kAnyPanel, Bit(16), 0x41, 0},
    {41, "NQ632-24/12", 6, 7, kAnyPanel, Bit(20), 0x51, 0},
    {6, "NQ-32", 16, 1, kAnyPanel, Bit(5), 0x21, 0},
    {39, "NQ-32/16", 8, 9, kAnyPanel, Bit(19), 0x31, 0},
    {10, "NQ-95", 16, 1, kAnyPanel, Bit(2), 0x21, 0},
    {12, "NQ-96/97 (8 keys)", 8, 9, kAnyPanel, Bit(3), 0x31, 0},
    {13, "NQ-96/97", 16, 1, kAnyPanel, Bit(3), 0x21, 0},
    {15, "NQ-98", 16, 1, kAnyPanel, Bit(4), 0x21, 0},
    {4, "BHV-951", 15, 1, kAnyPanel, Bit(1), 0x1, 0},
    {30, "BHV-2000", 15, 1, kAnyPanel, Bit(1), 0x1, 0},
    {56, "BHV-4000", 15, 1, kAnyPanel, Bit(1), 0x1, 0},
    {5, "PLV-950", 4, 1, kAnyPanel, Bit(1), 0x1, 0},
    {23, "WNQ-8", 8, 1, kAnyPanel, Bit(1), 0x21, 0},
    {24, "WNQ-12", 12, 1, kAnyPanel, Bit(1), 0x21, 0},
    {25, "YNQ-4", 5, 1, kAnyPanel, Bit(1), 0x21, 0},
    {49, "YNQ-12", 13, 1, kAnyPanel, Bit(1), 0x21, 0},
    {26, "FNQ-4", 5, 1, kAnyPanel, Bit(1), 0x21, 0},
    {27, "ZNQ-4", 5, 1, kAnyPanel, Bit(1), 0x21, 0},
    {50, "XNQ-4", 5, 1, kAnyPanel, Bit(1), 0x21, 0},
    {57, "GNQ-4", 5, 1, kAnyPanel, Bit(1), 0x21, 0},
    {28, "WIN-NQ", 8, 9, kAnyPanel, Bit(1), 0x21, 0},
    {29, "CNQ-957", 16, 1, kAnyPanel, Bit(1), 0x21, 0},
    {2, "Virtual", 16, 1, Bit(8), Bit(8), 0x3, 0},
    {1, "None", 16, 1, Bit(1) | Bit(2) | Bit(3) | Bit(4) | Bit(6) | Bit(8) | Bit(9) | Bit(10) | Bit(14) | Bit(17) | Bit(24) | Bit(27) | Bit(30) | Bit(33) | Bit(36) | Bit(39) | Bit(42) | Bit(45) | Bit(48) | Bit(50) | Bit(51) | Bit(52) | Bit(53) | Bit(54) | Bit(55) | Bit(56) | Bit(57) | Bit(58) | Bit(59) | Bit(60) | Bit(61) | Bit(62) | Bit(63), Bit(1), 0x2, 0},
    {3, "Trunk Port", 16, 1, kAnyPanel, Bit(1), 0x5, 0},
    {45, "TWB-324/424", 16, 1, kAnyPanel, Bit(1), 0x1, 0},
    {46, "Camera Port", 16, 1, kAnyPanel, Bit(1), 0x1, 0},
    {47, "Non-Data Port", 16, 1, kAnyPanel, Bit(1), 0x1, 0},
    {48, "IFB Port", 16, 1, kAnyPanel, Bit(1), 0x1, 0},
    {21, "HNQ-20 (keys 17-20)", 4, 1, Bit(11), Bit(1), 0x2A, 0},
    {22, "HNQ-20 (keys 13-20)", 8, 1, Bit(12), Bit(1), 0x2A, 0},
    {19, "HNQ-20", 20, 1, Bit(9), Bit(11), 0x22, 0},
    {20, "HNQ-20", 20, 1, Bit(11), Bit(12), 0x22, 0},
    {18, "HNQ-12", 12, 1, Bit(9) | Bit(10) | Bit(11) | Bit(12), Bit(10), 0x22, 0},
    {40, "NQ-32/16 (upper row)", 8, 9, Bit(19), Bit(1), 0x2A, 0},
    {7, "NQ-32 (upper row)", 16, 1, Bit(5), Bit(6), 0x2A, 0},
    {8, "HNQ-32", 16, 1, Bit(6), Bit(7), 0x22, 0},
    {9, "HNQ-32 (upper row)", 16, 1, Bit(7), Bit(1), 0x2A, 0},
    {44, "NQ832-20/10 (upper row)", 5, 6, Bit(21), Bit(1), 0x8A, 0},
    {36, "NQ832-20 (upper row)", 10, 1, Bit(13), Bit(14), 0x8A, 0},
    {37, "HNQ832-20", 10, 1, Bit(14), Bit(15), 0x82, 0},
    {38, "HNQ832-20 (upper row)", 10, 1, Bit(15), Bit(1), 0x8A, 0},
    {42, "NQ632-24/12 (upper row)", 6, 7, Bit(20), Bit(17), 0x4A, 0},
    {32, "NQ632-24 (upper row)", 12, 1, Bit(16), Bit(17), 0x4A, 0},
    {33, "HNQ632-24", 12, 1, Bit(17), Bit(18), 0x42, 0},
    {34, "HNQ632-24 (upper row)", 12, 1, Bit(18), Bit(1), 0x4A, 0},
    {11, "HNQ-95", 16, 1, Bit(2), Bit(2), 0x22, 0},
    {14, "HNQ-96/97", 16, 1, Bit(3), Bit(3), 0x22, 0},
    {16, "HNQ-98", 16, 1, Bit(4), Bit(1), 0x22, 0},
    {52, "NQ812-K", 12, 1, kAnyPanel, Bit(22), 0x101, 0},
    {53, "HNQ816-K", 16, 1, Bit(22), Bit(22), 0x102, 0},
    {54, "HNQ812-K", 12, 1, Bit(22), Bit(22), 0x102, 0},
    {55, "NQ808-K", 8, 1, kAnyPanel, Bit(22), 0x101, 0},
    {108, "None", 16, 1, Bit(22), Bit(22), 0x102, 0},
    {100, "NQ412E", 12, 1, kAnyPanel, Bit(50), 0x21, 0},
    {101, "HNQ416E", 16, 1, Bit(50), Bit(50), 0x22, 0},
    {102, "HNQ412E", 12, 1, Bit(50), Bit(50), 0x22, 0},
    {103, "NQ408E", 8, 1, kAnyPanel, Bit(50), 0x21, 0},
    {104, "NQ612E", 12, 1, kAnyPanel, Bit(51), 0x41, 0},
    {105, "HNQ616E", 16, 1, Bit(51), Bit(51), 0x42, 0},
    {106, "HNQ612E", 12, 1, Bit(51), Bit(51), 0x42, 0},
    {107, "NQ608E", 8, 1, kAnyPanel, Bit(51), 0x41, 0},
    {64, "KOR-32", 16, 1, kAnyPanel, Bit(23), 0x21, 0},
    {65, "KOR-32 (upper row)", 16, 1, Bit(23), Bit(24), 0x2A, 0},
    {66, "HKOR-32", 16, 1, Bit(24), Bit(25), 0x22, 0},
    {67, "HKOR-32 (upper row)", 16, 1, Bit(25), Bit(1), 0x2A, 0},
    {68, "KOR632-24", 12, 1, kAnyPanel, Bit(26), 0x41, 0},
    {69, "KOR632-24 (upper row)", 12, 1, Bit(26), Bit(27), 0x4A, 0},
    {70, "HKOR632-24", 12, 1, Bit(27), Bit(28), 0x42, 0},
    {71, "HKOR632-24 (upper row)", 12, 1, Bit(28), Bit(1), 0x4A, 0},
    {72, "KOR832-20", 10, 1, kAnyPanel, Bit(29), 0x81, 0},
    {73, "KOR832-20 (upper row)", 10, 1, Bit(29), Bit(30), 0x8A, 0},
    {74, "HKOR832-20", 10, 1, Bit(30), Bit(31), 0x82, 0},
    {75, "HKOR832-20 (upper row)", 10, 1, Bit(31), Bit(1), 0x8A, 0},
    {76, "KOR-32L", 16, 1, kAnyPanel, Bit(32), 0x21, 0},
    {77, "KOR-32L (upper row)", 16, 1, Bit(32), Bit(33), 0x2A, 0},
    {78, "HKOR-32L", 16, 1, Bit(33), Bit(34), 0x22, 0},
    {79, "HKOR-32L (upper row)", 16, 1, Bit(34), Bit(1), 0x2A, 0},
    {80, "KOR632-24L", 12, 1, kAnyPanel, Bit(35), 0x41, 0},
    {81, "KOR632-24L (upper row)", 12, 1, Bit(35), Bit(36), 0x4A, 0},
    {82, "HKOR632-24L", 12, 1, Bit(36), Bit(37), 0x42, 0},
    {83, "HKOR632-24L (upper row)", 12, 1, Bit(37), Bit(1), 0x4A, 0},
    {84, "KOR832-20L", 10, 1, kAnyPanel, Bit(38), 0x81, 0},
    {85, "KOR832-20L (upper row)", 10, 1, Bit(38), Bit(39), 0x8A, 0},
    {86, "HKOR832-20L", 10, 1, Bit(39), Bit(40), 0x82, 0},
    {87, "HKOR832-20L (upper row)", 10, 1, Bit(40), Bit(1), 0x8A, 0},
    {88, "KOR-32R", 16, 1, kAnyPanel, Bit(41), 0x31, 0},
    {89, "KOR-32R (upper row)", 16, 1, Bit(41), Bit(42), 0x2A, 0},
    {90, "HKOR-32R", 16, 1, Bit(42), Bit(43), 0x32, 0},
    {91, "HKOR-32R (upper row)", 16, 1, Bit(43), Bit(1), 0x2A, 0},
    {92, "KOR632-24R", 12, 1, kAnyPanel, Bit(44), 0x51, 0},
    {93, "KOR632-24R (upper row)", 12, 1, Bit(44), Bit(45), 0x4A, 0},
    {94, "HKOR632-24R", 12, 1, Bit(45), Bit(46), 0x52, 0},
    {95, "HKOR632-24R (upper row)", 12, 1, Bit(46), Bit(1), 0x4A, 0},
    {96, "KOR832-20R", 10, 1, kAnyPanel, Bit(47), 0x91, 0},
    {97, "KOR832-20R (upper row)", 10, 1, Bit(47), Bit(48), 0x8A, 0},
    {98, "HKOR832-20R", 10, 1, Bit(48), Bit(49), 0x92, 0},
    {99, "HKOR832-20R (upper row)", 10, 1, Bit(49), Bit(1), 0x8A, 0},
};

// The step of two needs an even number of values; a single code is written as two equal bounds,
// such as 30, 30.
bool InList(int code, std::initializer_list<int> ranges)
{
    // ranges holds pairs (low, high), both included.
    for (auto it = ranges.begin(); it != ranges.end(); it += 2)
        if (code >= it[0] && code <= it[1])
            return true;
    return false;
}

} // namespace

const PanelTypeRow* GetPanelTypeRow(int row)
{
    return row >= 0 && row < kPanelTypeRows ? &kPanelTypeTable[row] : nullptr;
}

int FindPanelTypeIndex(int code)
{
    for (int row = 0; row < kPanelTypeRows; ++row)
        if (kPanelTypeTable[row].code == code)
            return row;
    return -1;
}

int FindNextPanelTypeRow(int start, uint32_t required, uint32_t attachLow, uint32_t attachHigh,
                         uint32_t excluded)
{
    // The high half is widened before the shift so that its bits survive; Bit(50) arrives as bit
    // 18 of attachHigh.
    const uint64_t attach = uint64_t(attachHigh) << 32 | attachLow;
    // Starting behind start lets a caller pass the last hit back in to continue the search.
    for (int row = std::max(start + 1, 0); row < kPanelTypeRows; ++row) {
        const PanelTypeRow& r = kPanelTypeTable[row];
        // One shared bit is enough to satisfy required or attach, and one is enough to be
        // excluded. An attach mask of 0 therefore matches nothing, not even rows with kAnyPanel.
        if ((r.flags & required) && !(r.flags & excluded) && (r.attachesAfter & attach))
            return row;
    }
    return -1;
}

int GetPanelTypeAlphaLength(int code, const CIntercom& icom)
{
    // These ranges repeat by code what kPanelAlpha6 says in the table, so a new 6-character type
    // needs both. Code 33 falls in 31..34 and gives 6, in line with its flags 0x42.
    if (InList(code, {31, 34, 41, 42, 68, 71, 80, 83, 92, 95, 104, 107}))
        return 6;
    // Codes 52 to 55 carry no alpha bit in their flags; their length of 8 is given only here.
    if (InList(code, {35, 38, 43, 44, 52, 55, 72, 75, 84, 87, 96, 99}))
        return 8;
    // Both None types end up here, code 1 being below 6 and code 108 above 107. Code 57 lies
    // between the listed ranges and gets 4.
    if (code < 6 || code > 107 || InList(code, {30, 30, 45, 48, 51, 51, 56, 56, 58, 63}))
        return icom.GetAlphaSize();
    return 4;
}

std::vector<int> OfferedPanelTypeRows(int position, int previousRow, bool mayBeTrunk, const CIntercom& icom)
{
    uint32_t required = kPanelMain;
    uint64_t mask = kAnyPanel;
    if (position > 0) {
        required = kPanelExpansion;
        const PanelTypeRow* previous = GetPanelTypeRow(previousRow);
        // A previous row outside the table gives the mask 0, so no expansion is offered after it.
        mask = previous ? previous->offersNext : 0;
    }
    uint32_t excluded = kPanelKSeries;
    if (!mayBeTrunk)
        excluded |= kPanelTrunk;
    // The alpha bits exclude rather than require, so types that carry none of them, such as
    // Virtual with flags 0x3 and None with 0x2, pass this filter at every alpha size.
    if (!icom.HasCapability(Capability::KeypanelMultipleAlphaSizes)) {
        // Without several alpha sizes only panels of the intercom's own size fit.
        // Any other length is used as 4.
        switch (icom.alphaSize) {
        case 6: excluded |= kPanelAlpha4 | kPanelAlpha8; break;
        case 8: excluded |= kPanelAlpha4 | kPanelAlpha6; break;
        default: excluded |= kPanelAlpha6 | kPanelAlpha8; break;
        }
    }
    std::vector<int> rows;
    // After NQ-12 in row 1 the mask is Bit(9), which yields rows 27, 35 and 37: None, HNQ-20 and
    // HNQ-12. On an intercom limited to 6-character alphas the last two drop out because they
    // carry kPanelAlpha4.
    for (int row = FindNextPanelTypeRow(-1, required, uint32_t(mask), uint32_t(mask >> 32), excluded); row >= 0;
         row = FindNextPanelTypeRow(row, required, uint32_t(mask), uint32_t(mask >> 32), excluded))
        rows.push_back(row);
    return rows;
}

int ChoosePanelTypeRow(const std::vector<int>& offered, int currentCode)
{
    // The codes form the outer loop so that their order decides, not the order of the rows. With
    // rows 27, 35 and 37 offered, current code 19 gives row 35, while code 33 is not among them
    // and falls back to row 27.
    for (int code : {currentCode, 1, 108})
        for (int row : offered)
            if (const PanelTypeRow* r = GetPanelTypeRow(row); r && r->code == code)
                return row;
    return offered.empty() ? -1 : offered.front();
}
