#pragma once
// What the document knows of one trunked matrix: for each kind that can be
// assigned across a trunk, how many items that matrix has and the alphas its
// intercom reported for them. Kinds without a slot are ignored.

#include <array>
#include <memory>
#include <vector>

#include "platform/BitArray.h"
#include "icom/SystemAlpha.h"

class CMatrix {
public:
    static constexpr int kSlots = 8;
    // Item counts travel in 16 bits; a larger one is not a count.
    static constexpr int kMaxCount = 0xFFFF;

    CMatrix() = default;
    CMatrix(const CMatrix&) = delete;
    CMatrix& operator=(const CMatrix&) = delete;

    // The slot of a kind (ports, party lines, IFBs, IFB special lists,
    // special lists, GPI outputs, ISOs, UPL resources), -1 for none.
    static int SlotOfKind(int kind);

    // n items of the kind; alphas above n go. The defined marks are cleared,
    // the alphas at or below n are kept. n 0 drops every alpha of the kind;
    // n outside 0..kMaxCount changes nothing.
    void SetCount(int kind, int n);
    int GetCount(int kind) const;
    // Creates the alpha of item number (1..count) with its default texts when
    // there is none and marks it defined.
    void CreateAlpha(int number, int kind);
    void DeleteAlpha(int kind, int number);
    void ClearKind(int kind);
    // The alpha of item number, nullptr when there is none.
    CSystemAlpha* GetAlpha(int kind, int number) const;
    bool HasAlphas(int kind) const;
    bool HasAnyAlpha() const;

private:
    struct Slot {
        int count = 0;
        std::vector<std::unique_ptr<CSystemAlpha>> alphas; // index 0 unused
        CBitArray defined;                                 // item n in bit n - 1
    };
    Slot* Find(int kind);
    const Slot* Find(int kind) const;

    std::array<Slot, kSlots> m_slots;
};
