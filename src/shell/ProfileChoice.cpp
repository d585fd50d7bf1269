/*
 * Settles on one name before the session starts, asking through the dialog only when several are
 * listed. Success always leaves a usable name, with the default name as the fallback.
 */
#include "shell/ProfileChoice.h"

#include "prefs/ProfileListEdit.h"
#include "platform/Profile.h"

bool ChooseProfileName(const std::vector<std::string>& names, std::string& name, bool& given,
                       const std::function<std::string()>& readDefault, const SelectItemDialog& dialog)
{
    if (names.empty()) {
        name = std::string(kDefaultProfileName);
        return true;
    }
    if (!given) {
        name = readDefault ? readDefault() : std::string("<none>");
        // Set here too, so the dialog treats a stored default like a name from the command line.
        given = true;
    }
    if (names.size() == 1) {
        name = names.front();
        return true;
    }
    // A missing dialog counts as Cancel; by then the name may already hold the stored default.
    const std::optional<std::string> chosen = dialog ? dialog(names, name, given) : std::nullopt;
    if (!chosen)
        return false;
    name = chosen->empty() ? std::string(kDefaultProfileName) : *chosen;
    // A name from the dialog becomes a settings key: refuse what cannot be one.
    if (!IsValidProfileName(name))
        name = std::string(kDefaultProfileName);
    return true;
}

bool IsAcceptableNewProfileName(const std::string& name, const std::vector<std::string>& existing)
{
    return !name.empty() && IsValidProfileName(name) && !HasForbiddenNameCharacter(name) &&
           FindNameNoCase(existing, name) < 0;
}
