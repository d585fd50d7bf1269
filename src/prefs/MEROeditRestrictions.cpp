/*
 * Turns the signed-in user's profile into quick answers to rights questions and into greyed menu
 * entries. The feature names, resource names and main menu keys are first declared in the
 * restrictions file, and a device check may then drop the loaded state. ApplyRestrictions copies
 * the merged user profile into flag, set and command tables, which the query methods read
 * afterwards, so a profile change shows there only after another apply. While restrictions are
 * disabled every query grants; while they are enabled but nothing is loaded, every query denies.
 */
#include "prefs/MEROeditRestrictions.h"

#include "platform/BitArray.h"
#include "platform/TextFormat.h"
#include "icom/LoginCredentials.h"

namespace {

// Keys are built, registered and looked up from this same root, and BuildCommandTable stops its
// climb on it.
constexpr const char* kMenuRoot = "Menu";

// Sub-menus that stay open while the preferences password has unlocked them.
bool IsUnlockedMenu(std::string_view key)
{
    static constexpr std::string_view keys[] = {"Menu.View", "Menu.View.FontSize", "Menu.View.CustomizeToolbars",
                                                "Menu.Options", "Menu.Authentication"};
    for (std::string_view k : keys)
        if (k == key)
            return true;
    return false;
}

// Depth-first walk that yields commands only. A sub-menu adds its own text to the prefix, so
// SaveAs inside File under "Menu" gives "Menu.File.SaveAs". Ids 0 and -1 do not count as commands
// and are skipped.
void Collect(const MenuItem& menu, const std::string& prefix, std::vector<std::pair<std::string, int>>& out)
{
    for (const MenuItem& item : menu.items) {
        const std::string key = prefix + "." + MenuTextToKey(item.text);
        if (item.kind == MenuItem::Kind::Command && item.id != 0 && item.id != -1)
            out.emplace_back(key, item.id);
        else if (item.kind == MenuItem::Kind::SubMenu)
            Collect(item, key, out);
    }
}

} // namespace

// Every feature starts restricted, so nothing, the all-menus right included, counts as granted
// before the first apply.
CMEROeditRestrictions::CMEROeditRestrictions() { m_featureFlags.fill(1); }

std::vector<std::pair<std::string, int>> CMEROeditRestrictions::CollectMenuCommands(const MenuItem& menu,
                                                                                    const std::string& prefix)
{
    std::vector<std::pair<std::string, int>> out;
    Collect(menu, prefix, out);
    return out;
}

void CMEROeditRestrictions::RegisterNames()
{
    if (!m_file)
        return;
    // Taken as matching until CheckDevice compares the names.
    m_deviceMatches = true;
    for (int i = 0; i < kFeatureCount; ++i)
        m_file->RegisterFeature(FeatureName(i));
    for (int i = 0; i < kResourceRights; ++i)
        m_file->RegisterResource(ResourceRightName(i));
    RegisterMenuKeys(MainMenuTable(), kMenuRoot);
}

// Unlike CollectMenuCommands, this also declares the sub-menus themselves, since BuildCommandTable
// and ApplyMenuRights test their keys too. The keys must be formed exactly as in Collect, or the
// lookups would miss them.
void CMEROeditRestrictions::RegisterMenuKeys(const MenuItem& menu, const std::string& prefix)
{
    for (const MenuItem& item : menu.items) {
        if (item.kind == MenuItem::Kind::Separator)
            continue;
        const std::string key = prefix + "." + MenuTextToKey(item.text);
        if (item.kind == MenuItem::Kind::Command) {
            if (item.id != 0 && item.id != -1)
                m_file->RegisterFeature(key);
        } else {
            m_file->RegisterFeature(key);
            RegisterMenuKeys(item, key);
        }
    }
}

void CMEROeditRestrictions::CheckDevice()
{
    if (!m_file)
        return;
    // An empty device name never matches, not even an empty intercom name.
    if (EqualsNoCase(m_file->GetDeviceName(), m_intercomName) && !m_file->GetDeviceName().empty()) {
        m_deviceMatches = true;
    } else {
        // Clearing the loaded flag makes the queries deny everything while restrictions are
        // enabled.
        m_loaded = false;
        m_deviceMatches = false;
    }
}

void CMEROeditRestrictions::ApplyRestrictions()
{
    if (!m_file || !m_enabled)
        return;
    // Must come first: the tables below are copied from m_userProfile.
    ApplyProfiles();
    for (int right = 0; right < kResourceRights; ++right) {
        const CRestrictionSet* set = m_userProfile.FindResourceSet(ResourceRightName(right));
        m_rightSets[size_t(right)] = set ? std::optional<CRestrictionSet>(*set) : std::nullopt;
    }
    // Without a loaded file every flag becomes 1, whatever the profile holds.
    for (int feature = 0; feature < kFeatureCount; ++feature)
        m_featureFlags[size_t(feature)] =
            !m_loaded || m_userProfile.IsFeatureRestricted(FeatureName(feature)) ? 1 : 0;
    // The command table may stay stale here, because IsCommandRestricted tests m_loaded before
    // reading it.
    if (!m_loaded)
        return;
    BuildCommandTable();
    if (IsMenusAllGranted())
        return;
    if (m_shownMenu)
        ApplyMenuRights(*m_shownMenu, kMenuRoot);
}

