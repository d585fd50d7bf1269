/*
 * Keeps the entries in slots and presents them through a list of slot numbers, so inserting and
 * sorting move integers while each entry keeps its slot. Pending entries wait in a map keyed by
 * value until a search by value or for a selectable entry moves one to the end of the list.
 * Listener calls bracket inserts and resets, and follow value, flag and order changes.
 * BeginDeferredFill empties the list, so it has to come before the entries are added.
 */
#include "ui/ComboEntryStore.h"

#include <algorithm>
#include <cstring>

#include "ui/ControlRules.h"

namespace {

// Text returns a reference, so the answer for a bad index must be an object that outlives the
// call.
const std::string kNoText;

// Cuts to at most n bytes without splitting a UTF-8 character.
std::string_view CutText(std::string_view text, size_t n)
{
    if (text.size() <= n)
        return text;
    // text[end] is the first byte dropped. If it continues a character, the cut moves back to that
    // character's lead byte: a two-byte character at 62 and 63 with n = 63 leaves 62 bytes.
    size_t end = n;
    while (end > 0 && (uint8_t(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// Folds A to Z only and ignores the locale; bytes of multi-byte characters pass unchanged and must
// match exactly.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

} // namespace

void CComboEntryStore::BeginDeferredFill(int capacity)
{
    if (m_listener)
        m_listener->BeforeReset();
    m_deferred = true;
    m_capacity = size_t(std::max(capacity, 0));
    // All slots exist from here on, and NewSlot fills them by index. Entries already pending stay
    // pending.
    m_slots.assign(m_capacity, Entry{});
    m_used = 0;
    m_list.clear();
    if (m_listener)
        m_listener->AfterReset();
}

void CComboEntryStore::ResetContent()
{
    if (m_listener)
        m_listener->BeforeReset();
    m_list.clear();
    m_pending.clear();
    m_used = 0;
    // The deferred slots are blanked, not removed, because NewSlot relies on m_slots being
    // m_capacity long. With m_used at 0 the full capacity is free again.
    if (m_deferred)
        std::fill(m_slots.begin(), m_slots.end(), Entry{});
    else
        m_slots.clear();
    if (m_listener)
        m_listener->AfterReset();
}

int CComboEntryStore::NewSlot(int value, std::string_view text, int flags)
{
    if (m_deferred) {
        if (m_used >= m_capacity)
            return -1;
        // Deferred texts are kept whole; only the normal mode below cuts them.
        m_slots[m_used] = Entry{0, flags, std::string(text)};
        (void)value; // the caller sets it with SetItemValue
        return int(m_used++);
    }
    m_slots.push_back(Entry{value, flags, std::string(CutText(text, kMaxTextLength))});
    return int(m_slots.size() - 1);
}

// Expects an index from 0 to Count(). The listener hears of the insert while the list is still
// unchanged, and again once the slot is in place.
int CComboEntryStore::InsertSlot(int index, int slot)
{
    if (m_listener)
        m_listener->BeforeInsert(index);
    m_list.insert(m_list.begin() + index, slot);
    if (m_listener)
        m_listener->AfterInsert();
    return index;
}

int CComboEntryStore::AddItem(int value, std::string_view text, int flags) { return InsertItem(-1, value, text, flags); }

int CComboEntryStore::InsertItem(int index, int value, std::string_view text, int flags)
{
    // Checked before a slot is taken, so a refused index uses up no deferred capacity.
    if (index < -1 || index > Count())
        return -1;
    const int slot = NewSlot(value, text, flags);
    if (slot < 0)
        return -1;
    return InsertSlot(index < 0 ? Count() : index, slot);
}

int CComboEntryStore::AddPendingItem(int value, std::string_view text, int flags)
{
    // A second pending entry of the same value replaces the first.
    m_pending[value] = Entry{value, flags, std::string(text)};
    return value;
}

int CComboEntryStore::GetItemValue(int index) const
{
    if (index < 0 || index >= Count())
        return 0;
    return m_slots[size_t(m_list[size_t(index)])].value;
}

void CComboEntryStore::SetItemValue(int index, int value)
{
    if (index < 0 || index >= Count())
        return;
    m_slots[size_t(m_list[size_t(index)])].value = value;
    if (m_listener)
        m_listener->EntriesChanged(index, index);
}

const std::string& CComboEntryStore::Text(int index) const
{
    if (index < 0 || index >= Count())
        return kNoText;
    return m_slots[size_t(m_list[size_t(index)])].text;
}

int CComboEntryStore::Flags(int index) const
{
    if (index < 0 || index >= Count())
        return 0;
    return m_slots[size_t(m_list[size_t(index)])].flags;
}

void CComboEntryStore::SetFlags(int index, int flags, bool on)
{
    if (index < 0 || index >= Count())
        return;
    int& f = m_slots[size_t(m_list[size_t(index)])].flags;
    const int before = f;
    f = on ? (f | flags) : (f & ~flags);
    // Views repaint on a change; marking a list of a thousand entries again
    // with the same marks repaints nothing.
    if (m_listener && f != before)
        m_listener->EntriesChanged(index, index);
}

bool CComboEntryStore::HoldsEntries(const std::vector<std::pair<int, std::string>>& entries) const
{
    // A deferred store never matches, whatever it holds.
    if (m_deferred || !m_pending.empty() || entries.size() != m_list.size())
        return false;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = m_slots[size_t(m_list[i])];
        // The given text is cut the way NewSlot cuts it; otherwise a text over 63 bytes would
        // never compare equal.
        if (entry.value != entries[i].first || entry.text != CutText(entries[i].second, kMaxTextLength))
            return false;
    }
    return true;
}

void CComboEntryStore::SortByText(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, Count() - 1);
    if (first >= last)
        return;
    // Only slot numbers move; equal texts keep their order.
    std::stable_sort(m_list.begin() + first, m_list.begin() + last + 1, [this](int a, int b) {
        return std::strcoll(m_slots[size_t(a)].text.c_str(), m_slots[size_t(b)].text.c_str()) < 0;
    });
    if (m_listener)
        m_listener->EntriesChanged(first, last);
}

int CComboEntryStore::TakePending(std::map<int, Entry>::iterator it)
{
    // A copy, because the value is still needed after the erase has destroyed the map's entry.
    const Entry entry = it->second;
    const int index = AddItem(entry.value, entry.text, entry.flags);
    if (index < 0)
        return -1; // no room: the entry stays pending
    m_pending.erase(it);
    // AddItem leaves the value 0 in deferred mode, so it is set here.
    m_slots[size_t(m_list[size_t(index)])].value = entry.value;
    return index;
}

// The list is searched before the pending store. A hit there lengthens the list, but existing
// indexes stay valid as the entry goes to the end.
int CComboEntryStore::FindItemByValue(int value)
{
    for (int i = 0; i < Count(); ++i)
        if (m_slots[size_t(m_list[size_t(i)])].value == value)
            return i;
    const auto it = m_pending.find(value);
    return it == m_pending.end() ? -1 : TakePending(it);
}

int CComboEntryStore::FindFirstSelectable()
{
    constexpr int kNotSelectable = EntryFlag::Restricted | EntryFlag::Unavailable;
    for (int i = 0; i < Count(); ++i)
        if (!(Flags(i) & kNotSelectable))
            return i;
    // The map runs by ascending value, so the lowest selectable value is taken, not the one added
    // first. A full deferred store gives -1.
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
        if (!(it->second.flags & kNotSelectable))
            return TakePending(it);
    return -1;
}

// Pending entries are not searched. An empty prefix matches the first entry.
int CComboEntryStore::FindByPrefix(std::string_view prefix) const
{
    for (int i = 0; i < Count(); ++i) {
        const std::string& text = Text(i);
        if (text.size() < prefix.size())
            continue;
        bool match = true;
        for (size_t k = 0; k < prefix.size() && match; ++k)
            match = FoldAscii(text[k]) == FoldAscii(prefix[k]);
        if (match)
            return i;
    }
    return -1;
}
