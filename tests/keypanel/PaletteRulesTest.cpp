// The key assignment palette's rules: categories, listed and hidden items,
// sorts, scrolling, edge snapping and the stored settings.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "KeypanelFixture.h"
#include "SetupFixture.h"
#include "icom/Preferences.h"
#include "keypanel/PaletteRules.h"
#include "platform/Profile.h"

namespace {

// Checks the key assignment palette from its list of items to its stored window settings. A
// CPaletteList gets its entries from Fill or SetEntries; LoadTexts then sets texts and hidden
// marks, and the sorts and cells work on the entries. Scrolling, snapping and fitting are plain
// functions over counts and pixels that need no document. The settings tests go through the store
// behind Reg(), under a user name set for the test.
constexpr int kCapAutoTable = 44;
constexpr int kCapPanelPartyLines = 78;

// Hidden entries stay in the list with a mark, so tests of what the user sees have to filter them
// out.
std::vector<KeyAssn> Listed(const CPaletteList& list)
{
    std::vector<KeyAssn> out;
    for (const PaletteEntry& e : list.Entries())
        if (!e.hidden)
            out.push_back(e.assignment);
    return out;
}

PaletteEntry Entry(int number, const char* text) { return PaletteEntry{KeyAssn{0, uint16_t(number), 0}, text, false}; }

} // namespace

