/*
 * Checks that the shortcut table agrees with the key names in the main menu's texts, that a key is
 * bound only once, and that a context's caption follows from its view kind, item kind and item
 * numbers. The menu is walked recursively, and the key name is the part of a menu text after the
 * tab.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "ui/AcceleratorTable.h"
#include "ui/Context.h"
#include "ui/MenuTable.h"

namespace {

// Visits commands depth first in menu order; entries that are neither a command nor a submenu are
// passed over.
void ForEachMenuCommand(const MenuItem& menu, const std::function<void(const MenuItem&)>& visit)
{
    for (const MenuItem& item : menu.items) {
        if (item.kind == MenuItem::Kind::Command)
            visit(item);
        else if (item.kind == MenuItem::Kind::SubMenu)
            ForEachMenuCommand(item, visit);
    }
}

} // namespace

TEST(AcceleratorTable, EveryKeyOfTheMenuTextsIsBoundToItsCommand)
{
    int withKeys = 0;
    ForEachMenuCommand(MainMenuTable(), [&withKeys](const MenuItem& item) {
        const std::string text = item.text;
        const size_t tab = text.find('\t');
        if (tab == std::string::npos)
            return;
        ++withKeys;
        SCOPED_TRACE(text);
        EXPECT_EQ(AcceleratorCommand(text.substr(tab + 1).c_str()), item.id);
    });
    // Without this floor the test would pass on an empty menu or on texts that had lost their
    // tabs.
    EXPECT_GT(withKeys, 30);
}

TEST(AcceleratorTable, OneCommandPerKey)
{
    std::set<std::string> seen;
    // The second member of insert's result is false when the key is already in the set.
    for (const Accelerator& entry : AcceleratorTable())
        EXPECT_TRUE(seen.insert(entry.keys).second) << entry.keys << " is bound twice";
    struct Case {
        const char* keys;
        int command;
    };
    // Keys that no menu text shows.
    const Case cases[] = {
        {"Ctrl+Space", 32873}, {"Alt+Backspace", 57643}, {"Ctrl+Left", 32877}, {"PgDown", 1473},
        {"Ctrl+Shift+PgDown", 32938}, {"Ctrl+Shift+PgUp", 32939}, {"Ctrl+Alt+T", 32979}, {"Ctrl+Shift+T", 32979},
        {"Ctrl+R", 32947}, {"Ctrl+Alt+A", 32948}, {"Ctrl+Tab", 32914}, {"Pause", 32999}, {"Ctrl+Q", 0},
    };
    // Ctrl+Q expects 0, the answer for a key without a command.
    for (const Case& c : cases)
        EXPECT_EQ(AcceleratorCommand(c.keys), c.command) << c.keys;
}

TEST(ContextCaption, NamesThePlaceByViewKind)
{
    const auto kindName = [](int kind) { return kind == 1 ? std::string("Party Line") : "Kind" + std::to_string(kind); };
    struct Case {
        int viewKind, kind, item, item2;
        const char* caption;
    };
    // View kind 1 appends the item number, view kind 3 drops it, and 17 and 42 give an empty
    // caption.
    const Case cases[] = {
        {1, 1, 3, 1, "Party Line #3"},
        {1, 1, 0, 7, "Party Line #7"}, // item 0: the second item number
        {3, 1, 3, 1, "Party Line"},
        {13, 1, 0, 4, "Party Line #4 Alpha"},
        {17, 1, 3, 1, ""},
        {42, 1, 3, 1, ""},
        {18, 12, 0, 1, "Crosspoint Controller Status"},
        {18, 4, 0, 1, "String Resource Not Known"},
        {19, 2, 0, 1, "Keypanel Version Information"},
        {33, 0, 0, 1, "Log View"},
    };
    for (const Case& c : cases) {
        CContext place;
        place.viewKind = c.viewKind;
        place.kind = c.kind;
        place.item = c.item;
        place.item2 = c.item2;
        EXPECT_EQ(place.GetCaption(kindName), c.caption) << c.viewKind;
    }
}
