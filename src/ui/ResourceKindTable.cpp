/*
 * Picks the resource kinds a partial save may list for the current intercom. One constant table
 * fixes the order; SelectResourceKinds walks it, puts each row to Offered and looks up the display
 * text of those that pass. A row's capability and flags count in mode All, while the other two
 * modes go by the kind number. Results are worked out afresh on each call, so a changed count or
 * capability shows at the next one.
 */
#include "ui/ResourceKindTable.h"

#include "icom/Intercom.h"
#include "ui/UiStrings.h"

namespace {

// Capability bits the rows need in mode "all", and the two description kinds
// that need their own bit in mode "descriptions".
constexpr int kCapPanelDescriptions = 89;  // "RWS and DMTs"
constexpr int kCapIOCardDescriptions = 90; // "I/O Cards"

// Omitted trailing fields take the defaults: no capability, not hidden, count required. Rows
// ending in -1, true, such as 55, can appear only in mode Descriptions.
const ResourceKindRow kRows[] = {
    {35, 4467, "Keypanels"},
    {0, 4451, "Ports"},
    {43, 4474, "Keypanel Types", 39},
    {76, 5542, "PGM Listen Sources", 100},
    {1, 4452, "Party Lines"},
    {2, 4453, "IFBs"},
    {14, 5205, "IFB Special Lists", 75},
    {3, 4454, "Special Lists"},
    {44, 4475, "Special List Functions"},
    {4, 4455, "GPI Outputs"},
    {5, 4456, "ISOs"},
    {13, 5200, "Assignment Groups", 73},
    {33, 4458, "GPI Inputs"},
    {32, 4459, "Inter-panel Dims"},
    {34, 4460, "Forces/Inhibits"},
    {36, 4462, "Input/Output Gains"},
    {40, 5376, "Vox Settings"},
    {38, 4464, "Crosspoint Gains", 3},
    // The count of party line gains is 0 without party lines.
    {39, 4465, "Party Line Gains", 3},
    {41, 4470, "DMT-102s", 18},
    {47, 5289, "RWS-32s", 74},
    {55, 5466, "RWS and DMTs", -1, true},
    {74, 5498, "MFL-32s", 94},
    {75, 5520, "PXB-16s", 99},
    {59, 5465, "I/O Cards", -1, true},
    {42, 4471, "UPL Statements", 22},
    {9, 4472, "UPL Resources", 22},
    {kResourceKindAlphas, 4461, "Alphas", -1, false, true},
    {kResourceKindDescriptions, 4463, "Descriptions", 13, false, true},
    {45, 4917, "Keypanel Screen Saver", 50},
    {46, 4946, "Keypanel Passwords", 55},
    {72, 5383, "Dalvex Passwords", 84},
};

// The pseudo kinds lie outside these ranges, so mode Alphas does not list the Alphas row itself.
bool IsAlphaModeType(int type) { return (type >= 0 && type <= 6) || type == 9 || type == 13 || type == 14; }

bool Offered(const ResourceKindRow& row, ResourceComboMode mode, const CIntercom& icom)
{
    const bool counted = icom.GetMaxCount(row.type) != 0;
    switch (mode) {
    case ResourceComboMode::All:
        if (row.neverInAll)
            return false;
        if (row.capability >= 0 && !icom.HasCapability(row.capability))
            return false;
        // The Alphas row passes here even with a count of 0, whereas kind 35 is dropped then.
        return row.withoutCount || counted;
    case ResourceComboMode::Alphas: return IsAlphaModeType(row.type) && counted;
    case ResourceComboMode::Descriptions:
        if (!CIntercom::IsDescriptionType(row.type) || !counted)
            return false;
        // Kinds 55 and 59 carry no bit in their rows, so it is tested here.
        if (row.type == 55)
            return icom.HasCapability(kCapPanelDescriptions);
        if (row.type == 59)
            return icom.HasCapability(kCapIOCardDescriptions);
        return true;
    }
    return false;
}

} // namespace

std::span<const ResourceKindRow> ResourceKindRows() { return kRows; }

std::vector<ResourceKindChoice> SelectResourceKinds(ResourceComboMode mode, const CIntercom& icom)
{
    std::vector<ResourceKindChoice> out;
    for (const ResourceKindRow& row : kRows)
        if (Offered(row, mode, icom))
            out.push_back({row.type, StringText(row.stringId, row.text)});
    return out;
}
