/*
 * Keeps two parallel bit arrays and a default: one bit says whether an item has an explicit value,
 * the other gives that value, and IsAllowed falls back to the default where the first is clear.
 * The writers that set single bits or ranges grow both arrays together through GrowTo first. Unite
 * and Subtract work on a copy and leave both operands unchanged.
 */
#include "prefs/RestrictionSet.h"

#include <algorithm>
#include <utility>

void CRestrictionSet::GrowTo(int count)
{
    if (count > m_specified.GetSize()) {
        m_specified.Grow(count);
        m_allowed.Grow(count);
    }
}

void CRestrictionSet::SetItem(int item, bool allowed)
{
    if (item < 0)
        return;
    GrowTo(item + 1);
    m_specified.SetAt(item, true);
    m_allowed.SetAt(item, allowed);
}

void CRestrictionSet::SetRange(int first, int last)
{
    if (last < first)
        std::swap(first, last);
    // Clamped after the swap, so (5, -3) becomes 0..5, while a range wholly below zero returns
    // before anything grows.
    if (first < 0)
        first = 0;
    if (last < 0)
        return;
    GrowTo(last + 1);
    const int n = last - first + 1;
    m_specified.SetRange(first, n, true);
    m_allowed.SetRange(first, n, true);
}

void CRestrictionSet::RevertRange(int first, int last, const CRestrictionSet* before)
{
    first = std::max(first, 0);
    if (last < first)
        return;
    GrowTo(last + 1);
    // These bits are set before the loop reads before, so before must not be this same set, or its
    // unnamed items would lose their default.
    m_specified.SetRange(first, last - first + 1, true);
    if (!before) {
        m_allowed.SetRange(first, last - first + 1, false);
        return;
    }
    for (int item = first; item <= last; ++item)
        m_allowed.SetAt(item, before->IsAllowed(item));
}

void CRestrictionSet::AllowAll()
{
    // The allowed bits may stay as they are, since IsAllowed reads them only where the specified
    // bit is set.
    m_specified.SetAll(false);
    m_defaultAllowed = true;
}

bool CRestrictionSet::IsAllowed(int item) const
{
    if (m_specified.GetAt(item))
        return m_allowed.GetAt(item);
    return m_defaultAllowed;
}

void CRestrictionSet::FillAllowed(CBitArray& bits) const
{
    const int n = bits.GetSize();
    for (int i = 0; i < n; ++i)
        bits.SetAt(i, IsAllowed(i));
}

CRestrictionSet CRestrictionSet::Unite(const CRestrictionSet& other) const
{
    CRestrictionSet result(*this);
    result.GrowTo(other.GetLength());
    const int n = result.GetLength();
    for (int i = 0; i < n; ++i) {
        // Both sides go through IsAllowed so that an unnamed item counts with its own set's
        // default.
        const bool allowed = IsAllowed(i) || other.IsAllowed(i);
        result.m_specified.SetAt(i, true);
        result.m_allowed.SetAt(i, allowed);
    }
    result.m_defaultAllowed = m_defaultAllowed || other.m_defaultAllowed;
    return result;
}

CRestrictionSet CRestrictionSet::Subtract(const CRestrictionSet& other) const
{
    CRestrictionSet result(*this);
    result.GrowTo(other.GetLength());
    const int n = result.GetLength();
    for (int i = 0; i < n; ++i) {
        if (result.IsAllowed(i) && other.IsAllowed(i)) {
            result.m_specified.SetAt(i, true);
            result.m_allowed.SetAt(i, false);
        }
    }
    result.m_defaultAllowed = m_defaultAllowed && !other.m_defaultAllowed;
    return result;
}
