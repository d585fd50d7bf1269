/*
 * Keeps item counts and reported alphas in a fixed array with one slot per kind. Look-ups by kind
 * go through Find, which turns a kind into a slot or nullptr, so a kind without a slot is ignored
 * or answered with 0, false or nullptr. SetCount has to come first for a kind, because item
 * numbers are tested against the count it sets. The pointers own the alphas, while separate
 * defined marks answer whether a kind has any.
 */
#include "model/Matrix.h"

#include "icom/ItemKind.h"

int CMatrix::SlotOfKind(int kind)
{
    switch (kind) {
    case ItemKind::Port: return 0;
    case ItemKind::PartyLine: return 1;
    case ItemKind::IFB: return 2;
    case ItemKind::IFBSpecialList: return 3;
    case ItemKind::SpecialList: return 4;
    case ItemKind::GPIOutput: return 5;
    case ItemKind::ISO: return 6;
    case ItemKind::UPLResource: return 7;
    default: return -1;
    }
}

CMatrix::Slot* CMatrix::Find(int kind)
{
    const int slot = SlotOfKind(kind);
    return slot < 0 ? nullptr : &m_slots[size_t(slot)];
}

const CMatrix::Slot* CMatrix::Find(int kind) const
{
    const int slot = SlotOfKind(kind);
    return slot < 0 ? nullptr : &m_slots[size_t(slot)];
}

void CMatrix::SetCount(int kind, int n)
{
    Slot* slot = Find(kind);
    if (!slot || n < 0 || n > kMaxCount)
        return;
    // ClearKind walks the old count, so it has to run before count is overwritten.
    if (n == 0)
        ClearKind(kind);
    slot->count = n;
    // One element more than n, since item numbers index directly: n 4 gives elements 0..4.
    slot->alphas.resize(size_t(n) + 1);
    slot->defined.SetSize(n);
}

int CMatrix::GetCount(int kind) const
{
    const Slot* slot = Find(kind);
    return slot ? slot->count : 0;
}

void CMatrix::CreateAlpha(int number, int kind)
{
    Slot* slot = Find(kind);
    if (!slot || number < 1 || number > slot->count)
        return;
    auto& alpha = slot->alphas[size_t(number)];
    if (!alpha)
        alpha = std::make_unique<CSystemAlpha>();
    // Marked even when the alpha already existed, because SetCount keeps alphas but clears their
    // marks.
    slot->defined.SetAt(number - 1, true);
}

void CMatrix::DeleteAlpha(int kind, int number)
{
    Slot* slot = Find(kind);
    if (!slot || number < 1 || number > slot->count || !slot->alphas[size_t(number)])
        return;
    slot->alphas[size_t(number)].reset();
    slot->defined.SetAt(number - 1, false);
}

void CMatrix::ClearKind(int kind)
{
    Slot* slot = Find(kind);
    if (!slot)
        return;
    for (int number = 1; number <= slot->count; ++number)
        DeleteAlpha(kind, number);
    slot->alphas.clear();
}

CSystemAlpha* CMatrix::GetAlpha(int kind, int number) const
{
    const Slot* slot = Find(kind);
    if (!slot || number < 1 || number > slot->count)
        return nullptr;
    return slot->alphas[size_t(number)].get();
}

bool CMatrix::HasAlphas(int kind) const
{
    const Slot* slot = Find(kind);
    return slot && slot->defined.FindNextSet(0) >= 0;
}

bool CMatrix::HasAnyAlpha() const
{
    for (const Slot& slot : m_slots)
        if (slot.count != 0 && slot.defined.FindNextSet(0) >= 0)
            return true;
    return false;
}
