#pragma once
// The keys of a setup page: a talk key holds one assignment per talk level,
// a listen key one per listen level. Both are written in the four-byte wire
// form of key assignments. A document holds hundreds of thousands of them,
// so they are plain values: no table of virtual functions, slots inline.

#include <array>
#include <cstdint>
#include <span>

#include "icom/Intercom.h"
#include "icom/KeyAssn.h"

template <int Levels>
class CKey {
public:
    static constexpr int kLevels = Levels;

    // The empty assignment matches any slot that holds something else;
    // anything else matches a slot that equals it.
    bool Contains(const KeyAssn& assignment) const;
    // Puts replacement into the slot of level when the slot matches find in
    // the sense of Contains; true when it did. A level the key does not have
    // is never replaced.
    bool ReplaceAt(int level, const KeyAssn& find, const KeyAssn& replacement);

    KeyAssn GetAt(int level) const
    {
        return level >= 0 && level < Levels ? assignments[size_t(level)] : KeyAssn::Empty();
    }

    // Writes the assignments into the key's field of a page record, one per
    // four bytes; levels the key has no slot for go out empty. Inline, in
    // place, for the same reason as ReadSlots.
    void Write(std::span<uint8_t> field) const
    {
        for (size_t i = 0; i < field.size() / 4; ++i) {
            const KeyAssn value = i < size_t(Levels) ? assignments[i] : KeyAssn::Empty();
            uint8_t* slot = field.data() + i * 4;
            slot[0] = uint8_t(value.assnClass);
            slot[1] = uint8_t(value.number >> 8);
            slot[2] = uint8_t(value.number);
            slot[3] = value.intercom;
        }
    }

    std::array<KeyAssn, Levels> assignments{};

protected:
    // Empties the first levels slots (capped at the slot count), then fills
    // them from level 0 upwards with the assigned ones among count wire
    // records; empty records leave no gap and surplus records are dropped.
    // Inline: a read of the largest setup runs it for a million slots.
    void ReadSlots(int levels, int count, std::span<const uint8_t> data, bool validate, const CIntercom& icom)
    {
        const size_t used = size_t(levels < 0 ? 0 : levels > Levels ? Levels : levels);
        for (size_t i = 0; i < used; ++i)
            assignments[i] = KeyAssn::Empty();
        // An empty record adds nothing, and it is the common one: it is told
        // by its word alone, and a key whose records are all empty (most
        // keys of a setup) is done without decoding any.
        const uint32_t emptyWord = KeyAssn::EmptyWireWord(icom.olderKeyClassNumbering != 0);
        const size_t records = count < 0 ? 0 : size_t(count) < data.size() / 4 ? size_t(count) : data.size() / 4;
        const auto wordAt = [&data](size_t r) {
            const uint8_t* wire = data.data() + r * 4;
            return uint32_t(wire[0]) << 24 | uint32_t(wire[1]) << 16 | uint32_t(wire[2]) << 8 | wire[3];
        };
        bool assigned = false;
        for (size_t r = 0; r < records; ++r)
            assigned |= wordAt(r) != emptyWord;
        if (!assigned)
            return;
        size_t next = 0;
        for (size_t r = 0; r < records && next < used; ++r) {
            if (wordAt(r) == emptyWord)
                continue;
            const KeyAssn value = KeyAssn::FromWire(data.subspan(r * 4, 4), validate, icom);
            if (!value.IsEmpty())
                assignments[next++] = value;
        }
    }
};

// Defined in TalkKey.cpp for the two key sides.
extern template class CKey<4>;
extern template class CKey<2>;

// A page record's talk field of a key is two assignments in the fixed
// form, else one per talk level in use.
class CTalkKey : public CKey<4> {
public:
    void Read(int count, std::span<const uint8_t> data, bool validate, const CIntercom& icom)
    {
        ReadSlots(icom.talkLevels, count, data, validate, icom);
    }
};
