#pragma once
// What the keypanel view names as selected: the assignment of the key edit
// that has the focus, kept in the keypanel view's place so that the frame's
// follow rules and the view commands of a key's menu can open on it.

#include "icom/KeyAssn.h"

// Records assignment (none: no key selected) in the keypanel view's place.
void PublishKeypanelKeySelection(const KeyAssn* assignment);
