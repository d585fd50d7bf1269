#pragma once
// The whole permission record of a studio, class or user of a restrictions
// file: yes or no per feature name and an item set per resource right name.
// A feature without an entry and a right without a set count as denied.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "prefs/RestrictionSet.h"

class CRestrictionProfile {
public:
    CRestrictionProfile() = default;
    CRestrictionProfile(const CRestrictionProfile& other);
    CRestrictionProfile& operator=(const CRestrictionProfile& other);
    void Assign(const CRestrictionProfile& other) { *this = other; }

    void SetFeature(const std::string& name, bool allowed);
    // True when the feature has no entry or its entry is N.
    bool IsFeatureRestricted(std::string_view name) const;
    // The feature's entry: 1 Y, 0 N, nothing when the profile has none.
    std::optional<int> FeatureEntry(std::string_view name) const;

    void SetResource(const std::string& name, const CRestrictionSet& set);
    // Inserts a copy, or unites with the set already there.
    void AddResource(const std::string& name, const CRestrictionSet& set);
    // Subtracts from the set already there; nothing when there is none.
    void RemoveResource(const std::string& name, const CRestrictionSet& set);
    void SetResourceItem(const std::string& name, int item, bool restricted);
    // Items first to last of the right take their value in before (see
    // CRestrictionSet::RevertRange); the set is created when missing.
    void RevertResourceItems(const std::string& name, int first, int last, const CRestrictionSet* before);
    // True when the profile has no set for the right, else the set's answer.
    bool IsResourceItemRestricted(std::string_view name, int item) const;
    // The profile's set for the right; nullptr when it has none. Valid until
    // the profile is changed or assigned.
    const CRestrictionSet* FindResourceSet(std::string_view name) const;

    CRestrictionProfile Unite(const CRestrictionProfile& other) const;
    CRestrictionProfile Subtract(const CRestrictionProfile& other) const;

    const std::map<std::string, int, std::less<>>& Features() const { return m_features; }
    const std::map<std::string, CRestrictionSet, std::less<>>& Resources() const { return m_resources; }

private:
    void ForgetCache() const;

    std::map<std::string, int, std::less<>> m_features;
    std::map<std::string, CRestrictionSet, std::less<>> m_resources;
    // The last right looked up by IsResourceItemRestricted and a copy of its set.
    mutable std::string m_cachedName;
    mutable std::optional<CRestrictionSet> m_cachedSet;
};
