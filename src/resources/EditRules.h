#pragma once
// The rule every resource record follows for one field: a setup's own data
// is stored as it stands; a user edit (paste, merged file) is stored only
// under the field's right, and then the field and its object are marked even
// when the value does not change.

#include <cstdint>

#include "icom/IcomObject.h"
#include "icom/Rights.h"

// Answers whether the value was stored.
template <class Field, class Value>
bool StoreRecordField(CIcomObject& object, Field& field, Value value, int32_t& changed, const char* right,
                      int asEdit)
{
    if (!asEdit) {
        field = Field(value);
        return true;
    }
    if (!CurrentRights().IsRightHeld(right))
        return false;
    field = Field(value);
    changed = 1;
    object.SetModified();
    return true;
}

// A port number from a record: one beyond the intercom's ports names none.
inline uint16_t PortOrNone(uint16_t port, uint16_t portCount) { return port > portCount ? 0 : port; }

// Whether the user may not use the port (the port restriction table).
inline bool IsPortRestrictedForUser(uint16_t port)
{
    constexpr int kPortTable = 0;
    return port != 0 && CurrentRights().IsItemRestrictedInTable(port, kPortTable);
}
