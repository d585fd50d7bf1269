/*
 * Packs bits eight to a byte and sets, combines, searches, counts and copies them. The byte size
 * follows from m_count, and with it whether the bytes lie in the object or on the heap; Allocate
 * brings storage and count into step. Bits of the last byte beyond the count can be set after
 * Invert or a bytewise OR, so counting and searching leave them out. The cursor behind GetNextSet
 * restarts on sizing and assignment, but not when single bits change.
 */
#include "platform/BitArray.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Set bits of every byte value; lists of 1024 members are counted often.
constexpr std::array<uint8_t, 256> MakeBitCountTable()
{
    std::array<uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v) {
        int n = 0;
        for (int b = v; b; b >>= 1)
            n += b & 1;
        table[size_t(v)] = uint8_t(n);
    }
    return table;
}
constexpr std::array<uint8_t, 256> kBitCount = MakeBitCountTable();

} // namespace

CBitArray::CBitArray(int count)
{
    SetSize(count);
}

CBitArray::CBitArray(const CBitArray& other)
{
    // The cursor is not copied, so iterating the copy starts at its first set bit.
    Allocate(other.m_count);
    std::copy_n(other.Data(), ByteSize(), Data());
}

CBitArray::CBitArray(CBitArray&& other) noexcept
    : m_heap(std::move(other.m_heap)), m_inline(other.m_inline), m_count(other.m_count)
{
    other.m_count = 0;
    other.m_cursor = -1;
}

CBitArray& CBitArray::operator=(const CBitArray& source)
{
    if (this == &source)
        return *this;
    // Equal byte sizes reuse the buffer: 9 and 16 bits both take 2 bytes, so only the count
    // differs.
    if (ByteSize() != source.ByteSize())
        Allocate(source.m_count);
    m_count = source.m_count;
    std::copy_n(source.Data(), ByteSize(), Data());
    m_cursor = -1;
    return *this;
}

CBitArray& CBitArray::operator=(CBitArray&& source) noexcept
{
    if (this == &source)
        return *this;
    m_heap = std::move(source.m_heap);
    m_inline = source.m_inline;
    m_count = source.m_count;
    m_cursor = -1;
    source.m_count = 0;
    source.m_cursor = -1;
    return *this;
}

void CBitArray::Allocate(int count)
{
    const size_t bytes = size_t(ByteCount(count));
    if (bytes > kInlineBytes) {
        // ByteSize() still goes by the old count here, so m_count must not change before this
        // test, or a block that is too small would pass as fitting.
        if (!m_heap || ByteSize() != bytes)
            m_heap = std::make_unique<uint8_t[]>(bytes); // zeroed
        else
            std::fill_n(m_heap.get(), bytes, 0);
    } else {
        m_heap.reset();
        m_inline.fill(0);
    }
    m_count = count;
}

void CBitArray::SetSize(int count)
{
    if (count < 0)
        count = 0;
    Allocate(count);
    m_cursor = -1;
}

void CBitArray::Grow(int newCount)
{
    if (newCount < m_count)
        return;
    // Moving the bits out keeps the old buffer alive until the copy is done, while SetSize makes a
    // clear one. CopyBits takes just the old count of bits, so stray high bits of the old last
    // byte do not become members. The cursor restarts.
    const CBitArray old(std::move(*this));
    SetSize(newCount);
    old.CopyBits(Bytes(), old.Bytes());
}

void CBitArray::SetRange(int start, int n, bool value)
{
    if (n <= 0)
        return;
    // A negative start loses the part below 0: start -3 with n 5 touches bits 0 and 1.
    int bit = std::max(start, 0);
    // Computed wide so that a large n cannot overflow.
    const int end = int(std::min<long long>(static_cast<long long>(start) + n, m_count));
    for (; bit < end && bit % 8; ++bit)
        SetAt(bit, value);
    // Whole bytes at once; the array has the bytes up to end.
    const int wholeEnd = bit + (end - bit) / 8 * 8;
    // With start 5, n 20 and 30 bits, bits 5 to 7 went singly, bytes 1 and 2 are filled here, and
    // bit 24 is left to the last loop.
    if (wholeEnd > bit)
        std::fill(Data() + bit / 8, Data() + wholeEnd / 8, value ? 0xFF : 0x00);
    for (bit = std::max(bit, wholeEnd); bit < end; ++bit)
        SetAt(bit, value);
}

void CBitArray::SetAll(bool value)
{
    std::fill_n(Data(), ByteSize(), value ? 0xFF : 0x00);
    ClearUnusedHighBits();
}

void CBitArray::ClearUnusedHighBits()
{
    if (m_count <= 0 || m_count % 8 == 0)
        return;
    Data()[ByteSize() - 1] &= uint8_t((1u << (m_count % 8)) - 1);
}

void CBitArray::SetFromList(std::span<const int> bitNumbers)
{
    if (bitNumbers.size() > size_t(m_count))
        return;
    std::fill_n(Data(), ByteSize(), 0);
    // Repeated numbers do no harm, and SetAt drops those outside the array.
    for (int bit : bitNumbers)
        SetAt(bit, true);
}