TEST_F(KeypanelFixture, PaletteCategoriesFollowItemCountsAndThePanelKeyKind)
{
    // With no items of these two sorts, their kinds drop out of the expected lists.
    Icom().numISOs = 0;
    Icom().numUPLResources = 0;
    struct Case {
        const char* name;
        int mode, keyKind;
        std::vector<int> kinds;
    };
    // Mode 1 narrows the list by key kind: 1 allows kind 2, while 0 and 2 both allow kind 0. The
    // order is the palette's own, with 14 between 2 and 3, so sorting the result by number would
    // break it.
    const Case cases[] = {
        {"keypanel: every kind with items, in table order", 0, 0, {0, 1, 2, 14, 3, 4, 6}},
        {"IFB key of a panel", 1, 1, {2}},
        {"port key of a panel", 1, 0, {0}},
        {"kind 2 key of a panel", 1, 2, {0}},
        {"any other kind limits nothing", 1, 7, {0, 1, 2, 14, 3, 4, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LocalPaletteCategories(Icom(), c.mode, c.keyKind), c.kinds);
    }
    // A narrowed list may be empty; it does not fall back to the full one as an unknown key kind
    // does.
    Icom().numIFBs = 0;
    EXPECT_TRUE(LocalPaletteCategories(Icom(), 1, 1).empty()) << "an IFB key without IFBs offers nothing";
}

TEST_F(KeypanelFixture, PaletteHidesSpecialFunctionsWithoutTheirCapabilities)
{
    CPaletteList list;
    // Filled once. The hidden marks are worked out by LoadTexts, which is why each capability
    // change below is followed by a new call.
    list.Fill(doc, ItemKind::SpecialFunction, 0, 4, 0);
    ASSERT_GE(list.Count(), 10);
    const auto shown = [&] {
        std::vector<int> numbers;
        for (const KeyAssn& a : Listed(list))
            numbers.push_back(a.number);
        return numbers;
    };
    const auto has = [](const std::vector<int>& v, int n) { return std::find(v.begin(), v.end(), n) != v.end(); };
    list.LoadTexts(doc, Icom(), {});
    EXPECT_FALSE(has(shown(), 8));
    EXPECT_FALSE(has(shown(), 9));
    EXPECT_TRUE(has(shown(), 7));
    // Function 8 depends on this capability and 9 on the next one, while 7 shows without either.
    Icom().SetCapability(kCapAutoTable, true);
    list.LoadTexts(doc, Icom(), {});
    EXPECT_TRUE(has(shown(), 8));
    EXPECT_FALSE(has(shown(), 9));
    Icom().SetCapability(kCapPanelPartyLines, true);
    list.LoadTexts(doc, Icom(), {});
    EXPECT_TRUE(has(shown(), 9));
}

TEST_F(KeypanelFixture, SuppressedDefaultAlphasAreHiddenUnlessAllAre)
{
    PaletteTextRules rules;
    rules.suppressDefaults = true;
    CPaletteList list;
    list.Fill(doc, ItemKind::PartyLine, 0, 4, 0);
    const int count = list.Count();
    ASSERT_GT(count, 3);
    list.LoadTexts(doc, Icom(), rules);
    EXPECT_EQ(int(Listed(list).size()), count) << "nothing but default alphas: the list is shown whole";

    // One alpha of its own ends the case where the whole list is shown, and entries with default
    // alphas are now hidden.
    SetAlpha(ItemKind::PartyLine, 3, "CREW");
    list.LoadTexts(doc, Icom(), rules);
    EXPECT_EQ(Listed(list), std::vector<KeyAssn>{PartyLine(3)});
    EXPECT_EQ(list.Entries()[2].text, "CREW");

    rules.suppressDefaults = false;
    list.LoadTexts(doc, Icom(), rules);
    EXPECT_EQ(int(Listed(list).size()), count);

    // Items of a trunked matrix are never left out for their default alpha.
    CPaletteList trunk;
    SetAlpha(ItemKind::Port, 5, "DESK");
    // The first entry belongs to intercom 2 and stays. Port 5 stays for its name, and port 6 is
    // hidden with its default alpha.
    trunk.SetEntries({{KeyAssn{0, 1, 2}, "", false}, {Port(5), "", false}, {Port(6), "", false}});
    rules.suppressDefaults = true;
    trunk.LoadTexts(doc, Icom(), rules);
    EXPECT_FALSE(trunk.Entries()[0].hidden);
    EXPECT_FALSE(trunk.Entries()[1].hidden);
    EXPECT_TRUE(trunk.Entries()[2].hidden);
}

TEST(PaletteRules, BothSortsAreStableForEqualKeys)
{
    CPaletteList list;
    // Equal texts arrive with the higher number first in the AAAA pair, so a sort that broke ties
    // by number would give 1, 2 and fail.
    list.SetEntries({Entry(4, "BBBB"), Entry(2, "AAAA"), Entry(9, "BBBB"), Entry(1, "AAAA"), Entry(3, "CCCC")});
    list.SortByAlpha();
    std::vector<int> order;
    for (const PaletteEntry& e : list.Entries())
        order.push_back(e.assignment.number);
    EXPECT_EQ(order, (std::vector<int>{2, 1, 4, 9, 3}));

    // Equal kind and number (two matrices) keep their order too.
    list.SetEntries({{KeyAssn{0, 5, 2}, "X", false}, {KeyAssn{0, 2, 0}, "Y", false}, {KeyAssn{0, 5, 1}, "Z", false}});
    list.SortByNumber();
    EXPECT_EQ(list.Entries()[0].assignment, (KeyAssn{0, 2, 0}));
    // Intercom 2 stays ahead of 1 as entered, since the intercom is not part of the sort key.
    EXPECT_EQ(list.Entries()[1].assignment, (KeyAssn{0, 5, 2}));
    EXPECT_EQ(list.Entries()[2].assignment, (KeyAssn{0, 5, 1}));

    // Cells skip hidden entries and end with empty assignments.
    list.SetEntries({Entry(1, "A"), {KeyAssn{0, 2, 0}, "B", true}, Entry(3, "C")});
    EXPECT_EQ(list.CellAssignments(0, 3), (std::vector<KeyAssn>{KeyAssn{0, 1, 0}, KeyAssn{0, 3, 0}, KeyAssn::Empty()}));
}

TEST(PaletteRules, ScrollingMovesByWholeRowsAndKeepsTheLastPage)
{
    // 20 entries at 1 x 6.
    const PaletteScrollBar bar = PaletteScrollState(20, 1, 6, 0);
    EXPECT_TRUE(bar.enabled);
    // The last first entry is 20 - 6 + 1 = 15, which shows entries 15 to 19 and leaves one row
    // blank.
    EXPECT_EQ(bar.maximum, 15);
    EXPECT_FALSE(PaletteScrollState(6, 1, 6, 0).enabled) << "everything fits";
    EXPECT_FALSE(PaletteScrollState(6, 2, 3, 0).enabled);
    struct Case {
        const char* name;
        int first;
        PaletteScroll action;
        int thumb, count, columns, rows, expected;
    };
    // A page is one row less than the grid, so the bottom row is seen again at the top: 0 + 5 = 5,
    // and 12 + 5 = 17 is cut to 15. With three columns, 30 entries make 10 rows, the last first
    // row is 10 - 4 + 1 = 7 and its entry 7 * 3 = 21. Fewer entries than rows give 0 and not a
    // negative start.
    const Case cases[] = {
        {"page down", 0, PaletteScroll::PageDown, 0, 20, 1, 6, 5},
        {"page down near the end", 12, PaletteScroll::PageDown, 0, 20, 1, 6, 15},
        {"bottom", 0, PaletteScroll::Bottom, 0, 20, 1, 6, 15},
        {"line up at the top", 0, PaletteScroll::LineUp, 0, 20, 1, 6, 0},
        {"thumb", 0, PaletteScroll::Thumb, 7, 20, 1, 6, 7},
        {"thumb beyond the end", 0, PaletteScroll::Thumb, 99, 20, 1, 6, 15},
        {"line down by a row of three", 3, PaletteScroll::LineDown, 0, 30, 3, 4, 6},
        {"bottom in rows of three", 0, PaletteScroll::Bottom, 0, 30, 3, 4, 21},
        {"fewer entries than rows", 0, PaletteScroll::Bottom, 0, 2, 1, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScrollPaletteFirst(c.first, c.action, c.thumb, c.count, c.columns, c.rows), c.expected);
    }
}

TEST(PaletteRules, DraggedEdgesSnapToWholeCells)
{
    // A 2 x 3 grid of 40 x 20 cells at (100, 100).
    const PaletteRect r{100, 100, 180, 160};
    // The default desktop of 2000 pixels is too large to matter; the cases that test a limit pass
    // their own rows or desktop.
    const auto snap = [&](int edges, PaletteRect dragged, int columns = 2, int rows = 3, int desktop = 2000) {
        return SnapPaletteSizing(edges, dragged, r, columns, rows, 40, 20, desktop, desktop);
    };
    struct Case {
        const char* name;
        PaletteSnap got;
        int columns, rows;
        PaletteRect rect;
    };
    // Growing takes more than a quarter cell, shrinking more than three quarters. With 20 pixel
    // rows, 5 pixels down do nothing and 6 add a row; 15 up do nothing and 16 remove one. Right by
    // 100 pixels is two columns of 40 and 20 left over, more than 10, hence three. The dragged
    // edge lands on a whole cell and the opposite one stays. A size over 1024 cells or the desktop
    // is refused whole: three columns already need 120 pixels against 110.
    const Case cases[] = {
        {"bottom down by a quarter cell: nothing", snap(PaletteEdge::Bottom, {100, 100, 180, 165}), 2, 3, r},
        {"bottom down by more than a quarter: a row", snap(PaletteEdge::Bottom, {100, 100, 180, 166}), 2, 4,
         {100, 100, 180, 180}},
        {"bottom up by less than three quarters: nothing", snap(PaletteEdge::Bottom, {100, 100, 180, 145}), 2, 3, r},
        {"bottom up by more than three quarters: a row less", snap(PaletteEdge::Bottom, {100, 100, 180, 144}), 2, 2,
         {100, 100, 180, 140}},
        {"right out by two and a half cells: three more", snap(PaletteEdge::Right, {100, 100, 280, 160}), 5, 3,
         {100, 100, 300, 160}},
        {"left out by one cell", snap(PaletteEdge::Left, {59, 100, 180, 160}), 3, 3, {60, 100, 180, 160}},
        {"top in by a cell", snap(PaletteEdge::Top, {100, 116, 180, 160}), 2, 2, {100, 120, 180, 160}},
        {"never below one column", snap(PaletteEdge::Right, {100, 100, 101, 160}), 1, 3, {100, 100, 140, 160}},
        {"never beyond 1024 cells", snap(PaletteEdge::Bottom, {100, 100, 180, 600}, 2, 512), 2, 512, r},
        {"never wider than the desktop", snap(PaletteEdge::Right, {100, 100, 400, 160}, 2, 3, 110), 2, 3, r},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got.columns, c.columns);
        EXPECT_EQ(c.got.rows, c.rows);
        EXPECT_EQ(c.got.rect, c.rect);
    }
    // The flag follows the grid and not the mouse: at 165 the edge had moved, but no row was
    // added.
    EXPECT_TRUE(snap(PaletteEdge::Bottom, {100, 100, 180, 166}).changed);
    EXPECT_FALSE(snap(PaletteEdge::Bottom, {100, 100, 180, 165}).changed);

    int columns = 10, rows = 10;
    // Nine rows take 450 of the 480 pixels. Eight columns would fill the 800 exactly, yet seven
    // are expected, so an exact fit is one too many.
    FitPaletteToScreen(columns, rows, 100, 50, 800, 480);
    EXPECT_EQ(columns, 7);
    EXPECT_EQ(rows, 9);
    // A larger font on a small screen keeps the old pixel size with fewer cells.
    columns = 4, rows = 8;
    // 4 * 60 = 240 pixels hold three columns of 80, and 8 * 24 = 192 hold six rows of 32. Four
    // columns of 80 would need 320 on a 300 pixel screen.
    KeepPalettePixelSize(columns, rows, 60, 24, 80, 32, 10, 30, 300, 260);
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(rows, 6);
}

