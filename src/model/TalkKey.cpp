/*
 * Searches and replaces assignments within one key, for keys of either level count. The bodies
 * live here rather than in the header, so a further level count needs its own instantiation at the
 * end.
 */
#include "model/TalkKey.h"

template <int Levels>
bool CKey<Levels>::Contains(const KeyAssn& assignment) const
{
    for (const KeyAssn& slot : assignments) {
        if (assignment.IsEmpty() ? !slot.IsEmpty() : slot == assignment)
            return true;
    }
    return false;
}

template <int Levels>
bool CKey<Levels>::ReplaceAt(int level, const KeyAssn& find, const KeyAssn& replacement)
{
    if (level < 0 || level >= Levels)
        return false;
    KeyAssn& slot = assignments[size_t(level)];
    const bool matches = find.IsEmpty() ? !slot.IsEmpty() : slot == find;
    if (!matches)
        return false;
    // A match counts as replaced even if the replacement equals the old value.
    slot = replacement;
    return true;
}

// The two key sides: talk keys of four levels, listen keys of two.
template class CKey<4>;
template class CKey<2>;
