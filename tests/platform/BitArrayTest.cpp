/*
 * Checks a fixed-size bit array by driving its operations and comparing the raw bytes they leave,
 * so stray bits outside the count show up as well as wrong bits inside it. Bit n sits in byte n /
 * 8 at value 1 << (n % 8), and the expected bytes follow from that. Many tests loop over a local
 * table of cases and build a new array for each one, so no case depends on the one before. Arrays
 * are filled through SetAt, and BytesOf takes a snapshot to compare. The array also carries a
 * search cursor that GetNextSet advances, so the order of calls matters wherever iteration is
 * tested.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "platform/BitArray.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the buffer into a vector, so the result can be compared by content and does not follow
// later changes to the array.
Bytes BytesOf(const CBitArray& a) { return Bytes(a.Bytes().begin(), a.Bytes().end()); }

// Bits at or beyond count are dropped by SetAt. Some tables rely on this: they pass one bit list
// for several counts, even for a count of 0.
CBitArray WithBits(int count, std::initializer_list<int> bits)
{
    CBitArray a(count);
    for (int b : bits)
        a.SetAt(b, true);
    return a;
}

// Takes a non-const reference because GetNextSet moves the cursor kept in the array. The walk
// starts wherever that cursor stands and leaves it past the end, so a second call without a reset
// returns an empty list.
std::vector<int> SetBitsByIterator(CBitArray& a)
{
    std::vector<int> out;
    for (int b = a.GetNextSet(); b >= 0; b = a.GetNextSet())
        out.push_back(b);
    return out;
}

} // namespace

TEST(BitArray, Construction)
{
    struct Case { const char* name; int count; Bytes bytes; };
    const Case cases[] = {
        {"no bits, no buffer", 0, {}},
        {"negative count taken as none", -5, {}},
        {"one bit", 1, {0x00}},
        {"13 bits in two bytes", 13, {0x00, 0x00}},
        {"whole bytes", 16, {0x00, 0x00}},
    };
    for (const auto& c : cases) {
        // Adds the case name to a failure message, since all cases share the same expectation
        // lines.
        SCOPED_TRACE(c.name);
        CBitArray a(c.count);
        EXPECT_EQ(a.GetSize(), c.count < 0 ? 0 : c.count);
        EXPECT_EQ(BytesOf(a), c.bytes);
        EXPECT_EQ(a.GetNextSet(), -1);
    }
    CBitArray empty;
    EXPECT_EQ(empty.GetSize(), 0);
    EXPECT_TRUE(empty.Bytes().empty());
}

// The unused high bits of the last byte: kept clear by SetAll, flipped by
// Invert, never counted or found, but compared by ==.
TEST(BitArray, ThirteenBitsHighBitsOfLastByte)
{
    // 13 bits fill one byte and the low five bits of the next, so all set reads 0xFF, 0x1F, and
    // inverting both whole bytes gives 0x00, 0xE0.
    CBitArray a(13);
    a.SetAll(true);
    EXPECT_EQ(BytesOf(a), (Bytes{0xFF, 0x1F}));
    EXPECT_EQ(a.GetCount(), 13);
    EXPECT_EQ(a.FindLastSet(), 12);

    const CBitArray inverted = ~a;
    EXPECT_EQ(BytesOf(a), (Bytes{0xFF, 0x1F})) << "operator~ leaves its operand alone";
    EXPECT_EQ(BytesOf(inverted), (Bytes{0x00, 0xE0}));

    a.Invert();
    EXPECT_EQ(BytesOf(a), (Bytes{0x00, 0xE0}));
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.FindNextSet(0), -1);
    EXPECT_EQ(a.FindLastSet(), -1);
    EXPECT_EQ(a.GetNextSet(), -1);
    // No bit below 13 is set here, yet the arrays differ because the last bytes are 0xE0 and 0x00.
    EXPECT_FALSE(a == CBitArray(13));

    a.SetAll(false);
    EXPECT_EQ(BytesOf(a), (Bytes{0x00, 0x00}));
    EXPECT_TRUE(a == CBitArray(13));
}

TEST(BitArray, SingleBitsOutsideTheArrayAreIgnored)
{
    struct Case { const char* name; int bit; Bytes after; bool reads; };
    const Case cases[] = {
        {"first", 0, {0x01, 0x00}, true},
        {"last", 12, {0x00, 0x10}, true},
        {"at count", 13, {0x00, 0x00}, false},
        {"far beyond", 1000, {0x00, 0x00}, false},
        {"negative", -1, {0x00, 0x00}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBitArray a(13);
        a.SetAt(c.bit, true);
        EXPECT_EQ(BytesOf(a), c.after);
        // A read outside the array gives false rather than failing, so a caller cannot tell it
        // from a clear bit.
        EXPECT_EQ(a.GetAt(c.bit), c.reads);
        a.SetAt(c.bit, false);
        EXPECT_EQ(BytesOf(a), (Bytes{0x00, 0x00}));
    }
    CBitArray none;
    none.SetAt(0, true);
    EXPECT_FALSE(none.GetAt(0));
    EXPECT_EQ(none.GetSize(), 0);
}

// Ranges are clipped at both ends. Start -2 with length 4 covers bits -2 to 1, so only bits 0 and
// 1 are set (0x03); start 10 with length 10 stops at bit 12 (0x1C). In the last case start + n
// exceeds the int range, so the end has to be clipped without computing that sum.
TEST(BitArray, SetRange)
{
    struct Case { const char* name; int start; int n; Bytes after; };
    const Case cases[] = {
        {"inside one byte", 3, 4, {0x78, 0x00}},
        {"across bytes", 6, 4, {0xC0, 0x03}},
        {"stops at count", 10, 10, {0x00, 0x1C}},
        {"starts beyond", 13, 5, {0x00, 0x00}},
        {"negative start keeps the bits inside", -2, 4, {0x03, 0x00}},
        {"nothing to set", 4, 0, {0x00, 0x00}},
        {"negative length", 4, -3, {0x00, 0x00}},
        {"huge length does not overflow", 12, 0x7FFFFFFF, {0x00, 0x10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBitArray a(13);
        a.SetRange(c.start, c.n, true);
        EXPECT_EQ(BytesOf(a), c.after);
        a.SetAll(true);
        a.SetRange(c.start, c.n, false);
        // Clearing from a full array must leave the exact complement within 13 bits. For 0x1C in
        // the second byte that is ~0x1C & 0x1F = 0x03.
        Bytes cleared = c.after;
        cleared[0] = uint8_t(~cleared[0]);
        cleared[1] = uint8_t(~cleared[1] & 0x1F);
        EXPECT_EQ(BytesOf(a), cleared);
    }
}

TEST(BitArray, SetRangeOverWholeBytes)
{
    // Ranges that cover whole bytes are set bytewise: the edges stay exact.
    struct Case { int start; int n; };
    // The ranges vary in how they meet byte borders: 3+33 has a partial byte at each end, 8+16 is
    // exactly two bytes, 7+2 straddles a border without covering a byte, and 0+70 runs past the 67
    // bits.
    for (const Case c : {Case{3, 33}, Case{8, 16}, Case{0, 70}, Case{7, 2}, Case{9, 56}, Case{0, 64}}) {
        SCOPED_TRACE(std::to_string(c.start) + "+" + std::to_string(c.n));
        for (bool value : {true, false}) {
            CBitArray a(67);
            // Starts from the opposite value, so a bit wrongly written outside the range is as
            // visible as one missed inside it.
            if (!value)
                a.SetAll(true);
            a.SetRange(c.start, c.n, value);
            for (int bit = 0; bit < 67; ++bit) {
                const bool inside = bit >= c.start && bit < c.start + c.n;
                ASSERT_EQ(a.GetAt(bit), inside ? value : !value) << bit;
            }
            // 67 bits take nine bytes and the last one holds three of them, so the mask 0xF8 picks
            // the five unused bits.
            EXPECT_EQ(a.Bytes()[8] & 0xF8, 0) << "no bit beyond the count";
        }
    }
}

TEST(BitArray, SetFromList)
{
    struct Case { const char* name; std::vector<int> list; Bytes after; };
    const Case cases[] = {
        {"listed bits replace the old ones", {0, 2}, {0x05}},
        {"numbers beyond count are skipped", {1, 9, -1}, {0x02}},
        {"empty list clears", {}, {0x00}},
        {"as many numbers as bits", {0, 1, 2, 3, 4, 5}, {0x3F}},
        {"more numbers than bits: refused", {0, 1, 2, 3, 4, 5, 0}, {0x30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Bits 4 and 5 give 0x30 beforehand. That value survives only in the refused case, where
        // seven numbers are passed for six bits; the length of the list counts, even though 0
        // appears twice.
        CBitArray a = WithBits(6, {4, 5});
        a.SetFromList(c.list);
        EXPECT_EQ(BytesOf(a), c.after);
    }
}

// A bit takes part only if both target and source have it. With a 4-bit source, bits 0 to 3 come
// from the source (0x05) and bits 4 to 7 keep the old 0xC0, giving 0xC5. With a 6-bit target, bits
// 4 and 5 lie outside the mask and take the value 1, giving 0x35.
TEST(BitArray, AssignMasked)
{
    struct Case { const char* name; int count; int sourceCount; bool value; Bytes after; };
    // mask 0b00001111, source 0b10100101, target 0b11000011 (before)
    const Case cases[] = {
        {"masked bits from source, the others value 0", 8, 8, false, {0x05}},
        {"masked bits from source, the others value 1", 8, 8, true, {0xF5}},
        {"only the bits source has", 8, 4, true, {0xC5}},
        {"only the bits this array has", 6, 8, true, {0x35}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBitArray target = WithBits(c.count, {0, 1, 6, 7});
        CBitArray source = WithBits(c.sourceCount, {0, 2, 5, 7});
        const CBitArray mask = WithBits(8, {0, 1, 2, 3});
        target.AssignMasked(mask, source, c.value);
        EXPECT_EQ(BytesOf(target), c.after);
    }
}

// Each call lowers every bit number and the count by one. From 9 bits with 0, 1 and 8 set, bit 0
// falls out, 1 becomes 0 and 8 becomes 7, which leaves 0x81 in 8 bits.
TEST(BitArray, ShiftDown)
{
    struct Case { const char* name; int count; std::initializer_list<int> bits; int newCount; Bytes after; };
    const Case cases[] = {
        {"bit 0 drops, the rest move down across bytes", 9, {0, 1, 8}, 8, {0x81}},
        {"the emptied last byte goes", 17, {16}, 16, {0x00, 0x80}},
        {"last bit gone leaves no buffer", 1, {0}, 0, {}},
        {"empty array stays empty", 0, {}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBitArray a = WithBits(c.count, c.bits);
        a.ShiftDown();
        EXPECT_EQ(a.GetSize(), c.newCount);
        EXPECT_EQ(BytesOf(a), c.after);
    }
}

TEST(BitArray, BytewiseOperators)
{
    const CBitArray a = WithBits(12, {0, 3, 9});
    const CBitArray b = WithBits(12, {3, 4, 9, 11});

    CBitArray x = a;
    x &= b;
    EXPECT_EQ(BytesOf(x), (Bytes{0x08, 0x02}));
    EXPECT_EQ(BytesOf(a & b), (Bytes{0x08, 0x02}));
    x = a;
    x |= b;
    EXPECT_EQ(BytesOf(x), (Bytes{0x19, 0x0A}));

    // The other operand may be longer; only this array's bytes take part.
    CBitArray small = WithBits(8, {0, 3});
    // Bit 1 turns 0x09 into 0x0B; bit 20 lies in the third byte, which the 8-bit array does not
    // have.
    small |= CBitArray(WithBits(24, {1, 20}));
    EXPECT_EQ(BytesOf(small), (Bytes{0x0B}));

    // A shorter operand would be read past its end: refused, nothing changes.
    const CBitArray shorter = WithBits(8, {0});
    x = a;
    x &= shorter;
    EXPECT_EQ(BytesOf(x), BytesOf(a));
    x |= shorter;
    EXPECT_EQ(BytesOf(x), BytesOf(a));
    // With a refused operand the binary form returns an unchanged copy of its left side, not an
    // empty array.
    EXPECT_EQ(BytesOf(a & shorter), BytesOf(a));
}

// Equality needs the same count as well as the same bytes: 10 and 12 bits both take two bytes but
// still differ. Two empty arrays compare unequal, so test for emptiness with GetSize instead of
// ==.
TEST(BitArray, Equality)
{
    struct Case { const char* name; CBitArray a; CBitArray b; bool equal; };
    const Case cases[] = {
        {"same bits", WithBits(10, {1, 9}), WithBits(10, {1, 9}), true},
        {"different bits", WithBits(10, {1, 9}), WithBits(10, {1}), false},
        {"same bytes but different counts", WithBits(10, {1}), WithBits(12, {1}), false},
        {"two arrays of 0 bits have no buffer", CBitArray(0), CBitArray(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

TEST(BitArray, CountAndSearch)
{
    // Bit 1023 is the very last one, and the wide gaps make the search cross many zero bytes.
    CBitArray a = WithBits(1024, {3, 9, 17, 640, 1023});
    EXPECT_EQ(a.GetCount(), 5);
    EXPECT_EQ(a.FindLastSet(), 1023);
    EXPECT_EQ(CBitArray().GetCount(), 0);
    EXPECT_EQ(CBitArray().FindLastSet(), -1);
    EXPECT_EQ(CBitArray().FindNextSet(0), -1);

    struct Case { int from; int found; };
    // The start position itself is included, so 3 finds 3 and 4 finds 9. A negative start searches
    // from bit 0, and one at or past the count finds nothing.
    const Case cases[] = {
        {-5, 3}, {0, 3}, {3, 3}, {4, 9}, {10, 17}, {18, 640}, {641, 1023}, {1023, 1023}, {1024, -1}, {5000, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(a.FindNextSet(c.from), c.found);
    }
}

TEST(BitArray, IteratorStaysAtEndUntilReset)
{
    CBitArray a = WithBits(20, {3, 9, 17});
    EXPECT_EQ(SetBitsByIterator(a), (std::vector<int>{3, 9, 17}));
    EXPECT_EQ(a.GetNextSet(), -1);
    a.SetAt(18, true);
    EXPECT_EQ(a.GetNextSet(), -1) << "the cursor sits past the end";

    a = WithBits(20, {2, 19});
    EXPECT_EQ(SetBitsByIterator(a), (std::vector<int>{2, 19})) << "assignment resets";

    a.SetSize(20);
    a.SetAt(5, true);
    EXPECT_EQ(SetBitsByIterator(a), (std::vector<int>{5})) << "SetSize resets";

    // Assigning an array to itself does nothing, not even a reset.
    EXPECT_EQ(a.GetNextSet(), -1);
    // The walk above left the cursor past the end with bit 5 still set. Had the self-assignment
    // reset it, the next call would return 5 instead of -1.
    CBitArray& self = a;
    a = self;
    EXPECT_EQ(a.GetNextSet(), -1);
}

// SetSize discards the contents even when the count stays the same, while Grow keeps the bits and
// ignores a smaller count.
TEST(BitArray, SizeChanges)
{
    CBitArray a = WithBits(13, {0, 12});
    a.SetSize(13);
    EXPECT_EQ(a.GetSize(), 13);
    EXPECT_EQ(BytesOf(a), (Bytes{0x00, 0x00})) << "same size still clears";

    a = WithBits(13, {0, 12});
    a.Grow(5);
    EXPECT_EQ(a.GetSize(), 13) << "never shrinks";
    EXPECT_EQ(BytesOf(a), (Bytes{0x01, 0x10}));

    a.Grow(30);
    EXPECT_EQ(a.GetSize(), 30);
    EXPECT_EQ(BytesOf(a), (Bytes{0x01, 0x10, 0x00, 0x00}));

    // Bits above the old count do not come back, even when Invert set them.
    CBitArray inverted(4);
    // Inverting 4 bits fills the whole byte with 0xFF. Grow has to clear bits 4 to 7 before they
    // become part of the array, which leaves 0x0F.
    inverted.Invert();
    inverted.Grow(8);
    EXPECT_EQ(BytesOf(inverted), (Bytes{0x0F}));

    a.SetSize(0);
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_TRUE(a.Bytes().empty());
    a.Grow(3);
    EXPECT_EQ(BytesOf(a), (Bytes{0x00}));
}

TEST(BitArray, CopiesAreDeep)
{
    struct Case { const char* name; int targetCount; };
    const Case cases[] = {{"onto a smaller array", 4}, {"onto a larger array", 100}, {"onto an empty one", 0}};
    const CBitArray source = WithBits(13, {1, 12});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBitArray target = WithBits(c.targetCount, {0, 3});
        target = source;
        EXPECT_EQ(target.GetSize(), 13);
        EXPECT_EQ(BytesOf(target), BytesOf(source));
        // Bit 1 is set in the source, so clearing it in the target would show there if the two
        // shared a buffer.
        target.SetAt(1, false);
        EXPECT_TRUE(source.GetAt(1));
    }
    CBitArray copy(source);
    copy.SetAt(12, false);
    EXPECT_TRUE(source.GetAt(12));
    EXPECT_EQ(copy.GetNextSet(), 1);
}

// The array supplies only the bit count; the data moves between the two buffers passed in. For 13
// bits the second byte takes its low five bits from 0x34 (0x14) and keeps the high three of 0xFF
// (0xE0), giving 0xF4. A buffer too short for the count makes the call return false with the
// destination untouched.
TEST(BitArray, CopyBits)
{
    struct Case { const char* name; int count; Bytes destination; Bytes source; bool ok; Bytes after; };
    const Case cases[] = {
        {"partial last byte keeps the other destination bits", 13, {0xAA, 0xFF}, {0x12, 0x34}, true, {0x12, 0xF4}},
        {"whole bytes", 16, {0xAA, 0xFF}, {0x12, 0x34}, true, {0x12, 0x34}},
        {"longer buffers: only count bits move", 3, {0xF0, 0xFF}, {0x05, 0x34}, true, {0xF5, 0xFF}},
        {"no bits", 0, {0xAA}, {}, true, {0xAA}},
        {"short destination refused", 13, {0xAA}, {0x12, 0x34}, false, {0xAA}},
        {"short source refused", 13, {0xAA, 0xFF}, {0x12}, false, {0xAA, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CBitArray a(c.count);
        Bytes destination = c.destination;
        EXPECT_EQ(a.CopyBits(destination, c.source), c.ok);
        EXPECT_EQ(destination, c.after);
    }

    // Decoding a record straight into the array's own buffer.
    CBitArray members(13);
    const Bytes record{0x81, 0xFF};
    // Bytes() on a non-const array is a writable view, so the copy changes the array itself. The
    // top three bits of 0xFF are left out, which keeps the unused bits clear and the count at 2 +
    // 5 = 7.
    ASSERT_TRUE(members.CopyBits(members.Bytes(), record));
    EXPECT_EQ(BytesOf(members), (Bytes{0x81, 0x1F}));
    EXPECT_EQ(members.GetCount(), 7);
}

// Small arrays keep their bytes in the object, larger ones on the heap; every
// operation that changes the size, copies, moves or swaps must carry the bits
// across that line.
TEST(BitArray, BitsCrossTheInlineLimit)
{
    constexpr int kInline = CBitArray::kInlineBits;
    // The sizes sit on either side of the limit, and the highest bit of each array is set so that
    // a copy cut short loses it.
    const CBitArray small = WithBits(kInline, {0, kInline - 1});
    const CBitArray large = WithBits(kInline + 9, {1, kInline + 8});

    CBitArray a = small;
    a.Grow(kInline + 40);
    EXPECT_TRUE(a.GetAt(0) && a.GetAt(kInline - 1));
    EXPECT_EQ(a.GetCount(), 2);

    // Nine shifts in all: bit 1 falls out on the second, and bit kInline + 8 ends at kInline - 1,
    // so one bit is left.
    CBitArray b = large;
    b.ShiftDown(); // kInline + 8 bits: still on the heap
    b.ShiftDown(); // kInline + 7
    for (int i = 0; i < 7; ++i)
        b.ShiftDown(); // down to kInline bits: back inside the object
    EXPECT_EQ(b.GetSize(), kInline);
    EXPECT_EQ(b.FindLastSet(), kInline - 1);
    EXPECT_EQ(b.GetCount(), 1);

    CBitArray c = small;
    CBitArray d = large;
    // One side is held inline and the other on the heap, so exchanging pointers alone would not be
    // enough.
    c.Swap(d);
    EXPECT_EQ(BytesOf(c), BytesOf(large));
    EXPECT_EQ(BytesOf(d), BytesOf(small));
    c = d; // heap onto inline size
    EXPECT_EQ(BytesOf(c), BytesOf(small));
    d = large;
    EXPECT_EQ(BytesOf(d), BytesOf(large));

    CBitArray moved(std::move(d));
    EXPECT_EQ(BytesOf(moved), BytesOf(large));
    // Reading the moved-from array is deliberate: it must be a valid empty array that can be
    // assigned to again, as the next step does.
    EXPECT_EQ(d.GetSize(), 0) << "a moved-from array is empty";
    d = std::move(moved);
    EXPECT_TRUE(d == large);

    CBitArray range(kInline * 3);
    range.SetRange(5, kInline * 2, true);
    EXPECT_EQ(range.GetCount(), kInline * 2);
    EXPECT_EQ(range.FindNextSet(0), 5);
    EXPECT_EQ(range.FindLastSet(), 5 + kInline * 2 - 1);
    // Clears exactly bytes 1 and 2. Bits 7 and 24 are the direct neighbours and must stay set,
    // which needs the range set before to reach bit 24, so kInline has to be at least 10.
    range.SetRange(8, 16, false);
    EXPECT_EQ(range.GetCount(), kInline * 2 - 16);
    EXPECT_FALSE(range.GetAt(8) || range.GetAt(23));
    EXPECT_TRUE(range.GetAt(7) && range.GetAt(24));
}
