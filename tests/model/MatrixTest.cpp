/*
 * Exercises CMatrix, which holds a count and a set of alpha objects for each item kind that has a
 * slot. The count bounds the item numbers the alpha calls accept, so each test sets it before
 * creating anything. Two kinds of state are checked side by side: the alpha objects, seen through
 * GetAlpha, and the marks behind HasAlphas and HasAnyAlpha, which can be cleared while the objects
 * live on. Each test builds its own matrix, so nothing carries over between them.
 */
#include <gtest/gtest.h>

#include "icom/ItemKind.h"
#include "model/Matrix.h"

TEST(Matrix, SlotsByKind)
{
    struct Case { int kind; int slot; };
    // Slots run from 0 to 7 without a gap. Kinds that have none give -1, and so do values just
    // outside the range of kinds, -1 and kLast + 1.
    const Case cases[] = {
        {ItemKind::Port, 0}, {ItemKind::PartyLine, 1}, {ItemKind::IFB, 2}, {ItemKind::IFBSpecialList, 3},
        {ItemKind::SpecialList, 4}, {ItemKind::GPIOutput, 5}, {ItemKind::ISO, 6}, {ItemKind::UPLResource, 7},
        {ItemKind::SpecialFunction, -1}, {ItemKind::AssignmentGroup, -1}, {-1, -1}, {ItemKind::kLast + 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(CMatrix::SlotOfKind(c.kind), c.slot);
    }
}

TEST(Matrix, NewMatrixIsEmpty)
{
    CMatrix m;
    EXPECT_FALSE(m.HasAnyAlpha());
    // The loop also passes kinds that have no slot, so the getters must answer 0, false and null
    // for those too.
    for (int kind = 0; kind <= ItemKind::kLast; ++kind) {
        EXPECT_EQ(m.GetCount(kind), 0);
        EXPECT_FALSE(m.HasAlphas(kind));
        EXPECT_EQ(m.GetAlpha(kind, 1), nullptr);
    }
}

TEST(Matrix, KindWithoutSlotIsIgnored)
{
    CMatrix m;
    m.SetCount(ItemKind::SpecialFunction, 10);
    m.CreateAlpha(1, ItemKind::SpecialFunction);
    EXPECT_EQ(m.GetCount(ItemKind::SpecialFunction), 0);
    EXPECT_FALSE(m.HasAlphas(ItemKind::SpecialFunction));
    EXPECT_FALSE(m.HasAnyAlpha());
}

TEST(Matrix, SetCountAgainClearsTheMarksButKeepsTheAlphas)
{
    CMatrix m;
    m.SetCount(ItemKind::IFB, 5);
    m.CreateAlpha(3, ItemKind::IFB);
    EXPECT_TRUE(m.HasAlphas(ItemKind::IFB));
    EXPECT_TRUE(m.HasAnyAlpha());
    // Kept to compare identity later. The null check has to stop the test, or the comparisons
    // below could pass with null on both sides.
    CSystemAlpha* alpha = m.GetAlpha(ItemKind::IFB, 3);
    ASSERT_NE(alpha, nullptr);

    m.SetCount(ItemKind::IFB, 5);
    EXPECT_FALSE(m.HasAlphas(ItemKind::IFB));
    EXPECT_FALSE(m.HasAnyAlpha());
    EXPECT_EQ(m.GetAlpha(ItemKind::IFB, 3), alpha) << "the alpha of IFB 3 is still there";

    // Creating it again keeps the object and marks it once more.
    m.CreateAlpha(3, ItemKind::IFB);
    EXPECT_EQ(m.GetAlpha(ItemKind::IFB, 3), alpha);
    EXPECT_TRUE(m.HasAlphas(ItemKind::IFB));
}

TEST(Matrix, NumbersOutsideTheCountAreIgnored)
{
    CMatrix m;
    m.SetCount(ItemKind::IFB, 5);
    // Numbers are 1-based: with a count of 5, 6 is one too high and 0 one too low. DeleteAlpha has
    // no expectation here; it just has to return without touching anything out of range.
    for (int number : {6, 0, -1}) {
        SCOPED_TRACE(number);
        m.CreateAlpha(number, ItemKind::IFB);
        EXPECT_FALSE(m.HasAlphas(ItemKind::IFB));
        EXPECT_EQ(m.GetAlpha(ItemKind::IFB, number), nullptr);
        m.DeleteAlpha(ItemKind::IFB, number);
    }
    m.CreateAlpha(5, ItemKind::IFB);
    EXPECT_NE(m.GetAlpha(ItemKind::IFB, 5), nullptr);
}

TEST(Matrix, ShrinkingDropsTheAlphasAbove)
{
    CMatrix m;
    m.SetCount(ItemKind::ISO, 8);
    m.CreateAlpha(2, ItemKind::ISO);
    m.CreateAlpha(8, ItemKind::ISO);
    m.SetCount(ItemKind::ISO, 4);
    EXPECT_EQ(m.GetCount(ItemKind::ISO), 4);
    EXPECT_NE(m.GetAlpha(ItemKind::ISO, 2), nullptr);
    // Raising the count again brings 8 back into range, so the null below proves that the object
    // was deleted and not merely hidden by the range check.
    m.SetCount(ItemKind::ISO, 8);
    EXPECT_EQ(m.GetAlpha(ItemKind::ISO, 8), nullptr) << "gone when the count fell below it";
    EXPECT_NE(m.GetAlpha(ItemKind::ISO, 2), nullptr);
}

TEST(Matrix, CountZeroDeletesEveryAlphaOfTheKind)
{
    CMatrix m;
    m.SetCount(ItemKind::Port, 3);
    m.SetCount(ItemKind::PartyLine, 2);
    for (int n = 1; n <= 3; ++n)
        m.CreateAlpha(n, ItemKind::Port);
    m.CreateAlpha(1, ItemKind::PartyLine);
    m.SetCount(ItemKind::Port, 0);
    EXPECT_EQ(m.GetCount(ItemKind::Port), 0);
    EXPECT_FALSE(m.HasAlphas(ItemKind::Port));
    // With a count of 0 each lookup would be out of range anyway; restoring 3 shows that the
    // objects are gone.
    m.SetCount(ItemKind::Port, 3);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(m.GetAlpha(ItemKind::Port, n), nullptr);
    EXPECT_TRUE(m.HasAlphas(ItemKind::PartyLine)) << "other kinds untouched";
    EXPECT_TRUE(m.HasAnyAlpha());
}

TEST(Matrix, DeleteAlpha)
{
    CMatrix m;
    m.SetCount(ItemKind::UPLResource, 4);
    m.CreateAlpha(1, ItemKind::UPLResource);
    m.CreateAlpha(4, ItemKind::UPLResource);
    m.DeleteAlpha(ItemKind::UPLResource, 1);
    EXPECT_EQ(m.GetAlpha(ItemKind::UPLResource, 1), nullptr);
    // Alpha 4 still exists, so deleting alpha 1 must not clear the mark for the whole kind.
    EXPECT_TRUE(m.HasAlphas(ItemKind::UPLResource));
    m.DeleteAlpha(ItemKind::UPLResource, 1); // nothing there any more
    m.DeleteAlpha(ItemKind::UPLResource, 4);
    EXPECT_FALSE(m.HasAlphas(ItemKind::UPLResource));
    EXPECT_FALSE(m.HasAnyAlpha());
}

TEST(Matrix, CountsNoMessageCanCarryAreRefused)
{
    CMatrix m;
    m.SetCount(ItemKind::Port, 10);
    // A refused count leaves the old 10 in place; it is neither clamped nor taken as 0, which
    // would delete the alphas.
    m.SetCount(ItemKind::Port, -1);
    EXPECT_EQ(m.GetCount(ItemKind::Port), 10);
    m.SetCount(ItemKind::Port, CMatrix::kMaxCount + 1);
    EXPECT_EQ(m.GetCount(ItemKind::Port), 10);
    // The maximum itself is accepted: the mark below appears only if the count now includes that
    // number.
    m.SetCount(ItemKind::Port, CMatrix::kMaxCount);
    m.CreateAlpha(CMatrix::kMaxCount, ItemKind::Port);
    EXPECT_TRUE(m.HasAlphas(ItemKind::Port));
}
