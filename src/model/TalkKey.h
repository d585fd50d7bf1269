#pragma once
// The keys of a setup page: a talk key holds one assignment per talk level,
// a listen key one per listen level. Both are written in the four-byte wire
// form of key assignments.

#include <array>
#include <cstdint>
#include <span>

#include "icom/KeyAssn.h"

class ByteWriter;
class CIntercom;

class CKey {
public:
    virtual ~CKey() = default;

    // Writes the key's assignments into a setup page record.
    virtual void Write(ByteWriter& out, int bytes, const CIntercom& icom) const = 0;

    // The empty assignment matches any slot that holds something else;
    // anything else matches a slot that equals it.
    bool Contains(const KeyAssn& assignment) const;
    // Puts replacement into the slot of level when the slot matches find in
    // the sense of Contains; true when it did. A level the key does not have
    // is never replaced.
    bool ReplaceAt(int level, const KeyAssn& find, const KeyAssn& replacement);

    KeyAssn GetAt(int level) const;

protected:
    CKey() = default;
    CKey(const CKey&) = default;
    CKey& operator=(const CKey&) = default;

    virtual std::span<KeyAssn> Slots() = 0;
    virtual std::span<const KeyAssn> Slots() const = 0;

    // Empties the first levels slots (capped at the slot count), then fills
    // them from level 0 upwards with the assigned ones among count wire
    // records; empty records leave no gap and surplus records are dropped.
    void ReadSlots(int levels, int count, std::span<const uint8_t> data, bool validate, const CIntercom& icom);
    // Writes count assignments; levels the key has no slot for go out empty.
    void WriteSlots(ByteWriter& out, int count) const;
};

class CTalkKey : public CKey {
public:
    static constexpr int kLevels = 4;

    // Two assignments for the fixed 8-byte form, else one per talk level in use.
    void Write(ByteWriter& out, int bytes, const CIntercom& icom) const override;
    void Read(int count, std::span<const uint8_t> data, bool validate, const CIntercom& icom);

    std::array<KeyAssn, kLevels> assignments{};

protected:
    std::span<KeyAssn> Slots() override { return assignments; }
    std::span<const KeyAssn> Slots() const override { return assignments; }
};