// The settings lie under a key made from the current user. The constructor therefore stores the
// present name in its initializer list, which runs before the body switches to Desk, and the
// destructor puts it back.
class PaletteSettingsTest : public SetupFixture {
protected:
    PaletteSettingsTest() : m_user(CurrentUserName()) { SetCurrentUser("Desk"); }
    ~PaletteSettingsTest() override { SetCurrentUser(m_user); }
    std::string m_user;
    std::string Section() const { return std::string(kProfileRoot) + "\\" + CurrentUserKey() + "\\Preferences"; }
};

TEST_F(PaletteSettingsTest, SettingsAreSavedReloadedAndClampedOnLoad)
{
    // A first run: the defaults, written back at once.
    PaletteSettings first = LoadPaletteSettings();
    EXPECT_EQ(first.pointSize, 9);
    EXPECT_EQ(first.columns, 1);
    EXPECT_EQ(first.rows, 6);
    EXPECT_FALSE(first.placement);
    // Read straight from the store, to see that the load itself wrote the defaults.
    EXPECT_EQ(Reg().GetInt(Section(), "GridYSize"), 6);
    EXPECT_EQ(Reg().GetInt(Section(), "ShowingLists"), 1);

    PaletteSettings stored;
    stored.pointSize = 12;
    stored.columns = 4;
    stored.rows = 9;
    stored.placement = PaletteRect{30, 40, 230, 340};
    SavePaletteSettings(stored);
    const PaletteSettings back = LoadPaletteSettings();
    EXPECT_EQ(back.pointSize, 12);
    EXPECT_EQ(back.columns, 4);
    EXPECT_EQ(back.rows, 9);
    ASSERT_TRUE(back.placement);
    EXPECT_EQ(*back.placement, (PaletteRect{30, 40, 230, 340}));
    // The first run wrote 1 here; saving a settings object whose remaining fields keep their
    // initial values writes 0.
    EXPECT_EQ(Reg().GetInt(Section(), "ShowingLists"), 0);

    // Values edited by hand: whatever they say, at most 1024 cells of at
    // least 1 x 1 and a size the palette can show.
    struct Case {
        int points, columns, rows;
        int wantPoints, wantColumns, wantRows;
    };
    // Columns are limited to 1 to 1024 first, then rows to 1024 / columns: 2000 x 2000 gives 1024
    // x 1, and 32 x 64 gives 32 x 32. A point size that is not accepted becomes the default 9 and
    // not the nearest allowed one.
    const Case cases[] = {
        {500, 2000, 2000, 9, 1024, 1},
        {0, 0, 0, 9, 1, 1},
        {-3, 32, 64, 9, 32, 32},
        {14, -7, 1024, 14, 1, 1024},
        {36, 3, 5, 36, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        Reg().SetInt(Section(), "GridPtSize", c.points);
        Reg().SetInt(Section(), "GridXSize", c.columns);
        Reg().SetInt(Section(), "GridYSize", c.rows);
        const PaletteSettings s = LoadPaletteSettings();
        EXPECT_EQ(s.pointSize, c.wantPoints);
        EXPECT_EQ(s.columns, c.wantColumns);
        EXPECT_EQ(s.rows, c.wantRows);
        EXPECT_LE(s.columns * s.rows, kPaletteMaxCells);
    }
}

TEST(PaletteRules, OnlyAWholeSanePlacementRecordIsUsed)
{
    const auto record = EncodePalettePlacement(PaletteRect{10, 20, 110, 220});
    ASSERT_EQ(record.size(), 44u);
    ASSERT_TRUE(DecodePalettePlacement(record));
    EXPECT_EQ(*DecodePalettePlacement(record), (PaletteRect{10, 20, 110, 220}));

    // One byte too many, one too few and none at all are refused alike: the size must be exactly
    // 44.
    std::vector<uint8_t> longer(record.begin(), record.end());
    longer.push_back(0);
    EXPECT_FALSE(DecodePalettePlacement(longer));
    EXPECT_FALSE(DecodePalettePlacement(std::span(record).first(43)));
    EXPECT_FALSE(DecodePalettePlacement({}));
    auto wrongLength = record;
    // The record still has 44 bytes, but a first byte of 40 is enough for a refusal.
    wrongLength[0] = 40;
    EXPECT_FALSE(DecodePalettePlacement(wrongLength));
    EXPECT_FALSE(DecodePalettePlacement(EncodePalettePlacement(PaletteRect{110, 20, 10, 220}))) << "inverted";
    EXPECT_FALSE(DecodePalettePlacement(EncodePalettePlacement(PaletteRect{-2000000000, 0, 10, 220})));

    const PaletteRect desktop{0, 0, 1024, 768};
    // A partial overlap counts as touching. The next two lie wholly to the right of 1024 and
    // wholly above 0.
    EXPECT_TRUE(PlacementTouchesDesktop({1000, 700, 1200, 900}, desktop));
    EXPECT_FALSE(PlacementTouchesDesktop({1100, 10, 1300, 200}, desktop));
    EXPECT_FALSE(PlacementTouchesDesktop({10, -500, 200, -10}, desktop));
    // The rectangle is moved and keeps its 200 x 200: 1024 - 200 = 824 and 768 - 200 = 568. In the
    // next check the left edge goes from -50 to 0, and the right one with it from 150 to 200.
    EXPECT_EQ(ClampPlacementToDesktop({1000, 700, 1200, 900}, desktop), (PaletteRect{824, 568, 1024, 768}));
    EXPECT_EQ(ClampPlacementToDesktop({-50, 10, 150, 210}, desktop), (PaletteRect{0, 10, 200, 210}));
}
