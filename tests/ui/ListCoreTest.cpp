/*
 * Checks how a tab-separated row text turns into cell texts and colour records, and how a list of
 * such rows is kept, found and sorted. The cell tests send a text through Build and compare the
 * result with records made by Expect, both using the same fixed system colours. The row and sort
 * tests mostly load a list through Fill, call Sort and read the keys back in display order. A list
 * works in standard mode, where rows are appended with a key, or in owner-data mode, where the row
 * count is set first and the key is the data row number. Most sort rules are run in both modes and
 * must give the same order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ui/ListModelCore.h"

namespace {

// Distinct system colours so that every rule shows which one it took.
SystemColors TestColors()
{
    SystemColors s;
    s.window = RgbRef(250, 251, 252);
    s.windowText = RgbRef(1, 2, 3);
    s.highlight = RgbRef(0, 96, 200);
    s.highlightText = RgbRef(254, 253, 252);
    s.buttonFace = RgbRef(230, 231, 232);
    s.buttonShadow = RgbRef(120, 121, 122);
    return s;
}

// Both vectors are indexed by column and have one entry per column, even for columns the row text
// has no cell for.
struct Built {
    std::vector<std::string> texts;
    std::vector<CellColors> records;
};

Built Build(std::string_view text, int columns, bool viewTint = false)
{
    Built b;
    // The "old" text makes it visible whether a column was written: it survives in columns that
    // got no cell.
    b.texts.assign(size_t(columns), "old");
    b.records.assign(size_t(columns), CellColors());
    BuildRowCells(text, TestColors(), viewTint, b.texts, b.records);
    return b;
}

// The record a cell gets from its own colours, with the blended selection.
CellColors Expect(uint32_t flags, ColorRef text, ColorRef back, ColorRef selText, uint8_t marker)
{
    // The selected backgrounds are made with the blend functions themselves, so a comparison shows
    // which colours were blended. The arithmetic of the blend is checked on its own with fixed
    // numbers further down.
    const SystemColors s = TestColors();
    CellColors r;
    r.flags = flags;
    r.text = text;
    r.background = back;
    r.selectedText = selText;
    r.selectedTextNoFocus = selText;
    r.selectedBackFocus = BlendFocused(back, s.highlight);
    r.selectedBackNoFocus = BlendUnfocused(back, s.highlight);
    r.marker = marker;
    return r;
}

} // namespace

// A leading control character is taken off the cell text and kept as the record's marker. Pending,
// locked and restricted markers also tint the cells to their right, whose own marker stays 0 if
// they have none. A stronger state replaces a weaker one, in the order restricted, locked,
// pending. Markers 1 and 2 change the text colour of their own cell and leave the row's background
// alone.
TEST(ListCells, MarkerGivesColourRecord)
{
    const SystemColors s = TestColors();
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> texts;
        std::vector<CellColors> records;
    };
    // Literals are split after an escape such as "\x04" because a hex escape swallows every hex
    // digit that follows: "\x04b" would be the single character 0x4B, not a marker and a letter.
    const Case cases[] = {
        {"plain", "abc", {"abc"}, {Expect(0x12, s.windowText, s.window, s.highlightText, 0)}},
        {"positive", "\x01Yes", {"Yes"}, {Expect(0x17, 0x008000, s.window, 0x00FF00, 1)}},
        {"negative", "\x02No", {"No"}, {Expect(0x33, 0x000080, s.window, 0x0000FF, 2)}},
        {"marker only", "\x01", {""}, {Expect(0x17, 0x008000, s.window, 0x00FF00, 1)}},
        {"no colour change", "\x03x", {"x"}, {Expect(0x12, s.windowText, s.window, s.highlightText, 3)}},
        {"sorts last", "\x06-", {"-"}, {Expect(0x1A, s.windowText, s.window, s.highlightText, 6)}},
        {"pending from second cell",
         "a\t\x04" "b\tc",
         {"a", "b", "c"},
         {Expect(0x12, s.windowText, s.window, s.highlightText, 0),
          Expect(0x13, s.windowText, 0xA0FFFF, 0x00FFFF, 4),
          Expect(0x13, s.windowText, 0xA0FFFF, 0x00FFFF, 0)}},
        {"locked row",
         "\x08" "a\tb",
         {"a", "b"},
         {Expect(0x12, s.windowText, 0xC0C0FF, 0xC0C0FF, 8), Expect(0x12, s.windowText, 0xC0C0FF, 0xC0C0FF, 0)}},
        {"restricted outranks locked",
         "\x11" "a\t\x08" "b",
         {"a", "b"},
         {Expect(0x12, s.windowText, 0xC0E0FF, 0xC0E0FF, 17), Expect(0x12, s.windowText, 0xC0E0FF, 0xC0E0FF, 8)}},
        {"locked outranks pending",
         "\x04" "a\t\x08" "b",
         {"a", "b"},
         {Expect(0x13, s.windowText, 0xA0FFFF, 0x00FFFF, 4), Expect(0x12, s.windowText, 0xC0C0FF, 0xC0C0FF, 8)}},
        {"greyed row", "\x05" "a", {"a"}, {Expect(0x12, s.buttonShadow, s.buttonFace, s.buttonFace, 5)}},
        {"own colour inside a pending row",
         "\x04" "a\t\x01" "b",
         {"a", "b"},
         {Expect(0x13, s.windowText, 0xA0FFFF, 0x00FFFF, 4), Expect(0x17, 0x008000, 0xA0FFFF, 0x00FF00, 1)}},
        {"own colour inside a locked row",
         "\x08" "a\t\x02" "b",
         {"a", "b"},
         {Expect(0x12, s.windowText, 0xC0C0FF, 0xC0C0FF, 8), Expect(0x33, 0x000080, 0xC0C0FF, 0x0000FF, 2)}},
        {"right-trimmed cells", "abc  \t x \r", {"abc", " x"},
         {Expect(0x12, s.windowText, s.window, s.highlightText, 0),
          Expect(0x12, s.windowText, s.window, s.highlightText, 0)}},
        {"cells beyond the columns are dropped", "a\tb\tc", {"a", "b"},
         {Expect(0x12, s.windowText, s.window, s.highlightText, 0),
          Expect(0x12, s.windowText, s.window, s.highlightText, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Built b = Build(c.text, int(c.texts.size()));
        EXPECT_EQ(b.texts, c.texts);
        // An ASSERT, as the loop below indexes both vectors and must not run when their sizes
        // differ.
        ASSERT_EQ(b.records.size(), c.records.size());
        for (size_t i = 0; i < c.records.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(b.records[i], c.records[i]);
        }
    }
}

TEST(ListCells, ColumnsWithoutCellKeepTextAndContinueTheRow)
{
    const SystemColors s = TestColors();
    {
        const Built b = Build("a", 3);
        EXPECT_EQ(b.texts, (std::vector<std::string>{"a", "old", "old"}));
        for (int i = 1; i < 3; ++i) {
            const CellColors& r = b.records[size_t(i)];
            EXPECT_EQ(r.flags, 0x12u);
            EXPECT_EQ(r.background, s.window);
            EXPECT_EQ(r.selectedBackFocus, s.highlight);
            // Columns without a cell take fixed selection colours: this value and the plain
            // highlight above are not blends with the window colour.
            EXPECT_EQ(r.selectedBackNoFocus, 0x802000u);
            EXPECT_EQ(r.selectedText, s.highlightText);
            EXPECT_EQ(r.selectedTextNoFocus, s.highlightText);
        }
    }
    {
        // After a pending mark the rest of the row is tinted, in the text
        // colour of the last cell that had text.
        const Built b = Build("\x04" "a\t\x01" "b", 3);
        // Two sources meet in this record: the text colour comes from the second cell's marker 1,
        // but the background and the selected text come from the pending state, so 0x00FFFF and
        // not that cell's 0x00FF00.
        const CellColors& r = b.records[2];
        EXPECT_EQ(r.flags, 0x13u);
        EXPECT_EQ(r.background, 0xA0FFFFu);
        EXPECT_EQ(r.text, 0x008000u);
        EXPECT_EQ(r.selectedText, 0x00FFFFu);
        EXPECT_EQ(r.selectedTextNoFocus, 0x00FFFFu);
    }
    {
        const Built b = Build("a", 2, true);
        const CellColors& r = b.records[1];
        EXPECT_EQ(r.flags, 0x13u);
        EXPECT_EQ(r.background, StateColor::ViewState);
        EXPECT_EQ(r.text, s.windowText);
        // Differs from a cell that has text: under the view tint that one takes the tint itself as
        // its selected text colour.
        EXPECT_EQ(r.selectedText, s.windowText);
    }
}

TEST(ListCells, ViewStateTintsEveryCell)
{
    const SystemColors s = TestColors();
    const Built b = Build("\x08" "a\t\x01" "b", 2, true);
    for (const CellColors& r : b.records) {
        // Masked to the two low bits because a marker may add flag bits of its own, as marker 1
        // does with 0x17 in the table above.
        EXPECT_EQ(r.flags & 0x03u, 0x03u);
        EXPECT_EQ(r.text, s.windowText);
        EXPECT_EQ(r.background, 0xFFE0FFu);
        EXPECT_EQ(r.selectedText, 0xFFE0FFu);
        EXPECT_EQ(r.selectedBackFocus, BlendFocused(0xFFE0FF, s.highlight));
    }
}

TEST(ListCells, LongTextIsCutAt255Characters)
{
    const Built b = Build(std::string(300, 'x'), 1);
    EXPECT_EQ(b.texts[0].size(), kMaxRowTextLength);
}

// The numbers follow (back + 7 * highlight) / 8 with focus and (back + 2 * highlight) / 3 without.
// For 10 and 200 that is 1410 / 8 = 176 and 410 / 3 = 136; rounding to nearest would give 137.
TEST(ListCells, BlendPerChannelWithIntegerDivision)
{
    struct Case { ColorRef back, highlight, focused, unfocused; };
    const Case cases[] = {
        {RgbRef(255, 255, 255), RgbRef(0, 0, 0), RgbRef(31, 31, 31), RgbRef(85, 85, 85)},
        {RgbRef(10, 20, 30), RgbRef(200, 100, 0), RgbRef(176, 90, 3), RgbRef(136, 73, 10)},
        {RgbRef(0, 0, 0), RgbRef(255, 255, 255), RgbRef(223, 223, 223), RgbRef(170, 170, 170)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BlendFocused(c.back, c.highlight), c.focused);
        EXPECT_EQ(BlendUnfocused(c.back, c.highlight), c.unfocused);
    }
}

// Reading skips leading blanks, takes a sign and stops at the first character that is no digit.
// Text without digits counts as 0, and a number too large is held at LLONG_MAX instead of wrapping
// round.
TEST(ListCells, SortNumbersReadLikeDecimalIntegers)
{
    struct Case { const char* text; long long value; };
    const Case cases[] = {{"12", 12}, {"  -7x", -7}, {"+3", 3}, {"abc", 0}, {"", 0},
                          {"99999999999999999999999", LLONG_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadSortInteger(c.text), c.value);
    }
    EXPECT_DOUBLE_EQ(ReadSortDecimal(" 1.25"), 1.25);
    // A real NaN compares false with every number, which would break the strict ordering a sort
    // relies on, so it has to read as 0.
    EXPECT_DOUBLE_EQ(ReadSortDecimal("nan"), 0.0);
    EXPECT_DOUBLE_EQ(ReadSortDecimal("-"), 0.0);
}

namespace {

// A list filled in either mode from the same row texts; key i for text i.
CListRows Fill(bool ownerData, int columns, const std::vector<std::string>& texts, bool viewTint = false)
{
    CListRows rows(ownerData);
    rows.SetColumnCount(columns);
    if (ownerData)
        rows.SetRowCount(int(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i) {
        // SetRowText wants a data row, while AppendRow returns a display row, so the standard mode
        // translates it through DataRowAt. In owner-data mode the rows already exist from
        // SetRowCount and the index is the data row.
        const int data = ownerData ? int(i) : rows.DataRowAt(rows.AppendRow(int(i)));
        rows.SetRowText(data, texts[i], TestColors(), viewTint);
    }
    return rows;
}

std::vector<int> KeysInOrder(const CListRows& rows)
{
    std::vector<int> keys;
    for (int r = 0; r < rows.GetRowCount(); ++r)
        keys.push_back(rows.KeyAt(r));
    return keys;
}

} // namespace

// Keys stay with their rows while display positions move: key 7 goes from position 1 to 0 and key
// 40 ends at 2. A missing key gives -1, a position past the end gives kNoRowKey, and a negative
// key is refused.
TEST(ListRows, RowsAreFoundByKeyAfterSorting)
{
    CListRows rows;
    rows.SetColumnCount(1);
    const int keys[] = {40, 7, 19};
    const char* texts[] = {"c", "a", "b"};
    for (int i = 0; i < 3; ++i)
        rows.SetRowText(rows.DataRowAt(rows.AppendRow(keys[i])), texts[i], TestColors(), false);
    EXPECT_EQ(rows.DisplayRowOfKey(7), 1);
    rows.Sort(ListSortKeys(), false);
    EXPECT_EQ(KeysInOrder(rows), (std::vector<int>{7, 19, 40}));
    EXPECT_EQ(rows.DisplayRowOfKey(40), 2);
    EXPECT_EQ(rows.CellText(rows.DisplayRowOfKey(19), 0), "b");
    EXPECT_EQ(rows.DisplayRowOfKey(8), -1);
    EXPECT_EQ(rows.KeyAt(3), kNoRowKey);
    EXPECT_EQ(rows.AppendRow(-2), -1);
}

// The tint is remembered along with the text, so switching it either way rebuilds a row whose text
// is the same. Without that the cells would keep their old background.
TEST(ListRows, UnchangedTextIsSkippedUntilTheTintChanges)
{
    CListRows rows;
    rows.SetColumnCount(2);
    const int data = rows.DataRowAt(rows.AppendRow(0));
    EXPECT_EQ(rows.SetRowText(data, "a\tb", TestColors(), false), CListRows::Update::Changed);
    EXPECT_EQ(rows.SetRowText(data, "a\tb", TestColors(), false), CListRows::Update::Unchanged);
    EXPECT_EQ(rows.SetRowText(data, "a\tb", TestColors(), true), CListRows::Update::Changed);
    EXPECT_EQ(rows.CellRecord(0, 0).background, StateColor::ViewState);
    EXPECT_EQ(rows.SetRowText(data, "a\tb", TestColors(), true), CListRows::Update::Unchanged);
    EXPECT_EQ(rows.SetRowText(data, "a\tb", TestColors(), false), CListRows::Update::Changed);
    EXPECT_EQ(rows.SetRowText(5, "x", TestColors(), false), CListRows::Update::NoRow);

    // Owner-data rows are always rebuilt.
    CListRows owner(true);
    owner.SetColumnCount(1);
    owner.SetRowCount(1);
    EXPECT_EQ(owner.SetRowText(0, "a", TestColors(), false), CListRows::Update::Changed);
    EXPECT_EQ(owner.SetRowText(0, "a", TestColors(), false), CListRows::Update::Changed);
}

// Shrinking removes data rows 2 and 3 from the map and keeps the order of the others. Growing adds
// data row 2 at the end with empty text, so its earlier "b" must not come back. A negative count
// and AppendRow are refused in this mode.
TEST(ListRows, OwnerDataRowMapStaysAPermutation)
{
    CListRows rows(true);
    rows.SetColumnCount(1);
    ASSERT_TRUE(rows.SetRowCount(4));
    const char* texts[] = {"d", "c", "b", "a"};
    for (int i = 0; i < 4; ++i)
        rows.SetRowText(i, texts[i], TestColors(), false);
    rows.Sort(ListSortKeys(), false);
    EXPECT_EQ(KeysInOrder(rows), (std::vector<int>{3, 2, 1, 0}));
    ASSERT_TRUE(rows.SetRowCount(2)); // rows 2 and 3 go; the others keep their places
    EXPECT_EQ(KeysInOrder(rows), (std::vector<int>{1, 0}));
    ASSERT_TRUE(rows.SetRowCount(3));
    EXPECT_EQ(KeysInOrder(rows), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(rows.CellText(2, 0), "");
    EXPECT_EQ(rows.DisplayRowOfKey(0), 1);
    EXPECT_FALSE(rows.SetRowCount(-1));
    EXPECT_EQ(rows.AppendRow(9), -1);
}

TEST(ListSort, ComparatorTable)
{
    struct Case {
        const char* name;
        uint32_t flags; // of column 0
        std::vector<std::string> texts;
        ListSortKeys keys;
        std::vector<int> order; // keys in display order
    };
    const ListSortKeys up;
    ListSortKeys down;
    down.primaryAscending = false;
    ListSortKeys bySecond;
    bySecond.primary = 1;
    bySecond.secondary = 0;
    ListSortKeys bySecondDown = bySecond;
    bySecondDown.secondaryAscending = false;
    ListSortKeys sameDown;
    sameDown.primaryAscending = false;
    sameDown.secondaryAscending = true;

    // Ascending numeric order puts the larger number first, yet equal numbers fall back to
    // ascending text: "05", "5a", "5b". Cells with marker 6 stay last whichever way the sort runs.
    // In a scroll flag column the direction swaps just Yes and No, and other cells follow in
    // ascending text.
    const Case cases[] = {
        {"text ascending is byte order", 0, {"9", "10", "a", "B"}, up, {1, 0, 3, 2}},
        {"text descending", 0, {"9", "10", "a", "B"}, down, {2, 3, 0, 1}},
        {"numeric ascending puts the larger first", ColumnFlag::Numeric, {"9", "10", "2"}, up, {1, 0, 2}},
        {"numeric descending", ColumnFlag::Numeric, {"9", "10", "2"}, down, {2, 0, 1}},
        {"equal numbers fall back to text", ColumnFlag::Numeric, {"5b", "5a", "05"}, up, {2, 1, 0}},
        {"sorts last in both directions", 0, {"\x06" "a", "b", "c"}, up, {1, 2, 0}},
        {"sorts last descending", 0, {"\x06" "a", "b", "c"}, down, {2, 1, 0}},
        {"scroll flags ascending", ColumnFlag::ScrollFlags, {"", "\x02No", "\x01Yes", "x"}, up, {2, 1, 0, 3}},
        {"scroll flags descending keep blanks last and text ascending",
         ColumnFlag::ScrollFlags, {"", "\x02No", "\x01Yes", "x"}, down, {1, 2, 0, 3}},
        {"equal rows by key in the primary direction", 0, {"a", "a", "a"}, down, {2, 1, 0}},
        {"secondary decides ties", 0, {"b\t1", "a\t1", "c\t0"}, bySecond, {2, 1, 0}},
        {"ties in both by key in the secondary direction", 0, {"a\t1", "a\t1", "b\t1"}, bySecondDown, {2, 1, 0}},
        {"primary equal to secondary uses the primary direction", 0, {"a", "a"}, sameDown, {1, 0}},
    };
    for (const Case& c : cases) {
        for (bool ownerData : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (ownerData ? " (owner data)" : " (standard)"));
            CListRows rows = Fill(ownerData, 2, c.texts);
            rows.SetColumnFlags(0, c.flags);
            rows.Sort(c.keys, false);
            EXPECT_EQ(KeysInOrder(rows), c.order);
        }
    }
}

// The same flag has an effect in one mode alone. Owner data compares values, largest first: 10, 2,
// 1.5, 1.25. The standard mode compares bytes, and as '.' sorts before '0' it gives 1.25, 1.5, 10,
// 2.
TEST(ListSort, DecimalSortOnlyInOwnerDataMode)
{
    const std::vector<std::string> texts = {"1.5", "1.25", "10", "2"};
    CListRows owner = Fill(true, 1, texts);
    owner.SetColumnFlags(0, ColumnFlag::Decimal);
    owner.Sort(ListSortKeys(), false);
    EXPECT_EQ(KeysInOrder(owner), (std::vector<int>{2, 3, 0, 1}));

    CListRows standard = Fill(false, 1, texts);
    standard.SetColumnFlags(0, ColumnFlag::Decimal);
    standard.Sort(ListSortKeys(), false);
    EXPECT_EQ(KeysInOrder(standard), (std::vector<int>{1, 0, 2, 3}));
}

// The groups come out as pending, unmarked, restricted, locked, with the normal sort inside each.
// Marker 1 forms no group of its own, so "e" follows "b" among the unmarked rows.
TEST(ListSort, GroupedSortOrdersByFirstCellMarker)
{
    const std::vector<std::string> texts = {"\x08" "a", "b", "\x11" "c", "\x04" "d", "\x04" "a", "\x01" "e"};
    for (bool ownerData : {false, true}) {
        SCOPED_TRACE(ownerData);
        CListRows rows = Fill(ownerData, 1, texts);
        rows.Sort(ListSortKeys(), true);
        EXPECT_EQ(KeysInOrder(rows), (std::vector<int>{4, 3, 1, 5, 2, 0}));
    }
}

// Rows 0 and 1 tie in text and key, so they keep their insertion order even in a descending sort.
// The second sort must give 2, 0, 1 without any trace of the first.
TEST(ListSort, StandardModeRestartsFromInsertionOrderAndIsStable)
{
    CListRows rows;
    rows.SetColumnCount(1);
    // Two rows with the same key keep the order they were added in.
    const char* texts[] = {"x", "x", "a"};
    const int keys[] = {5, 5, 9};
    for (int i = 0; i < 3; ++i)
        rows.SetRowText(rows.DataRowAt(rows.AppendRow(keys[i])), texts[i], TestColors(), false);
    ListSortKeys down;
    down.primaryAscending = false;
    rows.Sort(down, false);
    EXPECT_EQ(rows.DataRowAt(0), 0);
    EXPECT_EQ(rows.DataRowAt(1), 1);
    rows.Sort(ListSortKeys(), false);
    EXPECT_EQ(rows.DataRowAt(0), 2);
    EXPECT_EQ(rows.DataRowAt(1), 0);
    EXPECT_EQ(rows.DataRowAt(2), 1);
    EXPECT_EQ(rows.DisplayRowOfKey(5), 1); // the first row added with the key
}

// The flag and letter columns form just 15 pairs for 200 rows, so many rows tie on both sort
// columns and the key has to settle the order the same way in both modes.
TEST(ListSort, BothModesSortAlike)
{
    std::vector<std::string> texts;
    for (int i = 0; i < 200; ++i)
        texts.push_back(std::to_string((i * 37) % 23) + "\t" + (i % 3 == 0 ? "\x01Yes" : i % 3 == 1 ? "\x02No" : "") +
                        "\t" + std::string(1, char('a' + (i * 7) % 5)));
    ListSortKeys keys;
    keys.primary = 1;
    keys.secondary = 2;
    keys.secondaryAscending = false;
    for (bool grouped : {false, true}) {
        CListRows a = Fill(false, 3, texts);
        CListRows b = Fill(true, 3, texts);
        for (CListRows* rows : {&a, &b}) {
            rows->SetColumnFlags(0, ColumnFlag::Numeric);
            rows->SetColumnFlags(1, ColumnFlag::ScrollFlags);
            rows->Sort(keys, grouped);
        }
        EXPECT_EQ(KeysInOrder(a), KeysInOrder(b));
    }
}

// The sign of the distance is ignored. The period fits 250 - 10 * distance with a floor of 30: 10
// gives 150, 22 reaches the floor exactly, and 200 stays there.
TEST(ListSort, AutoScrollPeriod)
{
    struct Case { int distance, period; };
    const Case cases[] = {{-1, 240}, {1, 240}, {10, 150}, {-22, 30}, {25, 30}, {200, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(AutoScrollPeriodMs(c.distance), c.period);
    }
}
