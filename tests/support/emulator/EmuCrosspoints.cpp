/*
 * Decodes crosspoint writes into a map from (output, input) to state, which the queries then read.
 * Apply checks the whole length before it stores anything, so a malformed write leaves the map as
 * it was.
 */
#include "emulator/EmuCrosspoints.h"

#include <span>
#include <vector>

#include "emulator/EmuSetupStore.h"

namespace {

constexpr int kSetOutputCrosspoints = 30;
constexpr int kSetInputCrosspoints = 32;
constexpr size_t kHeader = 6; // port - 1, 0, port count: 16 bits each

bool Bit(std::span<const uint8_t> bits, size_t i)
{
    // Lowest bit first: index 10 is bit 2 of byte 1.
    return (bits[i / 8] >> (i % 8)) & 1;
}

size_t Bytes(size_t bits)
{
    return (bits + 7) / 8;
}

} // namespace

void EmuCrosspoints::Apply(const EmuWrite& write)
{
    if (write.code != kSetOutputCrosspoints && write.code != kSetInputCrosspoints)
        return;
    const std::vector<uint8_t>& d = write.data;
    if (d.size() < kHeader)
        return;
    // Ports travel counted from 0 and are kept counted from 1, so bytes 00 04 name port 5.
    const int port = (d[0] << 8 | d[1]) + 1;
    const size_t n = size_t(d[4] << 8 | d[5]);
    const std::span<const uint8_t> body(d.begin() + kHeader, d.end());
    if (body.size() < Bytes(n))
        return;
    const auto changed = body.first(Bytes(n));
    size_t marked = 0;
    for (size_t i = 0; i < n; ++i)
        marked += Bit(changed, i) ? 1 : 0;
    // 30: forced and inhibited bits for the changed inputs only, in input
    // order; 32: both sets over every output.
    const size_t setBits = write.code == kSetOutputCrosspoints ? marked : n;
    // With 10 ports and 3 marked, code 30 needs 2 + 1 + 1 bytes after the header, code 32 needs 2
    // + 2 + 2.
    if (body.size() != Bytes(n) + 2 * Bytes(setBits))
        return;
    const auto forced = body.subspan(Bytes(n), Bytes(setBits));
    const auto inhibited = body.subspan(Bytes(n) + Bytes(setBits), Bytes(setBits));
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!Bit(changed, i))
            continue;
        // For code 30 the sets are packed, so k advances only on marked inputs: if inputs 2 and 7
        // changed, their bits are 0 and 1.
        const size_t at = write.code == kSetOutputCrosspoints ? k++ : i;
        // Both set: forced, as the intercom's own force reports take it.
        const State state = Bit(forced, at) ? kForced : Bit(inhibited, at) ? kInhibited : kFree;
        const int other = int(i) + 1;
        const auto key = write.code == kSetOutputCrosspoints ? std::pair{port, other} : std::pair{other, port};
        // A freed crosspoint is stored as kFree, not erased, so Of can tell it from one no write
        // named.
        m_states[key] = state;
    }
}

std::optional<EmuCrosspoints::State> EmuCrosspoints::Of(int output, int input) const
{
    const auto it = m_states.find({output, input});
    if (it == m_states.end())
        return std::nullopt;
    return it->second;
}

std::map<std::pair<int, int>, EmuCrosspoints::State> EmuCrosspoints::ForcedOrInhibited() const
{
    std::map<std::pair<int, int>, State> set;
    for (const auto& [key, state] : m_states)
        if (state != kFree)
            set[key] = state;
    return set;
}
