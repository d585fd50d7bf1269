#pragma once
// The bit set of the whole program: list members, items still to request,
// capability bits, change marks, the items a user may use. Bit i lives in byte
// i / 8 at value 1 << (i % 8), which is also how records and messages store it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

class CBitArray {
public:
    // Arrays of up to this many bits keep their bytes inside the object: the
    // sets of keys, levels and small lists come in hundreds of thousands per
    // document, and each would otherwise be a heap block of two bytes.
    static constexpr int kInlineBits = 64;

    CBitArray() = default;
    // All bits clear; an array of 0 bits holds no buffer at all.
    explicit CBitArray(int count);
    CBitArray(const CBitArray& other);
    CBitArray(CBitArray&& other) noexcept;
    CBitArray& operator=(const CBitArray& source);
    CBitArray& operator=(CBitArray&& source) noexcept;
    ~CBitArray() = default;

    // Resizes to count bits and clears every bit, even at the same size.
    void SetSize(int count);
    // Grows to newCount keeping the old bits; never shrinks.
    void Grow(int newCount);
    // Exchanges the bits and counts of two arrays; allocates nothing.
    void Swap(CBitArray& other) noexcept
    {
        m_heap.swap(other.m_heap);
        std::swap(m_inline, other.m_inline);
        std::swap(m_count, other.m_count);
        std::swap(m_cursor, other.m_cursor);
    }

    int GetSize() const { return m_count; }
    // The buffer: (count + 7) / 8 bytes, empty when the array has no bits.
    std::span<uint8_t> Bytes() { return {Data(), ByteSize()}; }
    std::span<const uint8_t> Bytes() const { return {Data(), ByteSize()}; }

    // Bits outside the array read as 0 and ignore writes. Inline: the
    // record codecs test every bit of sets of a thousand bits, per item.
    bool GetAt(int bit) const
    {
        return bit >= 0 && bit < m_count && (Data()[bit / 8] >> (bit % 8)) & 1;
    }
    void SetAt(int bit, bool value)
    {
        if (bit < 0 || bit >= m_count)
            return;
        const uint8_t mask = uint8_t(1u << (bit % 8));
        uint8_t& byte = Data()[bit / 8];
        byte = value ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
    }
    void SetRange(int start, int n, bool value);
    // Every bit below count; the unused high bits of the last byte stay clear.
    void SetAll(bool value);
    // Clears and sets the listed bits; a list longer than the array is refused
    // and leaves it as it was.
    void SetFromList(std::span<const int> bitNumbers);
    // Bit i takes source's bit i where mask has it set, else value, for every
    // bit both this array and source have.
    void AssignMasked(const CBitArray& mask, const CBitArray& source, bool value);
    // Drops bit 0: one bit shorter, every other bit moves down by one.
    void ShiftDown();

    // Bytewise over this array's bytes; an operand with fewer bytes than this
    // array is refused and nothing changes.
    CBitArray& operator&=(const CBitArray& other);
    CBitArray& operator|=(const CBitArray& other);
    friend CBitArray operator&(const CBitArray& a, const CBitArray& b);
    // Flips every byte, the unused high bits of the last byte included.
    void Invert();
    CBitArray operator~() const;
    // Whole bytes compared; false when the counts differ or either array has
    // no buffer (so two 0-bit arrays are never equal).
    bool operator==(const CBitArray& other) const;

    // Set bits below count.
    int GetCount() const;

    // Bit numbers, -1 for none.
    int FindNextSet(int from) const;
    int FindLastSet() const;
    // Iterates the set bits upwards from the last reset (construction, SetSize,
    // assignment); returns -1 once they are used up and keeps doing so.
    int GetNextSet();

    // Copies GetSize() bits from source to destination in the record layout:
    // whole bytes, then the last partial byte bit by bit, leaving the other
    // bits of the destination's last byte as they were. Refused (false,
    // nothing written) when either buffer is shorter than (count + 7) / 8.
    bool CopyBits(std::span<uint8_t> destination, std::span<const uint8_t> source) const;

private:
    static constexpr size_t kInlineBytes = kInlineBits / 8;
    static int ByteCount(int count) { return count > 0 ? (count + 7) / 8 : 0; }
    size_t ByteSize() const { return size_t(ByteCount(m_count)); }
    uint8_t* Data() { return m_heap ? m_heap.get() : m_inline.data(); }
    const uint8_t* Data() const { return m_heap ? m_heap.get() : m_inline.data(); }
    // Makes room for count bits, all clear; the heap only past kInlineBits.
    void Allocate(int count);
    void ClearUnusedHighBits();

    std::unique_ptr<uint8_t[]> m_heap; // the bytes when count > kInlineBits
    std::array<uint8_t, kInlineBytes> m_inline{};
    int m_count = 0;
    int m_cursor = -1;
};
