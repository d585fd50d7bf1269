/*
 * Decides which columns and which title an alpha view gets. AlphaDisplay::From condenses the
 * intercom's abilities and the user's preferences into a few flags, and AlphaViewColumns combines
 * those flags with the kind to build the column list. Column roles are bit masks, which the
 * AlphaRole functions take apart into size, set and variant.
 */
#include "resources/AlphaDisplay.h"

#include "icom/Intercom.h"
#include "icom/Preferences.h"

namespace {

constexpr int kCapAlphaSizeConfiguration = 53;
constexpr int kCapKeypanelMultipleAlphaSizes = 57;

} // namespace

AlphaDisplay AlphaDisplay::From(const CIntercom& icom, const AlphaPreferences& prefs)
{
    AlphaDisplay d;
    d.inputAlphas = icom.UsesInputAlphas();
    d.lookupNames = icom.UsesLookupAlphas();
    d.aliases = prefs.EnableTrunkingSupport;
    d.allAliasSizes = prefs.ShowAllSizes && icom.HasCapability(kCapAlphaSizeConfiguration);
    // Builds on allAliasSizes, so it cannot be set alone. With ShowAllSizes on, capability 53
    // present and 57 absent, aliases get a column per size while plain alphas keep a single
    // column.
    d.allSizes = d.allAliasSizes && icom.HasCapability(kCapKeypanelMultipleAlphaSizes);
    d.alphaSize = icom.GetAlphaSize();
    return d;
}

AlphaDisplay AlphaDisplay::Current() { return From(CIntercom::Current(), CurrentPreferences().alphas); }

bool IsAlphaKind(int kind) { return (kind >= 0 && kind <= 6) || kind == 9 || kind == 13 || kind == 14; }

bool IsDescriptionKind(int kind)
{
    return (kind >= 0 && kind <= 5) || kind == 9 || kind == 13 || kind == 14 || kind == 32 || kind == 33 ||
           kind == 55 || kind == 59;
}

// Narrower than IsAlphaKind: kinds 6 and 13 have alpha columns but no alias.
bool HasAliasShown(int kind) { return (kind >= 0 && kind <= 5) || kind == 9 || kind == 14; }

int AlphaRole::SizeOf(uint32_t role)
{
    // The first match wins, so a role with both Size4 and Size6 set counts as 4; none set gives 0.
    if (role & Size4)
        return 4;
    if (role & Size6)
        return 6;
    if (role & Size8)
        return 8;
    return 0;
}

// Gives 1 for an alias role without Set0; a role that is no alias gives 0 whatever Set0 says.
int AlphaRole::SetOf(uint32_t role) { return (role & Alias) && !(role & Set0) ? 1 : 0; }

int AlphaRole::VariantOf(uint32_t role)
{
    if (role & Input)
        return 1;
    if (role & Lookup)
        return 2;
    return 0;
}

std::vector<AlphaColumn> AlphaViewColumns(int kind, const AlphaDisplay& d)
{
    using namespace AlphaRole;
    // Comes first for every kind. Kind 0 with every flag set then gets 6 alpha, 1 lookup, 3 alias
    // and 1 description column, 12 in total; kind 32 gets just the description, 2 in total.
    std::vector<AlphaColumn> columns = {{0x802, 0}};
    const bool alphaColumns = IsAlphaKind(kind);
    const bool input = d.inputAlphas && kind == 0;
    const bool lookup = d.lookupNames && kind == 0;
    const bool alias = d.aliases && HasAliasShown(kind);
    if (alphaColumns) {
        if (input && d.allSizes) {
            columns.insert(columns.end(), {{0x22A, 5114}, {0x24A, 5115}, {0x28A, 5116}, {0x229, 5110},
                                           {0x249, 5111}, {0x289, 5112}});
        } else if (input) {
            columns.insert(columns.end(), {{0x20A, 4618}, {0x209, 4617}});
        } else if (d.allSizes) {
            columns.insert(columns.end(), {{0x22A, 5104}, {0x24A, 5105}, {0x28A, 5106}});
        } else {
            columns.push_back({0x20A, 4422});
        }
        if (lookup)
            columns.push_back({0x22C, 4619});
        if (alias && d.allAliasSizes)
            columns.insert(columns.end(), {{0x232, 4294}, {0x252, 4295}, {0x292, 4296}});
        else if (alias)
            columns.push_back({0x212, 5108});
    }
    if (IsDescriptionKind(kind))
        columns.push_back({Description, 4423});
    return columns;
}

// The listed cases match the kinds IsDescriptionKind accepts; others, such as kind 6, get 4034.
int AlphaViewTitleId(int kind)
{
    switch (kind) {
    case 0: return 4480;
    case 1: return 4479;
    case 2: return 4477;
    case 3: return 4485;
    case 4: return 4483;
    case 5: return 4478;
    case 9: return 4487;
    case 13: return 5198;
    case 14: return 5203;
    case 32: return 4495;
    case 33: return 4494;
    case 55: return 5463;
    case 59: return 5464;
    default: return 4034;
    }
}
