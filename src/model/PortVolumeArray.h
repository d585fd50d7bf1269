#pragma once
// One level per input port (crosspoint gains) or per party line (party line
// gains) for one port. A level is an index into the crosspoint gain table.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/BitArray.h"
#include "icom/IcomObject.h"

class CPortVolumeArray : public CIcomObject {
public:
    // The level of every entry of an array built without a size.
    static constexpr uint8_t kDefaultLevel = 6;

    CPortVolumeArray() = default;
    // n entries (1 to n), each at defaultLevel.
    CPortVolumeArray(int n, uint8_t defaultLevel);
    CPortVolumeArray(const CPortVolumeArray& other) = default;
    CPortVolumeArray& operator=(const CPortVolumeArray& source);

    int GetSize() const { return int(levels.size()) - 1; }
    // Entries are 1-based; 0 names none and reads as 0.
    uint8_t GetLevel(int index) const;
    // Ignored outside 1..n; with notify a real change is marked.
    void SetLevel(int index, uint8_t value, int notify);
    bool IsLevelChanged(int index) const { return levelChanged.GetAt(index - 1); }
    uint8_t GetDefaultLevel() const { return defaultLevel; }

    void ClearChanges() override;
    // Unlike other records, a shorter one is taken as far as it goes: a file
    // of an intercom with fewer ports sets the first entries only. Kind 38 is
    // edited under "Port.XPT.Gains", kind 39 under "Port.PL.Gains".
    int Decode(std::span<const uint8_t> record, int form, int kind, int number, int option, int asEdit,
               const CIntercom& icom) override;
    bool Encode(std::span<uint8_t> out, int form, int clearChanges, const CIntercom& icom) override;
    // One byte per entry.
    size_t RecordSize(int, const CIntercom&) const override { return levels.size() - 1; }

private:
    std::vector<uint8_t> levels = std::vector<uint8_t>(1, 0); // index 0 unused
    CBitArray levelChanged;                                    // entry i in bit i - 1
    uint8_t defaultLevel = kDefaultLevel;
};
