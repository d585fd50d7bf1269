#pragma once
// What the scroll-enable paste dialog remembers for the rest of the run:
// which scroll flags to paste and the destination items. Shared by every
// opening of the dialog, never stored.

#include <vector>

// Destinations remembered at most.
constexpr int kMaxPasteDestinations = 1024;

struct PasteScrollChoice {
    bool pasteLocal = false;
    bool pasteTrunk = false;
    bool pasteProgram = false;
    bool allDestinations = false;
    std::vector<int> destinationKeys; // 0-based item numbers, at most kMaxPasteDestinations
};

// The one remembered choice of the run.
PasteScrollChoice& RememberedPasteScroll();

// The row keys selected when the dialog opens on rowCount rows with the
// current item (1-based): every row with all-destinations remembered, only
// the current item's row when nothing is remembered, else the remembered
// keys that are still rows.
std::vector<int> InitialPasteSelection(const PasteScrollChoice& choice, int currentItem, int rowCount);

// Keeps at most kMaxPasteDestinations keys.
void StorePasteDestinations(PasteScrollChoice& choice, const std::vector<int>& keys);

// Paste needs a destination and a flag.
bool IsPasteScrollEnabled(int selectedRows, const PasteScrollChoice& choice);
