#pragma once
// The choice of the intercom profile and of the user at start-up: with no
// profile the name is "Default", with one that one, with several the
// selection dialog (which confirms itself when a given name is listed).

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The selection dialog: the list, the current name and whether it was
// given; the chosen name, or nothing on Cancel.
using SelectItemDialog =
    std::function<std::optional<std::string>(const std::vector<std::string>& names, const std::string& current, bool given)>;

// name/given: from the command line on entry, the choice on return.
// readDefault reads the stored default ("DefaultIntercom" / "DefaultUser",
// "<none>" when missing, written back). False when the user cancelled.
bool ChooseProfileName(const std::vector<std::string>& names, std::string& name, bool& given,
                       const std::function<std::string()>& readDefault, const SelectItemDialog& dialog);

// A name typed for a new intercom profile or user: refused when empty, when
// it holds any of :\/*?"<>| or a control character, or when the list holds
// it already (letter case ignored).
bool IsAcceptableNewProfileName(const std::string& name, const std::vector<std::string>& existing);
