/*
 * Keeps counters in a map keyed by alpha set, matrix and kind, and builds the reply to a counter
 * read from it; a key that was not set reads as 0.
 */
#include "emulator/EmuAlphaCounters.h"

#include "emulator/EmuFrame.h"
#include "platform/ByteIO.h"

void EmuAlphaCounters::Set(int alphaSet, int matrix, int kind, uint16_t counter)
{
    m_counters[{alphaSet, matrix, kind}] = counter;
}

uint16_t EmuAlphaCounters::Get(int alphaSet, int matrix, int kind) const
{
    const auto it = m_counters.find({alphaSet, matrix, kind});
    return it == m_counters.end() ? 0 : it->second;
}

std::vector<uint8_t> EmuAlphaCounters::Read(std::span<const uint8_t> request) const
{
    ByteReader in(request);
    const int alphaSet = in.u8();
    const int first = in.u16be();
    const int matrices = in.u16be();
    // One count byte plus 30 bytes per matrix: two matrices make 61 bytes. Checked before the
    // loop, so a huge count builds nothing.
    if (!in.ok() || 1 + size_t(matrices) * kKindsPerMatrix * 2 > kEmuMaxData)
        return {};
    ByteWriter out;
    out.u8(uint8_t(kKindsPerMatrix));
    for (int m = first; m < first + matrices; ++m)
        for (int kind = 0; kind < kKindsPerMatrix; ++kind)
            out.u16be(Get(alphaSet, m, kind));
    return out.take();
}
