// Page geometry of the keypanel printouts as plain numbers: paper sizes,
// margins, strip rows, ports per page and page counts.

#include <gtest/gtest.h>

#include "keypanel/KeypanelPrintRules.h"

namespace {

// A 600 dpi printer on portrait A4: 4760 x 6814 printable pixels.
PrintDevice A4At600()
{
    // dpiX keeps its default, on which the 600 dpi figures in the tests depend.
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
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(PaperSizeMm(PrintPaper::A4, false), (std::pair{210, 297}));
    EXPECT_EQ(PaperSizeMm(PrintPaper::Letter, true), (std::pair{279, 216}));
    EXPECT_EQ(PaperSizeMm(PrintPaper::Legal, false), (std::pair{216, 356}));
    // The extra lengths are tenths of a millimetre with the height first: 2000 and 1500 become 150
    // wide and 200 high.
    EXPECT_EQ(PaperSizeMm(PrintPaper::A4, false, 2000, 1500), (std::pair{150, 200})) << "the printer's own lengths";
    EXPECT_EQ(PaperSizeMm(PrintPaper::Unknown, false), (std::pair{0, 0}));

    const PrintDevice a4 = A4At600();
    // 210 mm at 600 dpi is 4961 pixels, and one inch less leaves 4361. Centred in the 4760 pixels
    // of the device that gives (4760 - 4361) / 2 = 199, rounded down.
    const PrintMargins strips = PageMargins(a4, true);
    EXPECT_EQ(strips.printableWidth, 4361); // paper less one inch
    EXPECT_EQ(strips.left, 199);
    EXPECT_EQ(strips.top, 199);
    // The report gives up another 300 pixels, 4961 - 900 = 4061, and its left edge is the centred
    // 349 plus 150.
    const PrintMargins report = PageMargins(a4, false);
    EXPECT_EQ(report.printableWidth, 4061);
    EXPECT_EQ(report.left, 349 + 150);

    PrintDevice unknown = a4;
    // Without a paper size the margins are fixed distances: 900 pixels on either side of the
    // device width and 150 at the top.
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
    // The printable width decides, and 13 inches are 7800 pixels at 600 dpi. Legal landscape is
    // 356 mm or 8409 pixels, less 600 is 7809, just over the limit. Letter landscape reaches 5991.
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
    // The fourth argument spaces the strips: at 0 two ports fit on the page, at 1 or 2 one does.
    // The result must not reach 0, since the page count is the number of ports divided by it.
    EXPECT_EQ(StripPortsPerPage(a4, m, 100, 1, 2, 4), 1);
    EXPECT_EQ(StripPortsPerPage(a4, m, 100, 0, 2, 4), 2) << "compressed strips touch";
    EXPECT_EQ(StripPortsPerPage(a4, m, 100, 2, 2, 4), 1);
    EXPECT_EQ(StripPortsPerPage(a4, m, 100, 2, 2, 40), 1) << "at least one port a page";

    // The report: 4 setup pages fit three ports a page; 16 need two pages
    // for each group of ports.
    const PrintMargins r = PageMargins(a4, false);
    EXPECT_EQ(ReportPortsPerPage(a4, r, 100, 50, 1, 2, 4), 3);
    // Ten ports at three a page round up to 4 groups of one page; below, ten groups of two pages
    // make 20.
    EXPECT_EQ(PrintPageCount(10, 3, ReportPagesPerPortBlock(4)), 4);
    EXPECT_EQ(ReportPagesPerPortBlock(16), 2);
    EXPECT_EQ(ReportPortsPerPage(a4, r, 100, 50, 1, 2, 16), 1);
    EXPECT_EQ(PrintPageCount(10, 1, ReportPagesPerPortBlock(16)), 20);
    EXPECT_EQ(PrintPageCount(0, 3, 1), 1) << "never no page";
    EXPECT_EQ(PrintMulDiv(600, 125, 1000), 75);
    EXPECT_EQ(PrintMulDiv(7, 1, 2), 4) << "rounds to the nearest";
}

TEST(KeypanelPrintRules, ReportLinesAndHeaders)
{
    // A line is the 5 character key column and four groups, each one blank plus four cells of the
    // alpha length and a blank. For 6 that is 5 + 4 * (1 + 4 * 7) = 121.
    EXPECT_EQ(ReportTemplateLine(6).size(), 121u);
    EXPECT_EQ(ReportTemplateLine(8).size(), 153u);
    EXPECT_EQ(ReportTemplateLine(4).size(), 89u);
    EXPECT_EQ(ReportTemplateLine(5), ReportTemplateLine(4)) << "other lengths print as 4";
    EXPECT_EQ(ReportTemplateLine(6).substr(0, 20), " KEY  WWWWWW WWWWWW ");
    struct Case {
        int length, group;
        const char* text;
    };
    // Group g heads keys 4g - 3 to 4g, so group 3 starts at 9. Each text is as wide as a group of
    // the template line, 29 characters at length 6; another width would shift the numbers off
    // their columns.
    const Case cases[] = {
        {6, 1, "    1      2      3      4   "},
        {8, 1, "     1        2        3        4    "},
        {4, 1, "   1    2    3    4  "},
        {4, 3, "   9   10   11   12  "},
        {6, 4, "   13     14     15     16   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Element 0 is the key column, which is why groups count from 1.
        EXPECT_EQ(ReportKeyHeader(c.length)[size_t(c.group)], c.text);
    }
    EXPECT_EQ(ReportKeyHeader(6)[0], " KEY ");
    // A single listen level prints without a number, and the label keeps its width either way.
    EXPECT_EQ(ReportListenLabel(0, 1), "   L  ");
    EXPECT_EQ(ReportListenLabel(1, 2), "  L1  ");
    EXPECT_EQ(ReportTalkLabel(3), "  T3  ");
}

TEST(KeypanelPrintRules, WhatEachPagePrints)
{
    struct Case {
        const char* name;
        int page, perPage, perBlock, ports, setupPages;
        ReportPageContent expected;
    };
    // Pages count from 1 and the ends are exclusive. Page 3 with three ports a page would end at 9
    // but is cut to the 7 ports. With two pages per block, pages 3 and 4 both fall in block (page
    // - 1) / 2 = 1, so the same ports come twice with different setup pages. Past the last port
    // both bounds become the port count, an empty range.
    const Case cases[] = {
        {"one page per group", 2, 3, 1, 7, 4, {3, 6, 0, 4}},
        {"the last group is short", 3, 3, 1, 7, 4, {6, 7, 0, 4}},
        {"16 setup pages: odd pages print 1-8", 3, 2, 2, 5, 16, {2, 4, 0, 8}},
        {"16 setup pages: even pages 9-16 of the same ports", 4, 2, 2, 5, 16, {2, 4, 8, 16}},
        {"past the ports prints none", 9, 2, 1, 5, 4, {5, 5, 0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReportPageContent got = ReportPage(c.page, c.perPage, c.perBlock, c.ports, c.setupPages);
        EXPECT_EQ(got.firstPort, c.expected.firstPort);
        EXPECT_EQ(got.endPort, c.expected.endPort);
        EXPECT_EQ(got.firstSetupPage, c.expected.firstSetupPage);
        EXPECT_EQ(got.endSetupPage, c.expected.endSetupPage);
    }
    EXPECT_EQ(StripPagePorts(2, 4, 6), std::make_pair(4, 6));
    EXPECT_EQ(StripPagePorts(3, 4, 6), std::make_pair(6, 6));
}

TEST(KeypanelPrintRules, StripCellsRowsAndFonts)
{
    EXPECT_EQ(StripCellOf(25, 5).widthMilli, 650);
    EXPECT_EQ(StripCellOf(25, 5).heightMilli, 450);
    EXPECT_EQ(StripCellOf(25, 5).printedKeys, 4);
    EXPECT_EQ(StripCellOf(57, 5).heightMilli, 375);
    EXPECT_EQ(StripCellOf(57, 5).printedKeys, 4);
    EXPECT_EQ(StripCellOf(10, 16).widthMilli, 800);
    EXPECT_EQ(StripCellOf(10, 16).printedKeys, 16);

    constexpr int dpi = 600;
    // 800 thousandths of an inch at 600 dpi are 480 pixels, so 8 keys need 3840 and 16 need 7680.
    const int cell = dpi * 800 / 1000;
    struct Case {
        const char* name;
        int keys, stripKeys, stripRows, printableWidth;
        int rows, perRow;
    };
    // Seven inches are 4200 pixels. Twelve keys need 5760 and are split 6 and 6 there, but fit in
    // one row of 7200. Of 20 keys, two rows of 8 print 16.
    const Case cases[] = {
        {"16 keys under 13 inches: two rows of 8", 16, 8, 2, 7 * dpi, 2, 8},
        {"16 keys on wide paper: one row", 16, 16, 1, 14 * dpi, 1, 16},
        {"8 keys: one row", 8, 8, 2, 7 * dpi, 1, 8},
        {"12 keys too wide for one row: halves", 12, 8, 2, 7 * dpi, 2, 6},
        {"12 keys that fit: one row", 12, 8, 2, 12 * dpi, 1, 12},
        {"20 keys: keys past two rows are not printed", 20, 8, 2, 7 * dpi, 2, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StripLayout layout = StripLayoutOf(c.keys, c.stripKeys, c.stripRows, cell, c.printableWidth, dpi);
        EXPECT_EQ(layout.rows, c.rows);
        EXPECT_EQ(layout.keysPerRow, c.perRow);
    }
    // A size that is not accepted is replaced: 30 becomes 10 on strips, and -1 or 5 becomes 0 in
    // the report.
    EXPECT_EQ(StripFontPoints(30), 10);
    EXPECT_EQ(StripFontPoints(12), 12);
    EXPECT_EQ(ReportFontPoints(-1), 0);
    EXPECT_EQ(ReportFontPoints(24), 24);
    EXPECT_EQ(ReportFontPoints(5), 0);
}
