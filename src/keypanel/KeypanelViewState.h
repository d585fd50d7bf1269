#pragma once
// What the keypanel view keeps beyond its own life: the frame re-creates the
// view when a port asks for the other form or alpha length, and the key
// search remembers where it found the last key. Window thread only.

#include "icom/KeyAssn.h"
#include "keypanel/KeySearch.h"

struct KeypanelViewShared {
    // The view shows two rows of 32 keys (else the 16-key bands).
    bool layoutIs32Key = false;
    // The alpha length of the key edits and of the key assignment palette.
    int shownAlphaLength = 4;
    // The frame's searched assignment and the key after the last one found.
    KeyAssn searchTarget = KeyAssn::Empty();
    KeySearchPosition searchPosition;
    // Ticks of the view's timer left until the next refresh is a full one;
    // kept across re-creations so a view switch does not put it off.
    int fullRefreshCountdown = 5;
};

KeypanelViewShared& KeypanelShared();