void CBitArray::AssignMasked(const CBitArray& mask, const CBitArray& source, bool value)
{
    const int n = std::min(source.m_count, m_count);
    // A mask shorter than the array reads as 0 past its end, so those bits take value.
    for (int i = 0; i < n; ++i)
        SetAt(i, mask.GetAt(i) ? source.GetAt(i) : value);
}

void CBitArray::ShiftDown()
{
    if (m_count == 0)
        return;
    std::span<uint8_t> bits = Bytes();
    for (size_t k = 0; k < bits.size(); ++k) {
        // Bit 0 of the next byte becomes bit 7 of this one, as bit 8 moves to 7. Going upwards
        // reads the next byte before it is shifted.
        const uint8_t carry = k + 1 < bits.size() ? uint8_t(bits[k + 1] << 7) : 0;
        bits[k] = uint8_t(bits[k] >> 1) | carry;
    }
    // One bit shorter; the bytes the shorter array keeps are the same.
    CBitArray shorter(m_count - 1);
    std::copy_n(Data(), shorter.ByteSize(), shorter.Data());
    // The move assignment sets the cursor to -1, which would restart an iteration in progress.
    const int cursor = m_cursor;
    *this = std::move(shorter);
    m_cursor = cursor;
}

CBitArray& CBitArray::operator&=(const CBitArray& other)
{
    if (other.ByteSize() < ByteSize())
        return *this;
    uint8_t* bits = Data();
    const uint8_t* with = other.Data();
    for (size_t k = 0; k < ByteSize(); ++k)
        bits[k] &= with[k];
    return *this;
}

CBitArray& CBitArray::operator|=(const CBitArray& other)
{
    // Sizes are compared in bytes, so a 10-bit array accepts a 16-bit operand, whose upper bits
    // can land in the unused ones.
    if (other.ByteSize() < ByteSize())
        return *this;
    uint8_t* bits = Data();
    const uint8_t* with = other.Data();
    for (size_t k = 0; k < ByteSize(); ++k)
        bits[k] |= with[k];
    return *this;
}

CBitArray operator&(const CBitArray& a, const CBitArray& b)
{
    CBitArray result(a);
    result &= b;
    return result;
}

void CBitArray::Invert()
{
    for (uint8_t& byte : Bytes())
        byte = uint8_t(~byte);
}

CBitArray CBitArray::operator~() const
{
    CBitArray result(*this);
    result.Invert();
    return result;
}

bool CBitArray::operator==(const CBitArray& other) const
{
    if (m_count != other.m_count || m_count <= 0)
        return false;
    // Unused high bits count too: ten clear bits inverted hold FF FF, while SetAll leaves FF 03,
    // so the two differ.
    return std::equal(Data(), Data() + ByteSize(), other.Data());
}

int CBitArray::GetCount() const
{
    if (m_count <= 0)
        return 0;
    const uint8_t* bits = Data();
    const size_t whole = size_t(m_count / 8);
    int n = 0;
    for (size_t k = 0; k < whole; ++k)
        n += kBitCount[bits[k]];
    // For 10 bits the mask is 3, keeping bits 8 and 9 of the second byte.
    if (m_count % 8)
        n += kBitCount[bits[whole] & ((1u << (m_count % 8)) - 1)];
    return n;
}

int CBitArray::FindNextSet(int from) const
{
    if (from < 0)
        from = 0;
    if (from >= m_count)
        return -1;
    const uint8_t* bits = Data();
    for (size_t k = size_t(from / 8); k < ByteSize(); ++k) {
        const uint8_t byte = bits[k];
        if (!byte)
            continue;
        for (int b = 0; b < 8; ++b) {
            const int bit = int(k) * 8 + b;
            // Bits come in rising order, so a hit at or past the count means no member is left.
            if (bit >= from && (byte >> b) & 1)
                return bit < m_count ? bit : -1;
        }
    }
    return -1;
}

int CBitArray::FindLastSet() const
{
    if (m_count <= 0)
        return -1;
    for (int k = (m_count - 1) / 8; k >= 0; --k) {
        const uint8_t byte = Data()[k];
        if (!byte)
            continue;
        for (int b = 7; b >= 0; --b) {
            const int bit = k * 8 + b;
            if (bit < m_count && (byte >> b) & 1)
                return bit;
        }
    }
    return -1;
}

int CBitArray::GetNextSet()
{
    // The cursor parks at count once the set bits are used up; the next
    // search then starts past the end and finds nothing again.
    const int next = m_cursor >= m_count ? -1 : FindNextSet(m_cursor + 1);
    m_cursor = next >= 0 ? next : m_count;
    return next;
}

bool CBitArray::CopyBits(std::span<uint8_t> destination, std::span<const uint8_t> source) const
{
    // Only this object's count is used, not its own bytes.
    const size_t need = size_t(ByteCount(m_count));
    if (destination.size() < need || source.size() < need)
        return false;
    const size_t whole = size_t(m_count / 8);
    std::copy_n(source.begin(), whole, destination.begin());
    for (int b = 0; b < m_count % 8; ++b) {
        const uint8_t mask = uint8_t(1u << b);
        if (source[whole] & mask)
            destination[whole] |= mask;
        else
            destination[whole] &= uint8_t(~mask);
    }
    return true;
}
