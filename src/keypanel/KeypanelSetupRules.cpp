/*
 * Works out which setup pages and panel types a port's four chain positions can hold. The
 * functions keep no state; the chain is filled from position 0 on, because the row chosen at one
 * position is an input to the next one's offer.
 */
#include "keypanel/KeypanelSetupRules.h"

#include <algorithm>

#include "model/PanelTypeTable.h"

namespace KeypanelSetupRules {

bool IsNoPanelType(int code) { return code == kTypeNone || code == kTypeNoneAlt; }

int FirstFreeSetupPage(const PageMap& pages, int pagesPerPort)
{
    for (int page = 0; page < pagesPerPort; ++page)
        if (std::find(pages.begin(), pages.end(), page) == pages.end())
            return page;
    return kNoPage;
}

bool IsPageMapValid(const PageMap& pages)
{
    // Position 0 is the main panel. {0, 15, 15, 2} passes, {0, 1, 1, 15} does not; whether the
    // port has such a page is not checked here.
    if (pages[0] == kNoPage)
        return false;
    for (int i = 0; i < kPositions; ++i)
        for (int j = i + 1; j < kPositions; ++j)
            if (pages[size_t(i)] != kNoPage && pages[size_t(i)] == pages[size_t(j)])
                return false;
    return true;
}

std::array<ChainPosition, kPositions> FillTypeChain(const TypeChain& shown, bool reportedShown,
                                                    const CIntercom& icom)
{
    std::array<ChainPosition, kPositions> chain;
    int previousRow = -1;
    for (int position = 0; position < kPositions; ++position) {
        ChainPosition& at = chain[size_t(position)];
        at.rows = OfferedPanelTypeRows(position, std::max(previousRow, 0), reportedShown, icom);
        const int row = ChoosePanelTypeRow(at.rows, shown[size_t(position)]);
        const PanelTypeRow* chosen = GetPanelTypeRow(row);
        at.chosenType = chosen ? chosen->code : 0;
        // A type the table does not know chains as row 0.
        previousRow = row < 0 ? 0 : row;
    }
    return chain;
}

uint32_t PackTypes(const TypeChain& types)
{
    // Running from the last position down leaves position 0 in the low byte: {1, 2, 3, 4} packs to
    // 0x04030201.
    uint32_t packed = 0;
    for (int i = kPositions - 1; i >= 0; --i)
        packed = (packed << 8) | types[size_t(i)];
    return packed;
}

} // namespace KeypanelSetupRules
