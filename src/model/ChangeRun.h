#pragma once
// A run of items of one kind, first .. first + count - 1 (1-based), as a
// message of a transfer carries them; a partial clear of the document's
// pending changes leaves the items of such runs pending.

#include <vector>

struct ChangeRun {
    int kind = -1;
    int first = 0;
    int count = 0;

    bool Holds(int k, int item) const { return k == kind && item >= first && item < first + count; }
    // Any item of the kind.
    bool HoldsKind(int k) const { return k == kind && count > 0; }
};

using ChangeRuns = std::vector<ChangeRun>;
