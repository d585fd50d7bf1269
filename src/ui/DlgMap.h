#pragma once
// Where dialogs, print dialogs and property sheets were last shown, per
// 16-bit id, for the rest of the run. Nothing of it is saved: positions are
// forgotten when the program ends.

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

// One remembered window rectangle in screen coordinates (right and bottom
// one past the last pixel, as the window reports its own rectangle).
struct CDlgInfo {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    friend bool operator==(const CDlgInfo&, const CDlgInfo&) = default;
};

// Owns its records; a window looks its record up again by id when it closes,
// so a record forgotten while the window was open is never written through.
class CDlgMap {
public:
    CDlgInfo* Lookup(uint16_t id);
    CDlgInfo& SetAt(uint16_t id, const CDlgInfo& rect);
    void RemoveAll() { m_records.clear(); }
    size_t GetCount() const { return m_records.size(); }

private:
    std::unordered_map<uint16_t, std::unique_ptr<CDlgInfo>> m_records;
};

// A map with its remember-positions switch: one per kind of window (the
// dialogs, the print dialogs, the property sheets).
class PositionMemory {
public:
    // Called when a window of id opens at rectangle current. Answers the
    // rectangle to move to; none means centre the window on its owner. With
    // remembering on and no record yet, current is recorded under id.
    // hasRecord tells whether the window now has a record to update at close.
    std::optional<CDlgInfo> Open(uint16_t id, const CDlgInfo& current, bool& hasRecord);
    // Called when a window of id closes at rectangle current.
    void Close(uint16_t id, bool hasRecord, const CDlgInfo& current);

    bool GetRememberPositions() const { return m_remember; }
    void SetRememberPositions(bool on) { m_remember = on; }
    void ForgetAllPositions() { m_map.RemoveAll(); }
    CDlgMap& Map() { return m_map; }

private:
    CDlgMap m_map;
    bool m_remember = true;
};
