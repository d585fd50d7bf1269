#pragma once
// The listen side of a setup page key: one assignment per listen level.

#include "model/TalkKey.h"

class CListenKey : public CKey {
public:
    static constexpr int kLevels = 2;

    // One assignment for the fixed 4-byte form, else one per listen level in use.
    void Write(ByteWriter& out, int bytes, const CIntercom& icom) const override;
    void Read(int count, std::span<const uint8_t> data, bool validate, const CIntercom& icom);

    std::array<KeyAssn, kLevels> assignments{};

protected:
    std::span<KeyAssn> Slots() override { return assignments; }
    std::span<const KeyAssn> Slots() const override { return assignments; }
};
