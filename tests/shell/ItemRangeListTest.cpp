/*
 * Feeds item numbers into an ItemRangeList and compares the rows that reach a recording sink.
 * Consecutive numbers gather into ranges such as 1-3, and Finish writes out what is still open.
 * Long rows are cut at commas with the heading repeated, and in per-item mode a row carries a
 * single number with its alpha. The tests call Init first, then set the public fields, add the
 * items and finish.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "shell/ItemRangeList.h"

namespace {
struct RowSink : ItemRangeSink {
    std::vector<std::string> rows;
    std::map<std::pair<int, int>, std::string> alphas;
    void AddRow(const std::string& text) override { rows.push_back(text); }
    std::string ItemAlpha(int kind, int number) const override
    {
        // An alpha that was not prepared shows as a question mark, so a lookup under the wrong
        // kind or number is visible in the row.
        auto it = alphas.find({kind, number});
        return it == alphas.end() ? std::string("?") : it->second;
    }
};

// Items of one kind; 0 stands for a skipped number (closes the range).
std::vector<std::string> Rows(int variant, int count, const std::vector<int>& items, bool perItem = false,
                              const char* heading = "Party Line", int kind = 1)
{
    RowSink sink;
    ItemRangeList list;
    // Init selects the word after the heading: Alpha, Description or none.
    list.Init(variant);
    list.list = &sink;
    list.perItem = perItem;
    list.count = count;
    for (int n : items) {
        if (n == 0)
            list.CloseRange();
        else
            list.AddItem(n, kind, heading);
    }
    // Without this the last range would stay in the list and never reach the sink.
    list.Finish();
    return sink.rows;
}
} // namespace

TEST(ItemRangeList, RangeRows)
{
    struct Case {
        const char* name;
        int variant;
        int count;
        std::vector<int> items;
        std::vector<std::string> rows;
    };
    // A gap splits a range with or without CloseRange, and ALL needs the full count of items. In
    // the wrapped row the comma after 13 is the 22nd character and the one after 15 the 26th, so
    // the first cut falls after 15. In the next piece the comma after 27 is exactly the 23rd and
    // ends it. The literal with the \x01 mark is split because the A of ALL would otherwise be
    // read as a further hex digit.
    const Case cases[] = {
        {"ranges", ItemRangeList::kAlphas, 10, {1, 2, 3, 0, 5}, {"Party Line Alpha\t1-3, 5"}},
        {"gap without CloseRange", ItemRangeList::kAlphas, 10, {1, 2, 3, 5}, {"Party Line Alpha\t1-3, 5"}},
        {"single", ItemRangeList::kDescriptions, 10, {7}, {"Party Line Description\t7"}},
        {"record word empty", ItemRangeList::kRecords, 10, {2, 3}, {"Party Line\t2-3"}},
        {"nothing added", ItemRangeList::kAlphas, 10, {}, {}},
        {"all of 64", ItemRangeList::kAlphas, 64, [] { std::vector<int> v; for (int i = 1; i <= 64; ++i) v.push_back(i); return v; }(),
         {"Party Line Alpha\t\x01" "ALL (1-64)"}},
        {"all but the last is no ALL", ItemRangeList::kAlphas, 64, {1, 2, 3}, {"Party Line Alpha\t1-3"}},
        // 1,3,5,...: "1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21" is 41 characters.
        {"wrapped after the comma past 23 characters",
         ItemRangeList::kAlphas,
         100,
         {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29},
         {"Party Line Alpha\t1, 3, 5, 7, 9, 11, 13, 15", "Party Line Alpha\t17, 19, 21, 23, 25, 27", "Party Line Alpha\t29"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Rows(c.variant, c.count, c.items), c.rows);
    }
}

TEST(ItemRangeList, WrapRowPieces)
{
    struct Case {
        const char* name;
        std::string row;
        std::vector<std::string> rows;
    };
    // The limit of 40 counts heading and tab: "Keypanel" and its tab are 9 characters, and 31 more
    // fill the row. At a cut the comma and the blank after it are dropped.
    const Case cases[] = {
        {"40 characters stay whole", "Keypanel\t" + std::string(31, 'x'), {"Keypanel\t" + std::string(31, 'x')}},
        // The comma at the 23rd character ends the piece there.
        {"comma as 23rd character", "H\t1234567890123456789012, 45678901234567890",
         {"H\t1234567890123456789012", "H\t45678901234567890"}},
        {"no comma: one long piece", "H\t" + std::string(50, '9'), {"H\t" + std::string(50, '9')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RowSink sink;
        ItemRangeList::WrapRow(c.row, sink);
        EXPECT_EQ(sink.rows, c.rows);
        // Looks at the first character after the last tab, where a cut on the wrong side of the
        // comma would leave it.
        for (const auto& r : sink.rows)
            EXPECT_NE(r.substr(r.rfind('\t') + 1, 1), ",");
    }
}

TEST(ItemRangeList, PerItemRowsCarryNumberAndAlpha)
{
    struct Case {
        const char* name;
        int kind;
        const char* heading;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"own alpha", 1, "Party Line", {"Party Line Alpha\t003\tPL03", "Party Line Alpha\t012\tPL12"}},
        {"port alpha of a per-port kind", 35, "Keypanel", {"Keypanel Alpha\t003\tP003", "Keypanel Alpha\t012\tP012"}},
        {"no alpha column", 31, "Key Label", {"Key Label Alpha\t003", "Key Label Alpha\t012"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RowSink sink;
        // Keyed by kind and number. Kind 35 has no entry of its own, so P003 in its row proves
        // that the alpha was taken from port 3 of kind 0.
        sink.alphas = {{{1, 3}, "PL03"}, {{1, 12}, "PL12"}, {{0, 3}, "P003"}, {{0, 12}, "P012"}};
        ItemRangeList list;
        list.Init(ItemRangeList::kAlphas);
        list.list = &sink;
        list.perItem = true;
        list.count = 12;
        list.AddItem(3, c.kind, c.heading);
        // Closing the range between the two items must not add an empty row.
        list.CloseRange();
        list.AddItem(12, c.kind, c.heading);
        list.Finish();
        EXPECT_EQ(sink.rows, c.rows);
    }
}

TEST(ItemRangeList, CountColumnAndTextOnlyMode)
{
    ItemRangeList list;
    list.Init(ItemRangeList::kAlphas);
    list.withCount = true;
    // The count column shows this value, not the two items added.
    list.count = 9;
    list.AddItem(4, 2, "IFB");
    list.AddItem(5, 2, "IFB");
    list.Finish();
    // No sink: the texts are built all the same.
    EXPECT_EQ(list.RowText(), "IFB Alpha\t9\t");
    EXPECT_EQ(list.RangesText(), "4-5");
    // A second Init has to clear the ranges of the run before, so that one list can be used again.
    list.Init(ItemRangeList::kRecords);
    EXPECT_EQ(list.RangesText(), "");
    EXPECT_EQ(list.VariantWord(), "");
}
