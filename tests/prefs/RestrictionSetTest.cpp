/*
 * Checks how sets of allowed and denied item numbers combine, and how profiles of named features
 * and resource sets build on them. List and All build the operands, and Allowed turns a result
 * into plain item numbers, so the tests compare behaviour rather than storage. A set is treated as
 * two parts: items specified one by one, and a default for the rest. The profile tests then cover
 * missing names, cached lookups and the joining of two profiles.
 */
#include <gtest/gtest.h>

#include "platform/BitArray.h"
#include "prefs/RestrictionProfile.h"
#include "prefs/RestrictionSet.h"

namespace {

CRestrictionSet List(std::initializer_list<std::pair<int, int>> ranges)
{
    CRestrictionSet set;
    for (auto [a, b] : ranges)
        set.SetRange(a, b);
    return set;
}

CRestrictionSet All()
{
    CRestrictionSet set;
    set.AllowAll();
    return set;
}

// Items 0..n-1 the set allows.
std::vector<int> Allowed(const CRestrictionSet& set, int n)
{
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
        if (!set.IsRestricted(i))
            out.push_back(i);
    return out;
}

} // namespace

TEST(RestrictionSet, NewSetAllowsNothingAndStarAllowsEverything)
{
    CRestrictionSet set;
    EXPECT_TRUE(set.IsRestricted(0));
    EXPECT_TRUE(set.IsRestricted(1));
    EXPECT_TRUE(set.IsRestricted(100000));
    // Item 3 gets an entry of its own first, so the IsSpecified check below shows that AllowAll
    // drops single entries and does not just flip the default.
    set.SetItem(3, true);
    set.AllowAll();
    EXPECT_FALSE(set.IsSpecified(3));
    EXPECT_FALSE(set.IsRestricted(1));
    EXPECT_FALSE(set.IsRestricted(1 << 20));
}

TEST(RestrictionSet, Algebra)
{
    struct Case {
        const char* name;
        CRestrictionSet set;
        std::vector<int> allowed; // among 0..19
        bool beyondAllowed;       // item 1000
    };
    const Case cases[] = {
        {"range given high to low", List({{10, 1}}), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false},
        {"1-10 minus 5", List({{1, 10}}).Subtract(List({{5, 5}})), {1, 2, 3, 4, 6, 7, 8, 9, 10}, false},
        {"list and star", List({{3, 4}}).Unite(All()), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, true},
        {"star minus list", All().Subtract(List({{2, 3}})), {0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, true},
        {"list minus star", List({{1, 5}}).Subtract(All()), {}, false},
        {"two lists", List({{1, 2}}).Unite(List({{7, 8}})), {1, 2, 7, 8}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Items 0 to 19 take in the listed entries and part of the default; item 1000 lies past
        // each list here and so shows the default alone.
        EXPECT_EQ(Allowed(c.set, 20), c.allowed);
        EXPECT_EQ(!c.set.IsRestricted(1000), c.beyondAllowed);
    }
}

TEST(RestrictionSet, UnionSpecifiesUpToTheLongerList)
{
    // The list ends at 9 and the star specifies nothing, so the union holds entries 0 to 9 and
    // item 10 falls back to the star's default.
    const CRestrictionSet u = List({{5, 9}}).Unite(All());
    for (int i = 0; i <= 9; ++i)
        EXPECT_TRUE(u.IsSpecified(i)) << i;
    EXPECT_FALSE(u.IsSpecified(10));
    EXPECT_TRUE(u.DefaultAllowed());
}

TEST(RestrictionSet, FillAllowedWritesEveryBitAskedFor)
{
    const CRestrictionSet set = All().Subtract(List({{2, 2}}));
    // Five bits against a list that ends at item 2: bits 3 and 4 have no entry of their own and
    // must be filled from the default.
    CBitArray bits(5);
    set.FillAllowed(bits);
    EXPECT_TRUE(bits.GetAt(0));
    EXPECT_TRUE(bits.GetAt(1));
    EXPECT_FALSE(bits.GetAt(2));
    EXPECT_TRUE(bits.GetAt(4));
}

TEST(RestrictionProfile, MissingEntriesAreDenied)
{
    CRestrictionProfile p;
    EXPECT_TRUE(p.IsFeatureRestricted("KP.Alphas"));
    p.SetFeature("KP.Alphas", false);
    EXPECT_TRUE(p.IsFeatureRestricted("KP.Alphas"));
    p.SetFeature("KP.Alphas", true);
    EXPECT_FALSE(p.IsFeatureRestricted("KP.Alphas"));
    EXPECT_TRUE(p.IsFeatureRestricted("kp.alphas")); // names keep their case

    EXPECT_TRUE(p.IsResourceItemRestricted("KP.Edit", 1));
    p.RemoveResource("KP.Edit", All());
    EXPECT_EQ(p.FindResourceSet("KP.Edit"), nullptr);
    // The flag here means restricted, so false grants item 4; in SetFeature above, true is what
    // grants.
    p.SetResourceItem("KP.Edit", 4, false);
    EXPECT_FALSE(p.IsResourceItemRestricted("KP.Edit", 4));
    EXPECT_TRUE(p.IsResourceItemRestricted("KP.Edit", 5));
}

TEST(RestrictionProfile, CacheFollowsNewContent)
{
    CRestrictionProfile p;
    p.SetResource("IFB.Assign", List({{1, 3}}));
    EXPECT_FALSE(p.IsResourceItemRestricted("IFB.Assign", 2)); // now cached

    CRestrictionProfile other;
    other.SetResource("IFB.Assign", List({{7, 7}}));
    p.Assign(other);
    // Items 2 and 7 swap their answers, so a set still cached from the earlier lookup would fail
    // both checks.
    EXPECT_TRUE(p.IsResourceItemRestricted("IFB.Assign", 2));
    EXPECT_FALSE(p.IsResourceItemRestricted("IFB.Assign", 7));

    p.AddResource("IFB.Assign", List({{2, 2}}));
    EXPECT_FALSE(p.IsResourceItemRestricted("IFB.Assign", 2));
}

TEST(RestrictionProfile, UniteAndSubtractProfiles)
{
    CRestrictionProfile cls;
    cls.SetFeature("KP.Alphas", true);
    cls.SetResource("KP.Edit", List({{1, 10}}));
    CRestrictionProfile studio;
    studio.SetFeature("KP.Alphas", false);
    studio.SetResource("KP.Edit", List({{5, 6}}));
    studio.SetResource("PL.Edit", List({{2, 2}}));

    // The argument's feature value wins: granted in cls and denied in studio gives denied.
    const CRestrictionProfile u = cls.Unite(studio);
    EXPECT_TRUE(u.IsFeatureRestricted("KP.Alphas"));
    EXPECT_FALSE(u.IsResourceItemRestricted("PL.Edit", 2));

    const CRestrictionProfile d = cls.Subtract(studio);
    EXPECT_TRUE(d.IsFeatureRestricted("KP.Alphas")); // features are replaced, not subtracted
    EXPECT_TRUE(d.IsResourceItemRestricted("KP.Edit", 5));
    EXPECT_FALSE(d.IsResourceItemRestricted("KP.Edit", 4));
    EXPECT_EQ(d.FindResourceSet("PL.Edit"), nullptr);
}
