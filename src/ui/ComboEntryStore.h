#pragma once
// The entries of the program's item picker (the list combo): each entry has
// an int value (usually an item number), a text and state flags (marked,
// restricted, unavailable; ui/ControlRules.h EntryFlag). In the normal mode
// every entry is a record of its own with a text of at most 63 characters.
// The deferred mode serves long item lists: a capacity fixed once, entries
// that are sorted by moving slot numbers only, and a pending store of
// entries that join the list only when somebody asks for them.

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Told about changes of the list so that a view over it can follow.
class ComboEntryListener {
public:
    virtual ~ComboEntryListener() = default;
    virtual void BeforeInsert(int index) = 0;
    virtual void AfterInsert() = 0;
    virtual void BeforeReset() = 0;
    virtual void AfterReset() = 0;
    // Entries first..last show other values, texts or flags.
    virtual void EntriesChanged(int first, int last) = 0;
};

class CComboEntryStore {
public:
    // Longest text of a normal-mode entry; longer texts are cut.
    static constexpr size_t kMaxTextLength = 63;

    void SetListener(ComboEntryListener* listener) { m_listener = listener; }

    bool IsDeferred() const { return m_deferred; }
    // Deferred mode for the rest of the store's life: count 0 and room for
    // capacity entries, pending entries that join later included.
    void BeginDeferredFill(int capacity);
    int Capacity() const { return int(m_capacity); }
    // Empties the list and the pending store; the mode stays.
    void ResetContent();

    int Count() const { return int(m_list.size()); }
    // Appends; the list index, or -1 when a deferred store is full. In
    // deferred mode the value is 0 until SetItemValue.
    int AddItem(int value, std::string_view text, int flags);
    // Inserts before index (-1 appends); -1 when full or index is beyond the end.
    int InsertItem(int index, int value, std::string_view text, int flags);
    // Keeps the entry in the pending store only; answers the value.
    int AddPendingItem(int value, std::string_view text, int flags);
    size_t PendingCount() const { return m_pending.size(); }
    bool IsPending(int value) const { return m_pending.count(value) != 0; }

    // 0 for an index outside the list.
    int GetItemValue(int index) const;
    // Ignored for an index outside the list.
    void SetItemValue(int index, int value);
    // Empty for an index outside the list.
    const std::string& Text(int index) const;
    int Flags(int index) const;
    // Sets or clears flag bits of an entry; ignored outside the list.
    void SetFlags(int index, int flags, bool on);

    // True when the list holds exactly these entries (value and text, the
    // text as AddItem would keep it) in this order, with nothing pending: a
    // refill with them would change nothing but the flags.
    bool HoldsEntries(const std::vector<std::pair<int, std::string>>& entries) const;

    // Orders the entries first..last (both included) by text in the
    // locale's string order; entries of equal text keep their order.
    void SortByText(int first, int last);
    // List index of the first entry with that value; a pending entry of that
    // value joins the list at its end first. -1 when there is none.
    int FindItemByValue(int value);
    // List index of the first entry that may be chosen (neither restricted
    // nor unavailable), taking one from the pending store when the list has
    // none; -1 when there is none.
    int FindFirstSelectable();
    // List index of the first entry whose text begins with prefix, letters
    // compared without regard to case; -1 when none.
    int FindByPrefix(std::string_view prefix) const;

private:
    struct Entry {
        int value = 0;
        int flags = 0;
        std::string text;
    };
    int NewSlot(int value, std::string_view text, int flags);
    int InsertSlot(int index, int slot);
    int TakePending(std::map<int, Entry>::iterator it);

    ComboEntryListener* m_listener = nullptr;
    bool m_deferred = false;
    size_t m_capacity = 0;
    std::vector<Entry> m_slots; // deferred: exactly capacity long; normal: one per record
    size_t m_used = 0;          // deferred: slots handed out
    std::vector<int> m_list;    // list position -> slot
    std::map<int, Entry> m_pending;
};
