/*
 * Keeps one shared list pairing each armed watch with its source location, until it is forgotten
 * or ended.
 */
#include "ArmedWatches.h"

#include <algorithm>
#include <utility>

namespace {

// Only the window thread arms, acts and checks.
std::vector<std::pair<QObject*, std::source_location>>& Armed()
{
    static std::vector<std::pair<QObject*, std::source_location>> armed;
    return armed;
}

} // namespace

// Note a watch only once while armed: EndArmedWatches would delete a duplicate twice.
void NoteArmedWatch(QObject* watch, const std::source_location& where)
{
    Armed().emplace_back(watch, where);
}

void ForgetArmedWatch(QObject* watch)
{
    std::erase_if(Armed(), [watch](const auto& entry) { return entry.first == watch; });
}

std::vector<std::source_location> EndArmedWatches()
{
    std::vector<std::source_location> where;
    // Emptying the list first keeps a ForgetArmedWatch call during a delete from erasing entries
    // under this loop.
    auto armed = std::exchange(Armed(), {});
    for (auto& [watch, line] : armed) {
        where.push_back(line);
        delete watch;
    }
    return where;
}
