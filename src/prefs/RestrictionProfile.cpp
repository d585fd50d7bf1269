/*
 * Keeps feature entries and item sets in two maps and combines whole profiles by overlaying
 * features and uniting or subtracting sets. Missing entries read as denied. Item lookups go
 * through a one-entry cache holding a copy of the last set used, so each method that changes a map
 * of an existing profile must call ForgetCache, or later lookups would answer from the old copy.
 */
#include "prefs/RestrictionProfile.h"

// The cache is not copied; the new profile starts with an empty one.
CRestrictionProfile::CRestrictionProfile(const CRestrictionProfile& other)
    : m_features(other.m_features), m_resources(other.m_resources)
{
}

CRestrictionProfile& CRestrictionProfile::operator=(const CRestrictionProfile& other)
{
    if (this != &other) {
        m_features = other.m_features;
        m_resources = other.m_resources;
    }
    ForgetCache();
    return *this;
}

// Const because the cache members are mutable; an empty m_cachedSet is what marks the cache as
// unused.
void CRestrictionProfile::ForgetCache() const
{
    m_cachedName.clear();
    m_cachedSet.reset();
}

void CRestrictionProfile::SetFeature(const std::string& name, bool allowed)
{
    m_features[name] = allowed ? 1 : 0;
    ForgetCache();
}

bool CRestrictionProfile::IsFeatureRestricted(std::string_view name) const
{
    auto it = m_features.find(name);
    return it == m_features.end() || it->second == 0;
}

std::optional<int> CRestrictionProfile::FeatureEntry(std::string_view name) const
{
    auto it = m_features.find(name);
    if (it == m_features.end())
        return std::nullopt;
    return it->second;
}

void CRestrictionProfile::SetResource(const std::string& name, const CRestrictionSet& set)
{
    m_resources[name] = set;
    ForgetCache();
}

// Example: a right holding one set of items ends up with the union of both, whereas SetResource
// would replace the first set.
void CRestrictionProfile::AddResource(const std::string& name, const CRestrictionSet& set)
{
    auto it = m_resources.find(name);
    if (it == m_resources.end())
        m_resources.emplace(name, set);
    else
        it->second = it->second.Unite(set);
    ForgetCache();
}

void CRestrictionProfile::RemoveResource(const std::string& name, const CRestrictionSet& set)
{
    auto it = m_resources.find(name);
    // A right without a set is already denied, so there is nothing to subtract and no entry is
    // created.
    if (it != m_resources.end())
        it->second = it->second.Subtract(set);
    ForgetCache();
}

void CRestrictionProfile::SetResourceItem(const std::string& name, int item, bool restricted)
{
    auto it = m_resources.find(name);
    if (it == m_resources.end()) {
        CRestrictionSet set;
        // The set stores what is allowed, the parameter says what is restricted, hence the
        // negation.
        set.SetItem(item, !restricted);
        m_resources.emplace(name, set);
    } else {
        it->second.SetItem(item, !restricted);
    }
    ForgetCache();
}

void CRestrictionProfile::RevertResourceItems(const std::string& name, int first, int last,
                                              const CRestrictionSet* before)
{
    // The index operator creates an empty entry for a missing right before the range is reverted.
    m_resources[name].RevertRange(first, last, before);
    ForgetCache();
}

// Although const, this writes the cache on a miss, so calls from several threads on one profile
// need a common lock.
bool CRestrictionProfile::IsResourceItemRestricted(std::string_view name, int item) const
{
    if (m_cachedSet && m_cachedName == name)
        return m_cachedSet->IsRestricted(item);
    auto it = m_resources.find(name);
    // A missing right is not cached, so it is searched for again each time.
    if (it == m_resources.end())
        return true;
    m_cachedName = it->first;
    m_cachedSet = it->second;
    return m_cachedSet->IsRestricted(item);
}

const CRestrictionSet* CRestrictionProfile::FindResourceSet(std::string_view name) const
{
    auto it = m_resources.find(name);
    return it == m_resources.end() ? nullptr : &it->second;
}

// For features the other profile's entry wins whenever it has one: Y here and N there gives N.
// Entries found only here are kept. Only the item sets are truly united.
CRestrictionProfile CRestrictionProfile::Unite(const CRestrictionProfile& other) const
{
    CRestrictionProfile result(*this);
    for (const auto& [name, allowed] : other.m_features)
        result.m_features[name] = allowed;
    for (const auto& [name, set] : other.m_resources)
        result.AddResource(name, set);
    return result;
}

// Features are overlaid just as in Unite; only the item sets are subtracted, and rights found only
// in the other profile are not added.
CRestrictionProfile CRestrictionProfile::Subtract(const CRestrictionProfile& other) const
{
    CRestrictionProfile result(*this);
    for (const auto& [name, allowed] : other.m_features)
        result.m_features[name] = allowed;
    for (const auto& [name, set] : other.m_resources)
        result.RemoveResource(name, set);
    return result;
}
