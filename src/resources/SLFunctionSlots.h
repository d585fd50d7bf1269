#pragma once
// The relay slots of a special-list function, read through its object
// base, for code that sees the toolkit's `slots` keyword and so cannot
// include the function's own class.

#include "icom/KeyAssn.h"

class CIcomObject;

// The assignment in slot 0..3 of a special-list function; the empty
// assignment for another object or slot.
KeyAssn SLFunctionSlot(const CIcomObject* function, int slot);
