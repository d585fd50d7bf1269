#pragma once
// Finding an assignment on one port's keypanel: the walk the keypanel view
// makes for the frame's key search, and where the view then shows the key.

#include "icom/KeyAssn.h"

class CMEROeditDoc;

// A place in the walk: setup page, key 0-15, level from 0 and side.
struct KeySearchPosition {
    int setupPage = 0;
    int key = 0;
    int level = 0;
    bool talk = false;
    friend bool operator==(const KeySearchPosition&, const KeySearchPosition&) = default;
};

struct KeySearchHit {
    bool found = false;
    KeySearchPosition key;  // the key found
    KeySearchPosition next; // what the frame remembers: the key after it on the same side and level
};

// Walks the port's keys from start: on each setup page the listen keys (at
// the first listen level), then the talk keys of levels 1 to 4, then the next
// page, from the last page back to page 0, until the walk is back at start.
// A key matches when it equals target, or, when target is the empty
// assignment, when it holds anything.
KeySearchHit FindKeyAssnOnPort(const CMEROeditDoc& doc, int port, const KeyAssn& target, int pagesPerPort,
                               const KeySearchPosition& start = {});

// How the view shows a found key: the first talk level of the two it shows,
// the band whose edit takes the focus, and the slot.
struct KeySearchFocus {
    enum Band { Listen, Talk, SecondTalk };
    int shownTalkLevel = 0;
    Band band = Listen;
    int slot = 0;
    friend bool operator==(const KeySearchFocus&, const KeySearchFocus&) = default;
};
KeySearchFocus FocusForFoundKey(const KeySearchPosition& found);
