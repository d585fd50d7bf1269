#pragma once
// Menu paths built from a translated menu ("Menu.Datei") are taken back to
// the program's own menu texts ("Menu.File") before they become restriction
// keys: the two menus are walked side by side, matched by position only.

#include <map>
#include <string>

class MenuAccess;

// Shown path -> own path, for every pair of pop-ups at the same position
// whose own and shown items both have a sub-menu; commands and separators
// are not mapped. Both walks start at "Menu".
std::map<std::string, std::string> BuildMenuPathMap(MenuAccess& own, MenuAccess& shown);

// The own path of a shown path when translated texts are in use and the
// path is mapped; otherwise the path unchanged.
std::string TranslateMenuPath(const std::map<std::string, std::string>& map, bool localized, const std::string& path);
