#pragma once
// Which item numbers of one resource right a user may use (the keypanels a
// user may edit, the IFBs a user may assign ...): an explicit value for the
// items the restrictions file names, a default for every other item.

#include "platform/BitArray.h"

class CRestrictionSet {
public:
    // Nothing specified, default not allowed: the set allows nothing.
    CRestrictionSet() = default;

    // Marks the item specified, allowed or not; grows the set as needed.
    void SetItem(int item, bool allowed);
    // Marks every item from first to last (either order) specified and allowed.
    void SetRange(int first, int last);
    // Marks every item from first to last (first <= last) specified, with
    // the value it has in before (restricted without a before set). Grows
    // once, so a long range costs no more than its length.
    void RevertRange(int first, int last, const CRestrictionSet* before);
    // The file's "*": nothing specified, every item allowed by default.
    void AllowAll();

    bool IsRestricted(int item) const { return !IsAllowed(item); }
    bool IsAllowed(int item) const;
    bool IsSpecified(int item) const { return m_specified.GetAt(item); }
    bool DefaultAllowed() const { return m_defaultAllowed; }
    // Number of item positions the set holds explicitly (highest named + 1).
    int GetLength() const { return m_specified.GetSize(); }

    // Writes the effective value of items 0 .. size - 1 into bits, bit n for item n.
    void FillAllowed(CBitArray& bits) const;

    // Allowed where either set allows; every item below the longer length
    // becomes specified.
    CRestrictionSet Unite(const CRestrictionSet& other) const;
    // Denies the items both sets allow; the default stays allowed only when
    // this set's default allows and the other's does not.
    CRestrictionSet Subtract(const CRestrictionSet& other) const;

private:
    void GrowTo(int count);

    CBitArray m_specified;
    CBitArray m_allowed;
    bool m_defaultAllowed = false;
};
