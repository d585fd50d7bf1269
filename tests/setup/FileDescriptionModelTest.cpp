// What the file description dialog lists and when it warns.

#include <gtest/gtest.h>

#include "setup/FileContents.h"
#include "setup/FileDescriptionModel.h"

TEST(FileDescription, RangeTexts)
{
    struct Case {
        const char* name;
        std::vector<int> numbers;
        const char* heading;
        std::vector<std::string> lines;
    };
    // Consecutive numbers collapse into a range, even just two of them, as in 7-8. No numbers give
    // no lines at all, not a bare heading, and an empty heading leaves out the colon.
    const Case cases[] = {
        {"empty", {}, "Alpha", {}},
        {"single", {7}, "", {"7"}},
        {"ranges", {1, 2, 3, 5, 7, 8}, "Alpha", {"Alpha: 1-3, 5, 7-8"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CFileDescriptionModel::RangeTexts(c.numbers, c.heading), c.lines);
    }
    // A long listing goes on over further rows, none longer than the limit.
    std::vector<int> odd;
    // The 200 odd numbers from 1 to 399 have no neighbours, so nothing collapses and the text must
    // wrap.
    for (int i = 1; i < 400; i += 2)
        odd.push_back(i);
    const auto lines = CFileDescriptionModel::RangeTexts(odd, "Description");
    ASSERT_GT(lines.size(), 1u);
    for (const auto& l : lines)
        EXPECT_LE(l.size(), CFileDescriptionModel::kMaxDetailLength + 1);
}

TEST(FileDescription, RowsAndWarning)
{
    CIntercom current;
    CFileContents contents(current);
    // Ports 1..48 with input alphas for ports 1..10.
    contents.GetBitArray(CFileContents::kGroupItems, 0)->SetSize(48);
    // Bits count from 0 and the listed numbers from 1, so bits 0 to 47 appear as 1-48.
    contents.GetBitArray(CFileContents::kGroupItems, 0)->SetRange(0, 48, true);
    contents.GetBitArray(CFileContents::kGroupAlphas, 0)->SetSize(48);
    contents.GetBitArray(CFileContents::kGroupAlphas, 0)->SetRange(0, 10, true);
    const auto rows = CFileDescriptionModel::BuildRows(contents);
    // One kind of item can take several rows: here the alphas come first, then the items
    // themselves.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].type, "Port");
    EXPECT_EQ(rows[0].maximum, "48");
    EXPECT_EQ(rows[0].details, "Alpha: 1-10");
    EXPECT_EQ(rows[1].details, "1-48");

    // The contents start as a copy of the current description, so nothing differs yet. The warning
    // appears once the port counts differ, and only while the last argument is true.
    EXPECT_FALSE(CFileDescriptionModel::ShowsWarning(contents, current, true));
    contents.SetPortCount(48);
    EXPECT_TRUE(CFileDescriptionModel::ShowsWarning(contents, current, true));
    EXPECT_FALSE(CFileDescriptionModel::ShowsWarning(contents, current, false));
    // Of the combinations tried, closing at once needs both flags to be false; either one alone
    // keeps the dialog open.
    EXPECT_TRUE(CFileDescriptionModel::ClosesAtOnce(false, false));
    EXPECT_FALSE(CFileDescriptionModel::ClosesAtOnce(true, false));
    EXPECT_FALSE(CFileDescriptionModel::ClosesAtOnce(false, true));
}
