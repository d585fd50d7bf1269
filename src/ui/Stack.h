#pragma once
// A depth-limited stack of owned entries, newest first: the frame's undo,
// redo, Go Back and Go Forward stacks. When full, pushing deletes the
// oldest entry first, so the history never grows beyond its depth.

#include <cstddef>
#include <deque>
#include <memory>

constexpr int kStackDepth = 20;

template <class T>
class CStack {
public:
    CStack() = default;
    CStack(const CStack&) = delete;
    CStack& operator=(const CStack&) = delete;

    // Adds entry as the newest, deleting the oldest while the stack is full.
    void Push(std::unique_ptr<T> entry)
    {
        if (!entry)
            return;
        while (!m_entries.empty() && m_entries.size() >= size_t(m_depth))
            m_entries.pop_back();
        m_entries.push_front(std::move(entry));
    }
    // Removes and hands over the newest entry; null when empty.
    std::unique_ptr<T> Pop()
    {
        if (m_entries.empty())
            return nullptr;
        std::unique_ptr<T> entry = std::move(m_entries.front());
        m_entries.pop_front();
        return entry;
    }
    T* GetHead() const { return m_entries.empty() ? nullptr : m_entries.front().get(); }
    // Entry at index from the newest (0); null beyond the end.
    T* GetAt(size_t index) const { return index < m_entries.size() ? m_entries[index].get() : nullptr; }
    void DeleteAll() { m_entries.clear(); }

    bool IsEmpty() const { return m_entries.empty(); }
    size_t GetCount() const { return m_entries.size(); }
    int GetDepth() const { return m_depth; }

    // The frame numbers its stacks: undo 0, redo 1, Go Back 2, Go Forward 3.
    int stackId = 0;

private:
    int m_depth = kStackDepth;
    std::deque<std::unique_ptr<T>> m_entries; // front is the newest
};
