/*
 * Runs the fixed-size bit set beside the run-time sized one, setting the same bits in both and
 * comparing bytes, counts and searches. The fixed set is then tried alone with indexes outside its
 * range, which it has to ignore.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/BitArray.h"
#include "platform/FixedBits.h"

// The fixed sets keep CBitArray's layout and answers, so a page's marks read
// and write the same bytes as before.
TEST(FixedBits, SameAnswersAsTheBitArray)
{
    // The positions sit at byte edges: 7 and 8 fall in neighbouring bytes, and 63 is the last bit
    // of the set.
    const std::vector<std::vector<int>> cases = {{}, {0}, {7}, {8}, {15}, {0, 15}, {3, 9, 10, 63}, {62, 63}};
    for (const auto& bits : cases) {
        CFixedBits<64> fixed;
        CBitArray array(64);
        for (int bit : bits) {
            fixed.SetAt(bit, true);
            array.SetAt(bit, true);
        }
        EXPECT_TRUE(std::equal(fixed.Bytes().begin(), fixed.Bytes().end(), array.Bytes().begin()));
        EXPECT_EQ(fixed.GetCount(), array.GetCount());
        EXPECT_EQ(fixed.Any(), !bits.empty());
        // Searches also start before the first bit and past the last one, 63, where both classes
        // must still agree.
        for (int from = -1; from <= 65; ++from)
            EXPECT_EQ(fixed.FindNextSet(from), array.FindNextSet(from)) << "from " << from;
    }
}

TEST(FixedBits, OutsideTheSetNothingHappens)
{
    CFixedBits<16> bits;
    bits.SetAt(-1, true);
    bits.SetAt(16, true);
    EXPECT_FALSE(bits.Any());
    EXPECT_FALSE(bits.GetAt(-1));
    EXPECT_FALSE(bits.GetAt(16));
    // The second argument is a length: five bits from -3 reach up to 1, and what lies below 0 is
    // dropped.
    bits.SetRange(-3, 5, true); // bits 0 and 1 only
    bits.SetRange(14, 1000, true); // 14 and 15
    EXPECT_EQ(bits.GetCount(), 4);
    EXPECT_TRUE(bits.GetAt(1) && bits.GetAt(14) && bits.GetAt(15));
    bits.SetAll(true);
    EXPECT_EQ(bits.GetCount(), 16);
    CFixedBits<16> other;
    EXPECT_FALSE(bits == other);
    other.SetAll(true);
    EXPECT_TRUE(bits == other);
}
