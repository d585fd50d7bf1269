#pragma once
// The resource kinds a partial save can choose from, in list order, and which
// of them the current intercom offers in each of the three modes of the
// resource combo: all kinds, kinds that carry alphas, kinds that carry
// descriptions.

#include <span>
#include <string>
#include <vector>

class CIntercom;

// Pseudo kinds of the list that stand for all alphas and all descriptions.
constexpr int kResourceKindAlphas = 16381;
constexpr int kResourceKindDescriptions = 16380;

enum class ResourceComboMode : int { All = 0, Alphas = 1, Descriptions = 2 };

struct ResourceKindRow {
    int type;
    int stringId;
    const char* text;
    // Mode "all": a capability bit the kind needs (-1 none), whether it is
    // never listed there, and whether it is listed without a count.
    int capability = -1;
    bool neverInAll = false;
    bool withoutCount = false;
};

// The table in list order.
std::span<const ResourceKindRow> ResourceKindRows();

struct ResourceKindChoice {
    int type;
    std::string text; // localized
    friend bool operator==(const ResourceKindChoice&, const ResourceKindChoice&) = default;
};

// The kinds of the mode offered by the intercom, in list order.
std::vector<ResourceKindChoice> SelectResourceKinds(ResourceComboMode mode, const CIntercom& icom);
