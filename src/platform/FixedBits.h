#pragma once
// A bit set whose size is known when the program is built: the marks of a
// setup page's 16 keys, the 64 key states of a keypanel. The same bit layout
// and the same calls as CBitArray (bit i in byte i / 8 at 1 << (i % 8)), but
// held in the object itself with every test inline: a document holds tens of
// thousands of them, and a read builds and decodes all of them at once.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

template <int N>
class CFixedBits {
    // Whole bytes only, so that bytes written through Bytes() hold no bit
    // beyond the set.
    static_assert(N > 0 && N % 8 == 0, "a fixed bit set fills whole bytes");

public:
    static constexpr int kBits = N;
    static constexpr size_t kBytes = size_t(N) / 8;

    constexpr CFixedBits() = default;

    static constexpr int GetSize() { return N; }
    std::span<uint8_t, kBytes> Bytes() { return m_bytes; }
    std::span<const uint8_t, kBytes> Bytes() const { return m_bytes; }

    // Bits outside the set read as 0 and ignore writes.
    bool GetAt(int bit) const
    {
        return bit >= 0 && bit < N && (m_bytes[size_t(bit) / 8] >> (bit % 8)) & 1;
    }
    void SetAt(int bit, bool value)
    {
        if (bit < 0 || bit >= N)
            return;
        const uint8_t mask = uint8_t(1u << (bit % 8));
        uint8_t& byte = m_bytes[size_t(bit) / 8];
        byte = value ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
    }
    void SetAll(bool value) { m_bytes.fill(value ? 0xFF : 0x00); }
    // Bits start .. start + n - 1 that the set has.
    void SetRange(int start, int n, bool value)
    {
        const long long end = static_cast<long long>(start) + (n > 0 ? n : 0);
        for (long long bit = start < 0 ? 0 : start; bit < end && bit < N; ++bit)
            SetAt(int(bit), value);
    }
    bool Any() const
    {
        for (uint8_t byte : m_bytes)
            if (byte)
                return true;
        return false;
    }
    int GetCount() const
    {
        int n = 0;
        for (uint8_t byte : m_bytes)
            n += std::popcount(byte);
        return n;
    }
    // The lowest set bit at from or above, -1 for none.
    int FindNextSet(int from) const
    {
        for (int bit = from < 0 ? 0 : from; bit < N; ++bit) {
            const uint8_t rest = uint8_t(m_bytes[size_t(bit) / 8] >> (bit % 8));
            if (rest)
                return bit + std::countr_zero(rest);
            bit |= 7; // the rest of this byte is clear
        }
        return -1;
    }

    friend bool operator==(const CFixedBits&, const CFixedBits&) = default;

private:
    std::array<uint8_t, kBytes> m_bytes{};
};
