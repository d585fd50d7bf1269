/*
 * Works out which commands an intercom cannot use and takes them out of the menu tree. The facts
 * become a list of command ids, the ids are deleted at every depth, and the separators are tidied
 * last, because deletions are what bring separators together. The menu is changed in place, and
 * removed entries are not kept for a later intercom.
 */
#include "shell/MenuTrim.h"

#include <algorithm>

#include "platform/BitArray.h"

namespace {

// The links status view's command: its text names the link cards in use.
constexpr int kCmdLinksStatus = 32935;
constexpr int kCmdLogToSerialPort = 32831;

// Commands offered by no intercom this program talks to.
constexpr int kNeverOffered[] = {32809, 32854, 32856, 32934, 32933};

// Commands that need a capability bit; all of a row go when it is absent.
struct BitRow {
    int bit;
    std::vector<int> commands;
};
// A row goes as a whole when its bit is absent; the rows are independent of each other and of the
// family rows.
const BitRow kBitRows[] = {
    {18, {32890}},
    {74, {33005}},
    {94, {33006}},
    {22, {32891, 32892, 32893}},
    {75, {32998, 32988}},
    {73, {32994, 32990}},
    {44, {32932}},
    {100, {32931}},
    {-1, {32912, 32913}}, // the trunking preference, not a bit
    {68, {32984}},
    {86, {33030, 33039, 33036}},
    {91, {33051}},
    {99, {33068, 33067, 33074}},
    {63, {32937, 32980}},
    {84, {33028}},
    {83, {33027}},
    {97, {33066}},
};

} // namespace

bool MenuTrimFacts::Has(int bit) const
{
    // The order of the tests matters: the null and range checks guard the read. With 64 bits held,
    // bit 63 is read and bit 64 counts as absent.
    return capabilities && bit >= 0 && bit < capabilities->GetSize() && capabilities->GetAt(bit);
}

std::vector<int> TrimmedCommands(const MenuTrimFacts& facts)
{
    std::vector<int> ids(std::begin(kNeverOffered), std::end(kNeverOffered));
    // The family rows: the first that matches.
    if (facts.Has(65)) {
        ids.insert(ids.end(), {32784, kCmdLinksStatus, kCmdLogToSerialPort});
    } else if (facts.Has(20)) {
        // Only this family loses the trunking commands here, and only without bit 47; the
        // preference row below can still remove 32912 and 32913 for others.
        const bool noTrunking = facts.virnFamily && !facts.Has(47);
        ids.push_back(32784);
        if (noTrunking)
            ids.push_back(32785);
        ids.insert(ids.end(), {32828, 32886, kCmdLinksStatus, 32982});
        if (noTrunking)
            ids.insert(ids.end(), {32912, 32913});
        ids.insert(ids.end(), {kCmdLogToSerialPort, 33045});
    } else {
        ids.push_back(32982);
        if (!facts.Has(46))
            ids.push_back(kCmdLinksStatus);
        if (facts.ioCards == 8)
            ids.push_back(kCmdLogToSerialPort);
    }
    for (const BitRow& row : kBitRows) {
        // A negative bit must be caught before the lookup, which would report it as absent
        // whatever the preference says.
        const bool absent = row.bit < 0 ? !facts.trunkingSupport : !facts.Has(row.bit);
        if (absent)
            ids.insert(ids.end(), row.commands.begin(), row.commands.end());
    }
    // Rows can overlap: 32912 may come from both the family row and the preference row. The first
    // occurrence is kept, which preserves the order.
    std::vector<int> unique;
    for (int id : ids)
        if (std::find(unique.begin(), unique.end(), id) == unique.end())
            unique.push_back(id);
    return unique;
}

void DeleteMenuCommands(MenuModel& menu, const std::vector<int>& ids)
{
    auto& entries = menu.Entries();
    // Only commands are matched, so a pop-up stays in the menu even when all its commands are
    // deleted.
    std::erase_if(entries, [&ids](const MenuModel::Entry& e) {
        return e.kind == MenuItem::Kind::Command && std::find(ids.begin(), ids.end(), e.id) != ids.end();
    });
    for (auto& e : entries)
        if (e.subMenu)
            DeleteMenuCommands(*e.subMenu, ids);
}

void TrimMenu(MenuModel& menu, const MenuTrimFacts& facts)
{
    DeleteMenuCommands(menu, TrimmedCommands(facts));
    PruneMenuSeparators(menu);
}

void PruneMenuSeparators(MenuModel& menu)
{
    auto& entries = menu.Entries();
    const auto isSeparator = [](const MenuModel::Entry& e) { return e.kind == MenuItem::Kind::Separator; };
    // The index stands still after an erase, since the next entry has moved into its place; a run
    // of three separators thus shrinks to one.
    for (size_t i = 1; i < entries.size();) {
        if (isSeparator(entries[i]) && isSeparator(entries[i - 1]))
            entries.erase(entries.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
    // A menu holding nothing but separators ends up empty.
    while (!entries.empty() && isSeparator(entries.back()))
        entries.pop_back();
    for (auto& e : entries)
        if (e.subMenu)
            PruneMenuSeparators(*e.subMenu);
}
