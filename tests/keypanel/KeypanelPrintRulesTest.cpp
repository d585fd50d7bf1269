// Page geometry of the keypanel printouts as plain numbers: paper sizes,
// margins, strip rows, ports per page and page counts.

#include <gtest/gtest.h>

#include "keypanel/KeypanelPrintRules.h"

namespace {

// A 600 dpi printer on portrait A4: 4760 x 6814 printable pixels.
PrintDevice A4At600()
{
    PrintDevice d;
    d.width = 4760;
    d.height = 6814;
    const auto [w, h] = PaperSizeMm(PrintPaper::A4, false);
    d.paperWidthMm = w;
    d.paperHeightMm = h;
    return d;
}

} // namespace

TEST(KeypanelPrintRules, PaperSizesAndMargins)
{
    EXPECT_EQ(PaperSizeMm(PrintPaper::A4, false), (std::pair{210, 297}));
    EXPECT_EQ(PaperSizeMm(PrintPaper::Letter, true), (std::pair{279, 216}));
    EXPECT_EQ(PaperSizeMm(PrintPaper::Legal, false), (std::pair{216, 356}));
    EXPECT_EQ(PaperSizeMm(PrintPaper::A4, false, 2000, 1500), (std::pair{150, 200})) << "the printer's own lengths";
    EXPECT_EQ(PaperSizeMm(PrintPaper::Unknown, false), (std::pair{0, 0}));

    const PrintDevice a4 = A4At600();
    const PrintMargins strips = PageMargins(a4, true);
    EXPECT_EQ(strips.printableWidth, 4361); // paper less one inch
    EXPECT_EQ(strips.left, 199);
    EXPECT_EQ(strips.top, 199);
    const PrintMargins report = PageMargins(a4, false);
    EXPECT_EQ(report.printableWidth, 4061);
    EXPECT_EQ(report.left, 349 + 150);

    PrintDevice unknown = a4;
    unknown.paperWidthMm = unknown.paperHeightMm = 0;
    const PrintMargins u = PageMargins(unknown, false);
    EXPECT_EQ(u.left, 900);
    EXPECT_EQ(u.printableWidth, 4760 - 1800);
    EXPECT_EQ(u.top, 150);
}

TEST(KeypanelPrintRules, StripRowsPortsPerPageAndPageCounts)
{
    struct Case {
        const char* name;
        PrintPaper paper;
        bool landscape;
        int width;
        std::pair<int, int> rowsAndKeys;
    };
    const Case cases[] = {
        {"A4 portrait", PrintPaper::A4, false, 4760, {2, 8}},
        {"Letter landscape", PrintPaper::Letter, true, 6400, {2, 8}},
        {"Legal landscape is over 13 inches", PrintPaper::Legal, true, 8200, {1, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintDevice d;
        d.width = c.width;
        d.height = 4000;
        const auto [w, h] = PaperSizeMm(c.paper, c.landscape);
        d.paperWidthMm = w;
        d.paperHeightMm = h;
        EXPECT_EQ(StripRowsAndKeys(PageMargins(d, true).printableWidth, d.dpiX), c.rowsAndKeys);
    }

    const PrintDevice a4 = A4At600();
    const PrintMargins m = PageMargins(a4, true);
    EXPECT_EQ(StripPortsPerPage(a4, m, 100, 1, 2, 4), 1);
    EXPECT_EQ(StripPortsPerPage(a4, m, 100, 0, 2, 4), 2) << "compressed strips touch";
    EXPECT_EQ(StripPortsPerPage(a4, m, 100, 2, 2, 4), 1);
    EXPECT_EQ(StripPortsPerPage(a4, m, 100, 2, 2, 40), 1) << "at least one port a page";

    // The report: 4 setup pages fit three ports a page; 16 need two pages
    // for each group of ports.
    const PrintMargins r = PageMargins(a4, false);
    EXPECT_EQ(ReportPortsPerPage(a4, r, 100, 50, 1, 2, 4), 3);
    EXPECT_EQ(PrintPageCount(10, 3, ReportPagesPerPortBlock(4)), 4);
    EXPECT_EQ(ReportPagesPerPortBlock(16), 2);
    EXPECT_EQ(ReportPortsPerPage(a4, r, 100, 50, 1, 2, 16), 1);
    EXPECT_EQ(PrintPageCount(10, 1, ReportPagesPerPortBlock(16)), 20);
    EXPECT_EQ(PrintPageCount(0, 3, 1), 1) << "never no page";
    EXPECT_EQ(PrintMulDiv(600, 125, 1000), 75);
    EXPECT_EQ(PrintMulDiv(7, 1, 2), 4) << "rounds to the nearest";
}
