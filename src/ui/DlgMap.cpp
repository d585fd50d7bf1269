/*
 * Remembers window rectangles by id: Open returns a stored one or records the current one, and
 * Close updates it.
 */
#include "ui/DlgMap.h"

CDlgInfo* CDlgMap::Lookup(uint16_t id)
{
    const auto it = m_records.find(id);
    return it == m_records.end() ? nullptr : it->second.get();
}

CDlgInfo& CDlgMap::SetAt(uint16_t id, const CDlgInfo& rect)
{
    // An existing record is overwritten in place, so pointers from Lookup stay valid.
    std::unique_ptr<CDlgInfo>& record = m_records[id];
    if (!record)
        record = std::make_unique<CDlgInfo>();
    *record = rect;
    return *record;
}

std::optional<CDlgInfo> PositionMemory::Open(uint16_t id, const CDlgInfo& current, bool& hasRecord)
{
    hasRecord = false;
    if (!m_remember)
        return std::nullopt;
    hasRecord = true;
    if (const CDlgInfo* record = m_map.Lookup(id))
        return *record;
    m_map.SetAt(id, current);
    return std::nullopt;
}

void PositionMemory::Close(uint16_t id, bool hasRecord, const CDlgInfo& current)
{
    // A window opened while remembering was off stores nothing, even if it is switched on before
    // closing.
    if (!hasRecord || !m_remember)
        return;
    if (CDlgInfo* record = m_map.Lookup(id))
        *record = current;
}
