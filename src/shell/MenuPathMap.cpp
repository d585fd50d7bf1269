/*
 * Walks two menu trees in step and records which shown path stands for which own path, then
 * answers lookups from that map. The map has to be rebuilt when either menu's pop-ups change,
 * since it holds copied texts.
 */
#include "shell/MenuPathMap.h"

#include "ui/MenuTable.h"

namespace {
void Walk(MenuAccess& own, MenuAccess& shown, const std::string& ownPath, const std::string& shownPath,
          std::map<std::string, std::string>& map)
{
    const int count = own.GetItemCount();
    // Stops at the end of the shorter menu, so surplus items stay unmapped.
    for (int pos = 0; pos < count && pos < shown.GetItemCount(); ++pos) {
        if (own.GetItemKind(pos) != MenuItem::Kind::SubMenu || shown.GetItemKind(pos) != MenuItem::Kind::SubMenu)
            continue;
        MenuAccess* ownSub = own.GetSubMenu(pos);
        MenuAccess* shownSub = shown.GetSubMenu(pos);
        if (!ownSub || !shownSub)
            continue;
        const std::string ownNext = ownPath + "." + MenuTextToKey(own.GetItemText(pos));
        const std::string shownNext = shownPath + "." + MenuTextToKey(shown.GetItemText(pos));
        // Shown siblings with the same key share one entry, and the later one replaces the
        // earlier.
        map[shownNext] = ownNext;
        Walk(*ownSub, *shownSub, ownNext, shownNext, map);
    }
}
} // namespace

std::map<std::string, std::string> BuildMenuPathMap(MenuAccess& own, MenuAccess& shown)
{
    std::map<std::string, std::string> map;
    Walk(own, shown, "Menu", "Menu", map);
    return map;
}

std::string TranslateMenuPath(const std::map<std::string, std::string>& map, bool localized, const std::string& path)
{
    if (!localized)
        return path;
    const auto it = map.find(path);
    return it == map.end() ? path : it->second;
}
