/*
 * Reads one slot after a checked downcast; a null object fails the cast and gives the empty
 * assignment.
 */
#include "resources/SLFunctionSlots.h"

#include "resources/SLFunction.h"

KeyAssn SLFunctionSlot(const CIcomObject* function, int slot)
{
    const auto* slf = dynamic_cast<const CSLFunction*>(function);
    if (!slf || slot < 0 || slot >= CSLFunction::kSlots)
        return KeyAssn::Empty();
    return slf->slots[size_t(slot)];
}
