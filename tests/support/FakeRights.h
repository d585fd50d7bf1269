#pragma once
// Scripted user rights for tests: restrictions in force and loaded, every
// right held and every item allowed until the test withholds them. Installs
// itself as the current rights for its lifetime.

#include <map>
#include <set>
#include <string>

#include "platform/BitArray.h"
#include "icom/Rights.h"

class FakeRights : public UserRights {
public:
    FakeRights() { m_previous = SetCurrentRights(this); }
    ~FakeRights() override { SetCurrentRights(m_previous); }
    FakeRights(const FakeRights&) = delete;
    // Takes the other's rules; which rights were installed before stays
    // this object's own (a temporary's would point back at this object).
    FakeRights& operator=(const FakeRights& other)
    {
        enabled = other.enabled;
        loaded = other.loaded;
        m_withheld = other.m_withheld;
        m_withheldFeatures = other.m_withheldFeatures;
        m_restricted = other.m_restricted;
        m_restrictedCommands = other.m_restrictedCommands;
        return *this;
    }

    void Withhold(const std::string& name) { m_withheld.insert(name); }
    void Grant(const std::string& name) { m_withheld.erase(name); }
    void WithholdFeature(int feature) { m_withheldFeatures.insert(feature); }
    // Item number (1-based) restricted under a resource right 0..27.
    void RestrictItem(int resourceRight, int number) { m_restricted[resourceRight].insert(number); }
    // A main menu command the user may not run.
    void RestrictCommand(int commandId) { m_restrictedCommands.insert(commandId); }

    bool enabled = true;
    bool loaded = true;

    bool IsEnabled() const override { return enabled; }
    bool IsLoaded() const override { return loaded; }
    bool IsRightHeld(std::string_view name) const override
    {
        if (!enabled)
            return true;
        return loaded && !m_withheld.count(std::string(name));
    }
    bool IsFeatureAllowed(int feature) const override
    {
        if (!enabled)
            return true;
        return loaded && !m_withheldFeatures.count(feature);
    }
    bool IsItemRestricted(int number, int resourceRight) const override
    {
        if (!enabled)
            return false;
        if (!loaded)
            return true;
        auto it = m_restricted.find(resourceRight);
        return it != m_restricted.end() && it->second.count(number);
    }
    void GetAllowedItems(CBitArray& items, int resourceRight) const override
    {
        for (int i = 0; i < items.GetSize(); ++i)
            items.SetAt(i, !IsItemRestricted(i + 1, resourceRight));
    }
    bool IsCommandRestricted(int commandId) const override
    {
        if (!enabled)
            return false;
        return !loaded || m_restrictedCommands.count(commandId);
    }

private:
    UserRights* m_previous = nullptr;
    std::set<std::string> m_withheld;
    std::set<int> m_withheldFeatures;
    std::map<int, std::set<int>> m_restricted;
    std::set<int> m_restrictedCommands;
};
