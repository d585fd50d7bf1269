/*
 * Keeps the paste dialog's last choice in one shared object and derives from it the rows to
 * preselect and whether Paste is available.
 */
#include "ui/PasteScrollChoice.h"

#include <algorithm>

PasteScrollChoice& RememberedPasteScroll()
{
    static PasteScrollChoice choice; // window thread only
    return choice;
}

std::vector<int> InitialPasteSelection(const PasteScrollChoice& choice, int currentItem, int rowCount)
{
    std::vector<int> keys;
    if (choice.allDestinations) {
        for (int key = 0; key < rowCount; ++key)
            keys.push_back(key);
        return keys;
    }
    // The current item counts from 1 and keys from 0: item 5 gives key 4, and item 0 selects
    // nothing.
    if (choice.destinationKeys.empty()) {
        if (currentItem >= 1 && currentItem <= rowCount)
            keys.push_back(currentItem - 1);
        return keys;
    }
    // Stale keys are skipped, so the result can be empty even though destinations were remembered.
    for (int key : choice.destinationKeys) {
        if (key >= 0 && key < rowCount)
            keys.push_back(key);
    }
    return keys;
}

void StorePasteDestinations(PasteScrollChoice& choice, const std::vector<int>& keys)
{
    const size_t count = std::min(keys.size(), size_t(kMaxPasteDestinations));
    choice.destinationKeys.assign(keys.begin(), keys.begin() + long(count));
}

bool IsPasteScrollEnabled(int selectedRows, const PasteScrollChoice& choice)
{
    return selectedRows > 0 && (choice.pasteLocal || choice.pasteTrunk || choice.pasteProgram);
}
