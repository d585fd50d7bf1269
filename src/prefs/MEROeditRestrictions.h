#pragma once
// The program's one restrictions object: the feature and resource right
// names, the menu keys of the main menu ("Menu.File.SaveAs"), the table of
// restricted commands and the greying of restricted menu entries. Every
// rights test of the views, dialogs, menus and commands ends here once it is
// installed as the current rights.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "prefs/AppRestrictions.h"
#include "ui/MenuTable.h"

class CMEROeditRestrictions : public CAppRestrictions {
public:
    CMEROeditRestrictions();

    // The intercom profile name the application was started for; the file's
    // device must match it (letter case ignored).
    void SetIntercomName(const std::string& name) { m_intercomName = name; }
    bool IsDeviceMatch() const { return m_deviceMatches; }

    // The menu the frame shows (translated or not), greyed by every apply;
    // nullptr while there is none.
    void SetShownMenu(MenuAccess* menu) { m_shownMenu = menu; }
    // Maps a key built from a translated menu back to the program's own
    // texts; without one, keys are taken as they are.
    void SetMenuPathTranslator(std::function<std::string(const std::string&)> translate)
    {
        m_translate = std::move(translate);
    }

    void ApplyRestrictions() override;
    // Greys the restricted entries of a menu (the tool bars' drop-down menus).
    void RestrictMenu(MenuAccess* menu);

    bool IsRightHeld(std::string_view name) const override;
    bool IsFeatureAllowed(int feature) const override;
    bool IsItemRestricted(int number, int resourceRight) const override;
    void GetAllowedItems(CBitArray& items, int resourceRight) const override;
    bool IsCommandRestricted(int commandId) const override;

    // Key and id of every command of a menu table, walked with prefix.
    static std::vector<std::pair<std::string, int>> CollectMenuCommands(const MenuItem& menu,
                                                                        const std::string& prefix);

protected:
    void RegisterNames() override;
    void CheckDevice() override;

private:
    void RegisterMenuKeys(const MenuItem& menu, const std::string& prefix);
    void BuildCommandTable();
    void ApplyMenuRights(MenuAccess& menu, const std::string& prefix);
    bool IsMenusAllGranted() const { return m_featureFlags[kFeatureMenusAll] == 0; }

    std::string m_intercomName;
    bool m_deviceMatches = false;
    // 1 = restricted; valid only while loaded.
    std::array<int, kFeatureCount> m_featureFlags{};
    // The user's set of each resource right (copies); valid only while loaded.
    std::array<std::optional<CRestrictionSet>, kResourceRights> m_rightSets;
    MenuAccess* m_shownMenu = nullptr;
    std::function<std::string(const std::string&)> m_translate;
};

// The program's restrictions object (install it with SetCurrentRights).
CMEROeditRestrictions& TheRestrictions();