void CMEROeditRestrictions::BuildCommandTable()
{
    m_commandTable.clear();
    for (const auto& [key, id] : CollectMenuCommands(MainMenuTable(), kMenuRoot)) {
        bool restricted = false;
        // A key the file does not declare stays unrestricted. The test is needed because the
        // profile reports a feature without an entry as restricted.
        if (m_file->IsFeatureDeclared(key)) {
            // The command and every menu above it (below "Menu") must be granted.
            std::string path = key;
            // For "Menu.File.SaveAs" this tests that key, then "Menu.File", and stops when the
            // path has shrunk to "Menu". One restricted level is enough to restrict the command.
            for (;;) {
                if (m_userProfile.IsFeatureRestricted(path)) {
                    restricted = true;
                    break;
                }
                const size_t dot = path.rfind('.');
                if (dot == std::string::npos)
                    break;
                path.resize(dot);
                if (path == kMenuRoot)
                    break;
            }
        }
        m_commandTable[id] = restricted;
    }
}

// Commands are judged by id through the command table, so that table must be built first.
// Sub-menus are judged by their key, formed from the shown text.
void CMEROeditRestrictions::ApplyMenuRights(MenuAccess& menu, const std::string& prefix)
{
    const bool unlocked = PreferencesUnlocked();
    const int count = menu.GetItemCount();
    for (int pos = 0; pos < count; ++pos) {
        switch (menu.GetItemKind(pos)) {
        case MenuItem::Kind::Separator:
            break;
        case MenuItem::Kind::Command:
            menu.EnableItem(pos, LookupCommand(menu.GetItemId(pos)) == 0);
            break;
        case MenuItem::Kind::SubMenu: {
            std::string key = prefix + "." + MenuTextToKey(menu.GetItemText(pos));
            // The translated key replaces the built one and also serves as the prefix for the
            // level below, so deeper keys already start with the program's own texts.
            if (m_translate)
                key = m_translate(key);
            // The password unlocks only the sub-menu entry itself; the commands inside still
            // follow the command table.
            const bool allowed = (unlocked && IsUnlockedMenu(key)) || !m_file->IsFeatureDeclared(key) ||
                                 !m_userProfile.IsFeatureRestricted(key);
            menu.EnableItem(pos, allowed);
            // A denied sub-menu cannot be opened, so its entries are left as they are.
            if (allowed)
                if (MenuAccess* sub = menu.GetSubMenu(pos))
                    ApplyMenuRights(*sub, key);
            break;
        }
        }
    }
}

void CMEROeditRestrictions::RestrictMenu(MenuAccess* menu)
{
    if (!menu || !m_file || !m_loaded || IsMenusAllGranted())
        return;
    ApplyMenuRights(*menu, kMenuRoot);
}

bool CMEROeditRestrictions::IsRightHeld(std::string_view name) const
{
    if (!m_enabled)
        return true;
    if (!m_loaded)
        return false;
    // Names from the fixed feature list use the copied flags. Other names, such as menu keys, are
    // looked up in the profile directly.
    const int feature = FindFeature(name);
    if (feature >= 0)
        return m_featureFlags[size_t(feature)] == 0;
    return !m_userProfile.IsFeatureRestricted(name);
}

bool CMEROeditRestrictions::IsFeatureAllowed(int feature) const
{
    if (!m_enabled)
        return true;
    if (!m_loaded || feature < 0 || feature >= kFeatureCount)
        return false;
    return m_featureFlags[size_t(feature)] == 0;
}

bool CMEROeditRestrictions::IsItemRestricted(int number, int resourceRight) const
{
    if (!m_enabled)
        return false;
    if (!m_loaded || resourceRight < 0 || resourceRight >= kResourceRights)
        return true;
    const std::optional<CRestrictionSet>& set = m_rightSets[size_t(resourceRight)];
    // A right for which the user has no set restricts all of its items.
    return !set || set->IsRestricted(number);
}

void CMEROeditRestrictions::GetAllowedItems(CBitArray& items, int resourceRight) const
{
    const int n = items.GetSize();
    if (!m_enabled) {
        items.SetAll(true);
        return;
    }
    if (m_loaded && resourceRight >= 0 && resourceRight < kResourceRights && m_rightSets[size_t(resourceRight)]) {
        // Item numbers in the set are one higher than indexes in items, hence the extra bit and
        // the shift. With n = 3, bits 1 to 3 of the larger array end up at 0 to 2.
        CBitArray all(n + 1);
        m_rightSets[size_t(resourceRight)]->FillAllowed(all);
        all.ShiftDown();
        for (int i = 0; i < n; ++i)
            items.SetAt(i, all.GetAt(i));
        return;
    }
    // Nothing loaded, a right out of range or a right without a set allows no item.
    items.SetAll(false);
}

bool CMEROeditRestrictions::IsCommandRestricted(int commandId) const
{
    if (!m_enabled)
        return false;
    if (!m_loaded)
        return true;
    // The all-menus right overrides the table, which is still built while that right is held.
    if (IsMenusAllGranted())
        return false;
    return LookupCommand(commandId) != 0;
}

CMEROeditRestrictions& TheRestrictions()
{
    // Built on the first call and then shared by all callers.
    static CMEROeditRestrictions restrictions;
    return restrictions;
}
