/*
 * Checks how column widths, order and sort keys are kept in the settings and read back, for views
 * and for dialogs. The fixture points a LayoutStore at an in-test Registry; tests either save
 * through the write functions or plant raw values, then read and compare. A list has one header
 * item more than its columns, the filler, whose index equals the column count and which belongs
 * last. Views and dialogs differ in what they do when the column count no longer matches. The
 * remaining tests cover the order helpers, the header menu and the margin.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "platform/ByteIO.h"
#include "platform/Registry.h"
#include "ui/ColumnLayout.h"

namespace {

// Builds the stored form of an integer list, four bytes a value with the low byte first; -1
// becomes FF FF FF FF.
std::vector<uint8_t> Ints(const std::vector<int32_t>& values)
{
    ByteWriter out;
    for (int32_t v : values)
        out.u32le(uint32_t(v));
    return out.take();
}

// Stores the bit pattern of a float rather than a rounded number: 0.25 is 0x3E800000, written as
// 00 00 80 3E. NaN and infinity can be planted this way too.
std::vector<uint8_t> Floats(const std::vector<float>& values)
{
    ByteWriter out;
    for (float v : values)
        out.u32le(std::bit_cast<uint32_t>(v));
    return out.take();
}

} // namespace

// A scratch settings tree holding the layouts.
class LayoutFixture : public ::testing::Test {
protected:
    // The body runs after reg and store are constructed, so the pointer refers to a live registry
    // for the whole test.
    LayoutFixture() { store.registry = &reg; store.section = "Intercoms\\Main\\Users\\Ann\\Preferences"; }

    // Writes the values directly, past WriteViewLayout, so that a test can plant contents the
    // reader has to refuse. Without exact, an exact width value stored earlier stays as it was.
    void PutView(const std::string& key, const std::vector<float>& widths, const std::vector<int32_t>& order,
                 const std::vector<int32_t>* exact = nullptr)
    {
        reg.SetBinary(store.section, key + "(width)", Floats(widths));
        reg.SetBinary(store.section, key + "(order)", Ints(order));
        if (exact)
            reg.SetBinary(store.section, key + "(exact width)", Ints(*exact));
    }

    Registry reg;
    LayoutStore store;
    const std::string key = ViewLayoutKey(3, 1678, 2);
};

TEST(ColumnLayoutNames, KeysAndValueNames)
{
    EXPECT_EQ(ViewLayoutKey(3, 1678, 2), "(VIEW 3)(LIST 1678)(ITEM 2)");
    EXPECT_EQ(DialogLayoutPrefix(497), "(DIALOG ID 497)");
    EXPECT_EQ(DialogLayoutKey(497), "(DIALOG ID 497)(width)");
}

TEST_F(LayoutFixture, ViewLayoutRoundTrip)
{
    ColumnLayout saved;
    saved.fractions = {0.25f, 0.5f, 0.125f};
    saved.pixels = std::vector<int32_t>{100, -80, 50};
    // Three columns and the filler, index 3. Only 2, 0, 1 are stored, and the reader has to put
    // the 3 back at the end for the comparison below to hold.
    saved.order = {2, 0, 1, 3};
    saved.previousSize = 640;
    // The primary key is column 2, descending, and the secondary key is column 1, ascending.
    saved.sort = {2, 1, false, true};
    WriteViewLayout(store, key, saved);

    EXPECT_EQ(reg.GetBinary(store.section, key + "(order)"), Ints({2, 0, 1})); // the filler is not stored
    int32_t previous = 0;
    const auto layout = ReadViewLayout(store, key, 3, previous);
    ASSERT_TRUE(layout);
    EXPECT_EQ(previous, 640);
    EXPECT_EQ(layout->fractions, saved.fractions);
    EXPECT_EQ(layout->pixels, saved.pixels);
    EXPECT_EQ(layout->order, saved.order);
    EXPECT_EQ(layout->sort, saved.sort);
}

TEST_F(LayoutFixture, ViewLayoutIsDiscardedWhenTheColumnCountChanges)
{
    PutView(key, {0.2f, 0.3f}, {1, 0});
    int32_t previous = 0;
    // The same two stored columns are read with three counts; a view layout is taken only on an
    // exact match, neither cut nor extended.
    EXPECT_TRUE(ReadViewLayout(store, key, 2, previous));
    EXPECT_FALSE(ReadViewLayout(store, key, 3, previous));
    EXPECT_FALSE(ReadViewLayout(store, key, 1, previous));
}

TEST_F(LayoutFixture, PreviousSizeIsReadWithDefaultAndWrittenBack)
{
    int32_t previous = 0;
    EXPECT_FALSE(ReadViewLayout(store, key, 2, previous));
    // The size is delivered although no layout was found, and the default -1 replaces the 0 set
    // above.
    EXPECT_EQ(previous, -1);
    EXPECT_EQ(reg.GetInt(store.section, key + "(prevsize)"), -1);
}

TEST_F(LayoutFixture, ValuesFromTheSettingsAreChecked)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::vector<float> widths;
        std::vector<int32_t> order;
        bool usable;
    };
    // Read as three columns, so valid indexes are 0 to 2. One bad entry in either list makes the
    // whole layout unusable; a width of zero does not.
    const Case cases[] = {
        {"good", {0.2f, 0.3f, 0.1f}, {2, 0, 1}, true},
        {"zero width is a fraction", {0.0f, 0.3f, 0.1f}, {0, 1, 2}, true},
        {"repeated column", {0.2f, 0.3f, 0.1f}, {0, 0, 1}, false},
        {"column out of range", {0.2f, 0.3f, 0.1f}, {0, 1, 5}, false},
        {"negative column", {0.2f, 0.3f, 0.1f}, {0, -1, 1}, false},
        {"the filler among the columns", {0.2f, 0.3f, 0.1f}, {3, 0, 1}, false},
        {"negative fraction", {-0.2f, 0.3f, 0.1f}, {0, 1, 2}, false},
        {"not a number", {nan, 0.3f, 0.1f}, {0, 1, 2}, false},
        {"infinite", {0.2f, inf, 0.1f}, {0, 1, 2}, false},
        {"far too wide", {0.2f, 0.3f, kMaxWidthFraction * 2}, {0, 1, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutView(key, c.widths, c.order);
        int32_t previous = 0;
        EXPECT_EQ(ReadViewLayout(store, key, 3, previous).has_value(), c.usable);
    }

    // A value cut inside an entry counts as missing.
    reg.SetBinary(store.section, key + "(width)", std::vector<uint8_t>(11, 0));
    // Eleven bytes hold two whole floats and three bytes of a third.
    int32_t previous = 0;
    EXPECT_FALSE(ReadViewLayout(store, key, 3, previous));
}

TEST_F(LayoutFixture, ExactWidthsNegativeMeansHiddenOutOfRangeIsIgnored)
{
    const std::vector<int32_t> hidden = {120, -75, 0};
    PutView(key, {0.2f, 0.3f, 0.1f}, {0, 1, 2}, &hidden);
    int32_t previous = 0;
    auto layout = ReadViewLayout(store, key, 3, previous);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->pixels, hidden);

    // 1 << 30 is over a thousand million pixels. That one entry drops the whole exact list,
    // including the plausible 120 and -75.
    const std::vector<int32_t> wild = {120, -75, 1 << 30};
    PutView(key, {0.2f, 0.3f, 0.1f}, {0, 1, 2}, &wild);
    layout = ReadViewLayout(store, key, 3, previous);
    ASSERT_TRUE(layout); // the fractions still apply
    EXPECT_FALSE(layout->pixels);
}

TEST_F(LayoutFixture, SortColumnsOutsideTheListMeanColumnZero)
{
    PutView(key, {0.2f, 0.3f}, {0, 1});
    // The list has columns 0 and 1 only, so 7 falls back to 0 while the valid 1 is kept. The
    // secondary direction is left out on purpose and reads as ascending.
    reg.SetInt(store.section, key + "(primary sort)", 7);
    reg.SetInt(store.section, key + "(2ndary sort)", 1);
    reg.SetInt(store.section, key + "(primary sort asc)", 0);
    int32_t previous = 0;
    const auto layout = ReadViewLayout(store, key, 2, previous);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->sort, (ListSortKeys{0, 1, false, true}));
    // Missing sort values are written back with their defaults.
    EXPECT_EQ(reg.GetInt(store.section, key + "(2ndary sort asc)"), 1);
}

TEST_F(LayoutFixture, DialogLayoutsAreKeptAcrossColumnCounts)
{
    ColumnLayout saved;
    saved.fractions = {0.25f, 0.5f};
    saved.pixels = std::vector<int32_t>{100, -60};
    saved.order = {1, 0, 2};
    saved.sort = {1, 0, true, false};
    WriteDialogLayout(store, 497, saved);
    // Every header item is stored, the filler's width entries as zero.
    EXPECT_EQ(reg.GetBinary(store.section, "(DIALOG ID 497)(exact width)"), Ints({100, -60, 0}));
    EXPECT_EQ(reg.GetBinary(store.section, "(DIALOG ID 497)(order)"), Ints({1, 0, 2}));

    auto same = ReadDialogLayout(store, 497, 2);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->order, saved.order);
    EXPECT_EQ(same->pixels, saved.pixels);
    EXPECT_EQ(same->previousSize, -1);
    EXPECT_EQ(same->sort, saved.sort);

    // Fewer columns: the saved entries are taken as far as they go.
    auto fewer = ReadDialogLayout(store, 497, 1);
    ASSERT_TRUE(fewer);
    // One column and the filler make two positions, so the first two of the stored 1, 0, 2 are
    // used; they form a permutation of 0 and 1.
    EXPECT_EQ(fewer->order, (std::vector<int32_t>{1, 0}));
    reg.SetBinary(store.section, "(DIALOG ID 497)(order)", Ints({2, 0, 1}));
    EXPECT_FALSE(ReadDialogLayout(store, 497, 1)); // 2 is no position of a one-column list

    // Two columns more: the widths value (three entries) is too short and
    // the layout counts as missing.
    EXPECT_FALSE(ReadDialogLayout(store, 497, 4));
    // With enough widths, positions past the saved order keep their own index.
    reg.SetBinary(store.section, "(DIALOG ID 497)(width)", Floats({0.25f, 0.5f, 0.1f, 0.0f}));
    reg.SetBinary(store.section, "(DIALOG ID 497)(order)", Ints({1, 0}));
    auto more = ReadDialogLayout(store, 497, 3);
    ASSERT_TRUE(more);
    // Three columns and the filler need four positions. The stored 1, 0 cover the first two, and 2
    // and 3 are filled in as themselves.
    EXPECT_EQ(more->order, (std::vector<int32_t>{1, 0, 2, 3}));
    EXPECT_EQ(more->pixels, (std::vector<int32_t>{100, -60, 0}));
    reg.SetBinary(store.section, "(DIALOG ID 497)(exact width)", Ints({100, -60}));
    EXPECT_FALSE(ReadDialogLayout(store, 497, 3)->pixels); // two exact widths for three columns
}

TEST(ColumnLayoutOrder, FillerGoesLast)
{
    struct Case { std::vector<int32_t> in, out; };
    const Case cases[] = {
        {{0, 1, 2, 3}, {0, 1, 2, 3}},
        {{3, 0, 1, 2}, {0, 1, 2, 3}},
        {{1, 3, 2, 0}, {1, 2, 0, 3}},
        {{}, {}},
    };
    // The case is copied because PutFillerLast changes the vector in place. The filler is the
    // highest index: in 1, 3, 2, 0 the 3 moves to the end and the others keep their order.
    for (Case c : cases) {
        PutFillerLast(c.in);
        EXPECT_EQ(c.in, c.out);
    }
    EXPECT_TRUE(IsPermutation({2, 0, 1}));
    EXPECT_FALSE(IsPermutation({2, 2, 1}));
    EXPECT_FALSE(IsPermutation({0, 3}));
}

TEST(ColumnLayoutMenu, EntriesByClickedItemAndHiddenColumns)
{
    struct Case {
        const char* name;
        int item;
        std::vector<int> widths;
        bool hide;
        std::vector<int> hidden;
    };
    // Three widths make columns 0 to 2, so item 3 is the filler. A width of 0 marks a hidden
    // column: 0, 60, 0 lists columns 0 and 2.
    const Case cases[] = {
        {"real column, none hidden", 1, {50, 60, 70}, true, {}},
        {"filler, none hidden: no menu", 3, {50, 60, 70}, false, {}},
        {"filler with hidden columns", 3, {0, 60, 0}, false, {0, 2}},
        {"real column with a hidden one", 1, {50, 60, 0}, true, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HeaderMenu menu = BuildHeaderMenu(c.item, c.widths);
        EXPECT_EQ(menu.hideOffered, c.hide);
        EXPECT_EQ(menu.hiddenColumns, c.hidden);
        EXPECT_EQ(menu.Empty(), !c.hide && c.hidden.empty());
    }
}

TEST(ColumnLayoutMenu, MarginByScreenWidth)
{
    EXPECT_EQ(ColumnMarginForScreenWidth(800), 24);
    // The step lies just above 1024, which still gets the narrow margin.
    EXPECT_EQ(ColumnMarginForScreenWidth(1024), 24);
    EXPECT_EQ(ColumnMarginForScreenWidth(1025), 30);
}
