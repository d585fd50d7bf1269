#pragma once
// Which alpha texts the alpha dialog, the alphas view and the duplicate
// lists show: the five display conditions of the intercom and the user's
// preferences, and the alphas view's columns as role words.

#include <cstdint>
#include <vector>

class CIntercom;
struct AlphaPreferences;

struct AlphaDisplay {
    bool inputAlphas = false;   // capability 31 and the intercom's input-alpha option
    bool lookupNames = false;   // capability 33 and the lookup option
    bool aliases = false;       // "EnableTrunkingSupport"
    bool allAliasSizes = false; // "ShowAllSizes" and capability 53
    bool allSizes = false;      // all alias sizes and capability 57
    int alphaSize = 4;          // the current alpha size

    static AlphaDisplay From(const CIntercom& icom, const AlphaPreferences& prefs);
    static AlphaDisplay Current();
};

// Kinds with alphas (0-6, 9, 13, 14) and with descriptions (0-5, 9, 13, 14,
// 32, 33, 55, 59).
bool IsAlphaKind(int kind);
bool IsDescriptionKind(int kind);
// Kinds whose alpha has an alias shown (0-5, 9, 14).
bool HasAliasShown(int kind);

// A column of the alphas view: what it shows and its title string.
namespace AlphaRole {
constexpr uint32_t Number = 0x800;
constexpr uint32_t Description = 0x400;
constexpr uint32_t Alpha = 0x200;
constexpr uint32_t Size4 = 0x20, Size6 = 0x40, Size8 = 0x80;
constexpr uint32_t Alias = 0x10;
constexpr uint32_t Set0 = 0x08;
constexpr uint32_t Output = 0x02, Input = 0x01, Lookup = 0x04;
// The alpha size of a role (0: the current size), its set and variant.
int SizeOf(uint32_t role);
int SetOf(uint32_t role);
int VariantOf(uint32_t role);
} // namespace AlphaRole

struct AlphaColumn {
    uint32_t role;
    int titleId; // 0: the first column, titled by the kind
};

// The alphas view's columns for kind, in order.
std::vector<AlphaColumn> AlphaViewColumns(int kind, const AlphaDisplay& display);
// The view's title string for kind.
int AlphaViewTitleId(int kind);
