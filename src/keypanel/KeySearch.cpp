/*
 * Searches one port's keys by numbering every key place in walking order and stepping through the
 * numbers with wrap-around. IndexOf and PositionOf convert between a place and its number and must
 * stay exact inverses. FocusForFoundKey then turns a found place into the slot, band and talk
 * level to show.
 */
#include "keypanel/KeySearch.h"

#include <algorithm>

#include "model/MEROeditDoc.h"

namespace {

constexpr int kKeys = 16;
// The listen keys, then four talk levels, on every page.
constexpr int kBandsPerPage = 5;

int IndexOf(const KeySearchPosition& p)
{
    // Band 0 is listen and bands 1 to 4 are the talk levels. Page 1, talk level 2, key 3 gives
    // band 3 and index (5 + 3) * 16 + 3 = 131, which PositionOf turns back into the same place.
    const int band = p.talk ? 1 + std::clamp(p.level, 0, kBandsPerPage - 2) : 0;
    return (p.setupPage * kBandsPerPage + band) * kKeys + std::clamp(p.key, 0, kKeys - 1);
}

KeySearchPosition PositionOf(int index)
{
    KeySearchPosition p;
    p.key = index % kKeys;
    const int band = (index / kKeys) % kBandsPerPage;
    p.setupPage = index / (kKeys * kBandsPerPage);
    p.talk = band != 0;
    p.level = p.talk ? band - 1 : 0;
    return p;
}

} // namespace

KeySearchHit FindKeyAssnOnPort(const CMEROeditDoc& doc, int port, const KeyAssn& target, int pagesPerPort,
                               const KeySearchPosition& start)
{
    KeySearchHit hit;
    const int total = std::max(pagesPerPort, 1) * kBandsPerPage * kKeys;
    // A remembered start beyond this port's last page is pulled back to the port's last key.
    const int first = std::clamp(IndexOf(start), 0, total - 1);
    // The start key itself is tested first, and each key is read at most once.
    for (int n = 0; n < total; ++n) {
        const KeySearchPosition p = PositionOf((first + n) % total);
        const KeyAssn key = doc.GetPortKeyAssn(port, p.talk ? 1 : 0, p.setupPage, p.key, p.level);
        const bool match = target.IsEmpty() ? !key.IsEmpty() : key == target;
        if (match) {
            hit.found = true;
            hit.key = p;
            hit.next = p;
            hit.next.key = (p.key + 1) % kKeys;
            return hit;
        }
    }
    return hit;
}

KeySearchFocus FocusForFoundKey(const KeySearchPosition& found)
{
    KeySearchFocus focus;
    focus.slot = found.key;
    if (!found.talk)
        return focus;
    // Talk levels are shown two at a time: 1 and 2, or 3 and 4.
    focus.shownTalkLevel = found.level >= 2 ? 2 : 0;
    // Level 3 shows the pair starting at 2 and focuses the second talk band.
    focus.band = found.level % 2 == 0 ? KeySearchFocus::Talk : KeySearchFocus::SecondTalk;
    return focus;
}
