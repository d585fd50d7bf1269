#pragma once
// The rules of the keypanel configuration's Setup page that need no window:
// which setup page each panel of a port's chain shows, and which panel types
// each position of the chain offers.

#include <array>
#include <cstdint>
#include <vector>

class CIntercom;

namespace KeypanelSetupRules {

constexpr int kPositions = 4;
constexpr int kNoPage = 15;
// Panel type codes that stand for no panel, and the trunk port.
constexpr int kTypeUnknown = 0, kTypeNone = 1, kTypeNoneAlt = 108, kTypeTrunkPort = 3;

using PageMap = std::array<int, kPositions>;
using TypeChain = std::array<uint8_t, kPositions>;

bool IsNoPanelType(int code);
// The lowest setup page below pagesPerPort no panel shows; kNoPage when all are used.
int FirstFreeSetupPage(const PageMap& pages, int pagesPerPort);
// The main panel shows a page and no page is shown by two panels (kNoPage
// may repeat among the expansions).
bool IsPageMapValid(const PageMap& pages);

// One position of a refilled chain: the rows offered and the type chosen.
struct ChainPosition {
    std::vector<int> rows;
    int chosenType = 0;
};
// Refills the chain from the main panel on (the rows each position offers
// are OfferedPanelTypeRows after the row chosen before it; reportedShown
// lets the reported-only types through), each position preferring its shown
// type, then type 1, then 108, then its first offered row.
std::array<ChainPosition, kPositions> FillTypeChain(const TypeChain& shown, bool reportedShown,
                                                    const CIntercom& icom);

uint32_t PackTypes(const TypeChain& types);

} // namespace KeypanelSetupRules
