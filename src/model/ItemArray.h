#pragma once
// The document's array of one item kind's objects: item n at index n, index 0
// never used, so an array for n items has n + 1 elements. The array owns its
// objects. Reading outside it answers null instead of faulting, because item
// numbers come from replies, files and the clipboard.

#include <memory>
#include <utility>
#include <vector>

#include "icom/IcomObject.h"

class CItemArray {
public:
    CItemArray() = default;
    CItemArray(const CItemArray&) = delete;
    CItemArray& operator=(const CItemArray&) = delete;
    virtual ~CItemArray() = default;

    int GetSize() const { return int(m_items.size()); }
    // The object of item n; null for 0, a number beyond the array or an empty slot.
    CIcomObject* GetAt(int n) const
    {
        return n >= 0 && n < GetSize() ? m_items[size_t(n)].get() : nullptr;
    }
    // Grows or shrinks to n elements; shrinking deletes the objects cut off.
    void SetSize(int n) { m_items.resize(n > 0 ? size_t(n) : 0); }
    // Stores object as item n (deleting any earlier one); false when n is not
    // inside the array.
    bool SetAt(int n, std::unique_ptr<CIcomObject> object)
    {
        if (n < 0 || n >= GetSize())
            return false;
        m_items[size_t(n)] = std::move(object);
        return true;
    }
    // Exchanges the objects of two arrays; allocates nothing.
    void Swap(CItemArray& other) noexcept { m_items.swap(other.m_items); }
    // Exchanges item n of two arrays; false (nothing exchanged) when n is
    // outside either. Allocates nothing.
    bool SwapItem(int n, CItemArray& other) noexcept
    {
        if (n < 0 || n >= GetSize() || n >= other.GetSize())
            return false;
        m_items[size_t(n)].swap(other.m_items[size_t(n)]);
        return true;
    }
    // Deletes the objects from the highest index down to 1, then size 0.
    void DeleteAll()
    {
        for (size_t i = m_items.size(); i-- > 1;)
            m_items[i].reset();
        m_items.clear();
    }

private:
    std::vector<std::unique_ptr<CIcomObject>> m_items;
};

// The same array read as the kind's own class.
template <class T>
class CTypedItemArray : public CItemArray {
public:
    T* Get(int n) const { return static_cast<T*>(GetAt(n)); }
    T* operator[](int n) const { return Get(n); }
};
