// Row bookkeeping of the list views, the printed report's pages, the
// firmware download checks and the remembered paste choices.

#include <gtest/gtest.h>

#include "ui/FirmwareGate.h"
#include "ui/ListReportLayout.h"
#include "ui/ListRowBook.h"
#include "ui/PasteScrollChoice.h"

// For code 1028 just the low word of the second argument counts: 0x30005 names item 5, while
// 0x10000 has a low word of 0 and so means every row. The item is compared for MarkRow alone.
TEST(ListRefresh, DecodesCodes)
{
    struct Case {
        const char* name;
        uintptr_t wParam;
        intptr_t lParam;
        RefreshAction action;
        int item;
    };
    const Case cases[] = {
        {"row", 1028, 5, RefreshAction::MarkRow, 5},
        {"row in low word only", 1028, 0x30005, RefreshAction::MarkRow, 5},
        {"every row", 1028, 0, RefreshAction::MarkAll, 0},
        {"high word only is every row", 1028, 0x10000, RefreshAction::MarkAll, 0},
        {"tick", 1025, 7, RefreshAction::RefreshMarked, 0},
        {"unknown", 1026, 5, RefreshAction::Ignore, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RefreshRequest request = DecodeRefresh(c.wParam, c.lParam);
        EXPECT_EQ(request.action, c.action);
        if (c.action == RefreshAction::MarkRow) {
            EXPECT_EQ(request.item, c.item);
        }
    }
}

// Items count from 1 to the view's row count, so with 10 rows 11, 0 and -3 are refused. Taking the
// changed rows also clears them, which is why the second take is empty.
TEST(ListRefresh, MarksOnlyItemsOfTheView)
{
    CBitArray rows(10);
    EXPECT_TRUE(MarkChangedRow(rows, 5, 10));
    EXPECT_FALSE(MarkChangedRow(rows, 11, 10));
    EXPECT_FALSE(MarkChangedRow(rows, 0, 10));
    EXPECT_FALSE(MarkChangedRow(rows, -3, 10));
    EXPECT_EQ(TakeChangedRows(rows, 10), std::vector<int>{5});
    EXPECT_TRUE(TakeChangedRows(rows, 10).empty());
}

// A count that differs from the array's size resizes the array and marks all of it: 10 against 12
// yields 12 marked rows, not just item 2.
TEST(ListRefresh, CountChangeMarksEveryRow)
{
    CBitArray rows(10);
    EXPECT_TRUE(MarkChangedRow(rows, 2, 12));
    EXPECT_EQ(rows.GetSize(), 12);
    EXPECT_EQ(TakeChangedRows(rows, 12).size(), 12u);
    // A take against another count marks (and takes) all of that count.
    EXPECT_EQ(TakeChangedRows(rows, 3), (std::vector<int>{1, 2, 3}));
}

// The remembered position counts from 1 and the returned key from 0, so 10 of 10 becomes 9.
// Positions outside the list, and an empty list, give key 0.
TEST(ListRefresh, RestoredFocusIncludesLastRow)
{
    struct Case {
        int remembered, rows, key;
    };
    const Case cases[] = {{1, 10, 0}, {5, 10, 4}, {10, 10, 9}, {11, 10, 0}, {0, 10, 0}, {-1, 10, 0}, {1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.remembered << " of " << c.rows);
        EXPECT_EQ(RestoredFocusKey(c.remembered, c.rows), c.key);
    }
}

// Own sizes are in tenths of a millimetre, length before width: 2500 and 1800 give 180 wide and
// 250 long. They count when both are set; otherwise the paper code decides. Without the
// orientation field even A4 is reported as unknown.
TEST(ListReport, PaperFromPrinterSettings)
{
    struct Case {
        const char* name;
        ReportPaperSettings paper;
        bool known;
        int width, length;
    };
    const Case cases[] = {
        {"no orientation field", {false, false, 0, 0, kPaperA4}, false, 0, 0},
        {"A4", {true, false, 0, 0, kPaperA4}, true, 210, 297},
        {"letter landscape", {true, true, 0, 0, kPaperLetter}, true, 279, 216},
        {"legal", {true, false, 0, 0, kPaperLegal}, true, 216, 356},
        {"own size", {true, false, 2500, 1800, 0}, true, 180, 250},
        {"only one own field", {true, false, 2500, 0, kPaperA4}, true, 210, 297},
        {"unknown paper", {true, false, 0, 0, 70}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int width = 0, length = 0;
        EXPECT_EQ(ListReportLayout::PaperMillimetres(c.paper, width, length), c.known);
        if (c.known) {
            EXPECT_EQ(width, c.width);
            EXPECT_EQ(length, c.length);
        }
    }
}

TEST(ListReport, MarginsAndRowsPerPage)
{
    ListReportLayout layout;
    const ReportDevice device{600, 1000, 100, 100};
    layout.SetPage(ReportPaperSettings{}, device);
    EXPECT_EQ(layout.leftMargin, 150);
    EXPECT_EQ(layout.printableWidth, 300);
    EXPECT_EQ(layout.topMargin, 25);
    // (1000 - 3*20 - 2*25 - 4*20) / 20
    layout.SetRows(120, 20, 20);
    // 810 / 20 is cut down to 40, as a half row is not printed; 120 rows then fill exactly 3
    // pages.
    EXPECT_EQ(layout.rowsPerPage, 40);
    EXPECT_EQ(layout.pageCount, 3);

    ReportPaperSettings a4{true, false, 0, 0, kPaperA4};
    layout.SetPage(a4, ReportDevice{800, 1100, 100, 100});
    // At 100 dots per inch 210 mm is 826 dots, cut down from 826.77. The 676 printable dots are
    // centred on the device's 800, which leaves 62, and 25 more make the left margin 87.
    EXPECT_EQ(layout.printableWidth, 676); // 826 - 150
    EXPECT_EQ(layout.leftMargin, 25 + (800 - 676) / 2);
    EXPECT_EQ(layout.topMargin, (1100 - 1069) / 2);
}

// Pages count from 1 and rows from 0, and the end row is one past the last printed. At 40 rows a
// page, 81 rows leave row 80 alone on page 3. An empty list still has one page.
TEST(ListReport, PagesCountRowsAndStopAtLastRow)
{
    ListReportLayout layout;
    layout.deviceHeight = 1000;
    layout.topMargin = 25;
    struct Case {
        const char* name;
        int rows, pages, lastPageFirst, lastPageEnd;
    };
    const Case cases[] = {
        {"120 rows", 120, 3, 80, 120},
        {"empty", 0, 1, 0, 0},
        {"one short page", 81, 3, 80, 81},
        {"exactly one page", 40, 1, 0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layout.SetRows(c.rows, 20, 20);
        EXPECT_EQ(layout.pageCount, c.pages);
        EXPECT_EQ(layout.FirstRowOfPage(c.pages), c.lastPageFirst);
        EXPECT_EQ(layout.EndRowOfPage(c.pages), c.lastPageEnd);
        // A page past the end prints nothing, never rows beyond the last.
        EXPECT_EQ(layout.FirstRowOfPage(c.pages + 1), layout.EndRowOfPage(c.pages + 1));
        // This page number times 40 rows does not fit in an int, so the end row must not depend on
        // that plain product.
        EXPECT_LE(layout.EndRowOfPage(0x7FFFFFFF), c.rows);
    }
    layout.deviceHeight = 10; // a tiny device still prints one row per page
    layout.SetRows(3, 20, 20);
    // The space left is negative, 10 - 60 - 50 - 80 = -180, so the rows per page are raised to 1,
    // which keeps the page count meaningful.
    EXPECT_EQ(layout.rowsPerPage, 1);
    EXPECT_EQ(layout.pageCount, 3);
}

// Body sizes outside 6 to 24 become 10, not the nearest limit. A column takes its longest text,
// heading included, plus 2, so "abcdefg" gives 9; with no text it is still 3.
TEST(ListReport, FontSizeColumnsAndCells)
{
    EXPECT_EQ(ListReportLayout::BodyFontSize(5), 10);
    EXPECT_EQ(ListReportLayout::BodyFontSize(6), 6);
    EXPECT_EQ(ListReportLayout::BodyFontSize(24), 24);
    EXPECT_EQ(ListReportLayout::BodyFontSize(25), 10);
    EXPECT_EQ(ListReportLayout::ColumnWidthChars("", {}), 3);
    EXPECT_EQ(ListReportLayout::ColumnWidthChars("Alpha", {"ab", "abcdefg"}), 9);
    struct Case {
        const char* text;
        uint32_t flags;
        const char* printed;
    };
    const Case cases[] = {{"LC", kCellDisabledMark, "--"}, {"TK", kCellDisabledMark | 1, "--"},
                          {"QV", kCellDisabledMark, "--"}, {"LC", 0x04, "LC"},
                          {"No", kCellDisabledMark, "No"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ListReportLayout::PrintedCell(c.text, c.flags), c.printed);
    }
}

TEST(FirmwareGate, Decisions)
{
    // Each block below starts from a fresh input, so its settings can't leak into the next. Within
    // a block they carry over between cases, and push_back keeps a copy that later changes don't
    // touch.
    auto base = [] {
        FirmwareGateInput in;
        in.selectedRows = 1;
        return in;
    };
    struct Case {
        const char* name;
        FirmwareGateInput input;
        FirmwareGateStep step;
        int code;
    };
    std::vector<Case> cases;
    {
        FirmwareGateInput in = base();
        in.restrictionsOn = true;
        in.restrictionsLoaded = false;
        cases.push_back({"restrictions not loaded", in, FirmwareGateStep::Restricted, 0});
        in.restrictionsLoaded = true;
        in.downloadFeatureAllowed = false;
        cases.push_back({"feature denied", in, FirmwareGateStep::Restricted, 0});
        in.downloadFeatureAllowed = true;
        cases.push_back({"feature granted", in, FirmwareGateStep::PickFile, 0});
    }
    {
        FirmwareGateInput in = base();
        in.viewOrServer = true;
        cases.push_back({"view or server", in, FirmwareGateStep::Nothing, 0});
        in = base();
        in.selectedRows = 0;
        cases.push_back({"nothing selected", in, FirmwareGateStep::Nothing, 0});
    }
    for (long variant : {0L, 1L, 2L, 3L}) {
        FirmwareGateInput in = base();
        in.viewKind = 2;
        in.variant = variant;
        cases.push_back({"ports", in, FirmwareGateStep::PickFile, variant == 1 ? 128 : variant == 2 ? 129 : 0});
    }
    {
        FirmwareGateInput in = base();
        in.viewKind = 9;
        cases.push_back({"keyboards", in, FirmwareGateStep::PickFile, 0});
        in.viewKind = 3;
        cases.push_back({"other kind", in, FirmwareGateStep::Nothing, 0});
    }
    {
        FirmwareGateInput in = base();
        in.viewKind = 1;
        // A slot is a bus expander flag and a card type. Type 0 counts as 1, so 0 and 1 agree on
        // one code, while 4 and 5 don't.
        in.selectedSlots = {{false, 0}, {false, 1}};
        in.selectedRows = 2;
        cases.push_back({"type 0 counts as 1", in, FirmwareGateStep::PickFile, 1});
        in.selectedSlots = {{false, 4}, {false, 5}};
        cases.push_back({"mixed types", in, FirmwareGateStep::MixedTypes, 0});
        // The slots are still the mixed 4 and 5, so the family flag must win over the type
        // comparison.
        in.familyFlag = true;
        cases.push_back({"family flag", in, FirmwareGateStep::Nothing, 0});
        in.familyFlag = false;
        // A bus expander takes code 3, or 7 with the new expander code, whatever type its slot
        // holds. Without the expander download the step is AskKla. Code 7 is also why it can be
        // selected together with a type 7 card.
        in.selectedSlots = {{true, 4}};
        in.selectedRows = 1;
        cases.push_back({"bus expander without 46", in, FirmwareGateStep::AskKla, 3});
        in.hasNewBusExpanderCode = true;
        cases.push_back({"new bus expander without 46", in, FirmwareGateStep::AskKla, 7});
        in.hasBusExpanderDownload = true;
        cases.push_back({"bus expander with 46", in, FirmwareGateStep::PickFile, 7});
        in.selectedSlots = {{true, 0}, {false, 7}};
        in.selectedRows = 2;
        cases.push_back({"bus expander and a type 7 card", in, FirmwareGateStep::PickFile, 7});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FirmwareGateResult result = DecideFirmwareDownload(c.input);
        EXPECT_EQ(result.step, c.step);
        if (c.step == FirmwareGateStep::PickFile || c.step == FirmwareGateStep::AskKla) {
            EXPECT_EQ(result.cardCode, c.code);
        }
    }
}

TEST(PasteScrollChoice, InitialSelection)
{
    PasteScrollChoice choice;
    // The position counts from 1 and the selected indexes from 0. It applies while no keys are
    // remembered; later the remembered 1 and 4 replace it, and 20 is dropped as out of range.
    EXPECT_EQ(InitialPasteSelection(choice, 3, 10), std::vector<int>{2});
    EXPECT_TRUE(InitialPasteSelection(choice, 11, 10).empty());
    choice.destinationKeys = {1, 4, 20};
    EXPECT_EQ(InitialPasteSelection(choice, 3, 10), (std::vector<int>{1, 4}));
    // The remembered keys are still set here, so this flag has to outrank them.
    choice.allDestinations = true;
    EXPECT_EQ(InitialPasteSelection(choice, 3, 4), (std::vector<int>{0, 1, 2, 3}));

    std::vector<int> many(1500);
    for (int i = 0; i < 1500; ++i)
        many[size_t(i)] = i;
    // Surplus keys are cut off; the list as a whole is not refused.
    StorePasteDestinations(choice, many);
    EXPECT_EQ(choice.destinationKeys.size(), size_t(kMaxPasteDestinations));

    PasteScrollChoice flags;
    EXPECT_FALSE(IsPasteScrollEnabled(3, flags));
    flags.pasteTrunk = true;
    EXPECT_TRUE(IsPasteScrollEnabled(3, flags));
    EXPECT_FALSE(IsPasteScrollEnabled(0, flags));
}
