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

CBitArray::CBitArray(const CBitArray& other) : m_bits(other.m_bits), m_count(other.m_count) {}

CBitArray& CBitArray::operator=(const CBitArray& source)
{
    if (this == &source)
        return *this;
    m_bits = source.m_bits;
    m_count = source.m_count;
    m_cursor = -1;
    return *this;
}

void CBitArray::SetSize(int count)
{
    if (count < 0)
        count = 0;
    m_bits.assign(size_t(ByteCount(count)), 0);
    if (m_bits.empty())
        m_bits.shrink_to_fit();
    m_count = count;
    m_cursor = -1;
}

void CBitArray::Grow(int newCount)
{
    if (newCount < m_count)
        return;
    // Grown in place: the new bits are zero bytes, and the old last byte's
    // unused high bits (an Invert sets them) are cleared before they count.
    ClearUnusedHighBits();
    m_bits.resize(size_t(ByteCount(newCount)), 0);
    m_count = newCount;
    m_cursor = -1;
}

bool CBitArray::GetAt(int bit) const
{
    if (bit < 0 || bit >= m_count)
        return false;
    return (m_bits[size_t(bit / 8)] >> (bit % 8)) & 1;
}

void CBitArray::SetAt(int bit, bool value)
{
    if (bit < 0 || bit >= m_count)
        return;
    const uint8_t mask = uint8_t(1u << (bit % 8));
    if (value)
        m_bits[size_t(bit / 8)] |= mask;
    else
        m_bits[size_t(bit / 8)] &= uint8_t(~mask);
}

void CBitArray::SetRange(int start, int n, bool value)
{
    if (n <= 0)
        return;
    int bit = std::max(start, 0);
    // Computed wide so that a large n cannot overflow.
    const int end = int(std::min<long long>(static_cast<long long>(start) + n, m_count));
    // Bit by bit up to a byte boundary, whole bytes, then the tail.
    for (; bit < end && bit % 8 != 0; ++bit)
        SetAt(bit, value);
    const int wholeEnd = bit + (end - bit) / 8 * 8;
    if (wholeEnd > bit) {
        std::fill(m_bits.begin() + bit / 8, m_bits.begin() + wholeEnd / 8, uint8_t(value ? 0xFF : 0x00));
        bit = wholeEnd;
    }
    for (; bit < end; ++bit)
        SetAt(bit, value);
}

void CBitArray::SetAll(bool value)
{
    std::fill(m_bits.begin(), m_bits.end(), value ? 0xFF : 0x00);
    ClearUnusedHighBits();
}

void CBitArray::ClearUnusedHighBits()
{
    if (m_bits.empty() || m_count % 8 == 0)
        return;
    m_bits.back() &= uint8_t((1u << (m_count % 8)) - 1);
}

void CBitArray::SetFromList(std::span<const int> bitNumbers)
{
    if (bitNumbers.size() > size_t(m_count))
        return;
    std::fill(m_bits.begin(), m_bits.end(), 0);
    for (int bit : bitNumbers)
        SetAt(bit, true);
}

void CBitArray::AssignMasked(const CBitArray& mask, const CBitArray& source, bool value)
{
    const int n = std::min(source.m_count, m_count);
    for (int i = 0; i < n; ++i)
        SetAt(i, mask.GetAt(i) ? source.GetAt(i) : value);
}

void CBitArray::ShiftDown()
{
    if (m_count == 0)
        return;
    for (size_t k = 0; k < m_bits.size(); ++k) {
        const uint8_t carry = k + 1 < m_bits.size() ? uint8_t(m_bits[k + 1] << 7) : 0;
        m_bits[k] = uint8_t(m_bits[k] >> 1) | carry;
    }
    --m_count;
    m_bits.resize(size_t(ByteCount(m_count)));
}

CBitArray& CBitArray::operator&=(const CBitArray& other)
{
    if (other.m_bits.size() < m_bits.size())
        return *this;
    for (size_t k = 0; k < m_bits.size(); ++k)
        m_bits[k] &= other.m_bits[k];
    return *this;
}

CBitArray& CBitArray::operator|=(const CBitArray& other)
{
    if (other.m_bits.size() < m_bits.size())
        return *this;
    for (size_t k = 0; k < m_bits.size(); ++k)
        m_bits[k] |= other.m_bits[k];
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
    for (uint8_t& byte : m_bits)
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
    if (m_count != other.m_count || m_bits.empty() || other.m_bits.empty())
        return false;
    return m_bits == other.m_bits;
}

int CBitArray::GetCount() const
{
    if (m_bits.empty())
        return 0;
    const size_t whole = size_t(m_count / 8);
    int n = 0;
    for (size_t k = 0; k < whole; ++k)
        n += kBitCount[m_bits[k]];
    if (m_count % 8)
        n += kBitCount[m_bits[whole] & ((1u << (m_count % 8)) - 1)];
    return n;
}

int CBitArray::FindNextSet(int from) const
{
    if (from < 0)
        from = 0;
    if (from >= m_count)
        return -1;
    for (size_t k = size_t(from / 8); k < m_bits.size(); ++k) {
        const uint8_t byte = m_bits[k];
        if (!byte)
            continue;
        for (int b = 0; b < 8; ++b) {
            const int bit = int(k) * 8 + b;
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
        const uint8_t byte = m_bits[size_t(k)];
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
