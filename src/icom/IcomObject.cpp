/*
 * Keeps an item's status bits and the marks for changes that are still pending. Edits to the
 * scroll flags note the changed flag in scrollChanged and then call SetModified, while plain
 * loading stores the value without a mark. The operations call one another through virtual
 * methods, so a derived class that extends SetModified or IsModified also changes how copying and
 * bulk marking behave.
 */
#include "icom/IcomObject.h"

#include "icom/Rights.h"

CIcomObject& CIcomObject::AssignState(const CIcomObject& source)
{
    if (&source == this)
        return *this;
    // Goes through the virtual methods and leaves the other status bits of the target alone.
    if (source.IsModified(1))
        SetModified();
    else
        ClearModified();
    return *this;
}

void CIcomObject::ClearModified() { status &= uint8_t(~kStatusModified); }

void CIcomObject::SetModified() { status |= kStatusModified; }

void CIcomObject::ClearChanges() { ClearModified(); }

int CIcomObject::IsModified(int) const { return status & kStatusModified; }

int CIcomObject::TestFlags(int mask) const { return status & mask; }

int CIcomObject::TestFlag1() const { return status & kStatusArchived; }

int CIcomObject::TestFlag4() const { return status & kStatusSelected; }

void CIcomObject::SetFlags(int mask, int on)
{
    if (on)
        status |= uint8_t(mask);
    else
        status &= uint8_t(~mask);
}

// op 0 sets mask on a match and op 1 on a miss; op 2 clears it on a match and op 3 on a miss.
// Another op changes nothing.
void CIcomObject::MarkByFlags(int op, int mask, int test)
{
    // The modified test also asks IsModified, so an object whose own field
    // marks are pending counts as modified even with bit 0x02 clear. The two
    // tests are therefore not each other's negation: such an object can both
    // match and miss.
    const bool testsModified = (test & kStatusModified) != 0;
    const bool matches = TestFlags(test) != 0 || (testsModified && IsModified(0));
    const bool misses = TestFlags(test) == 0 || (testsModified && !IsModified(0));
    switch (op) {
    case 0:
        if (matches)
            SetFlags(mask, 1);
        break;
    case 1:
        if (misses)
            SetFlags(mask, 1);
        break;
    case 2:
        if (matches)
            SetFlags(mask, 0);
        break;
    case 3:
        if (misses)
            SetFlags(mask, 0);
        break;
    default:
        break;
    }
}

CScrollableIcomObject& CScrollableIcomObject::Assign(const CScrollableIcomObject& source)
{
    AssignState(source);
    scrollFlags = source.scrollFlags;
    scrollChanged = source.scrollChanged;
    return *this;
}

void CScrollableIcomObject::SetScrollFlag(uint8_t bit, int on, int notify)
{
    const uint8_t before = scrollFlags;
    if (on)
        scrollFlags |= bit;
    else
        scrollFlags &= uint8_t(~bit);
    // Setting a flag that is already set leaves no mark, even with notify.
    if (scrollFlags != before && notify) {
        scrollChanged |= bit;
        SetModified();
    }
}

void CScrollableIcomObject::DecodeScrollByte(uint8_t value, int kind, int number, int asEdit)
{
    if (!asEdit) {
        scrollFlags = value;
        return;
    }
    const uint8_t mask = uint8_t(CurrentRights().GetResourceAccessMask(number, kind));
    if (mask == 0)
        return;
    // With flags 0x05, value 0x02 and mask 0x03 the result is 0x06: bit 0x04 lies outside the mask
    // and survives.
    scrollFlags = uint8_t((scrollFlags & ~mask) | (value & mask));
    scrollChanged |= mask;
    SetModified();
}
