// The panel reports' page geometry without a printer: margins from the
// paper, the body size setting, the fitting step, panels a page and pages,
// and the two-row report's captions and key lines.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "panels/PanelKeyRules.h"
#include "panels/PanelReportLayout.h"

TEST(PanelReportLayout, MarginsFromThePaper)
{
    struct Case {
        const char* name;
        PanelReportDevice device;
        ReportPaper paper;
        ReportMargins margins;
    };
    const PanelReportDevice a4{4760, 6800, 600, 600};
    // Without a size known: 3/4 inch left, the width less 1.5 inch, 1/4 inch top.
    const ReportMargins fixed{450, 3860, 150};
    const Case cases[] = {
        {"A4 by its code", a4, {true, false, 0, 0, PaperCode::A4}, {500, 4060, 192}},
        {"envelope code, no dimensions", a4, {true, false, 0, 0, 20}, fixed},
        {"no orientation", a4, {false, false, 0, 0, PaperCode::A4}, fixed},
        {"explicit dimensions before the code", a4, {true, false, 2000, 3000, 20}, {618, 3824, 157}},
        {"Letter landscape", {6400, 4900, 600, 600}, {true, true, 0, 0, PaperCode::Letter}, {505, 5690, 199}},
        {"Legal", {4800, 8200, 600, 600}, {true, false, 0, 0, PaperCode::Legal}, {449, 4202, 195}},
        // Paper wider than the printable area: the width stops at it.
        {"narrow device", {3000, 6800, 600, 600}, {true, false, 0, 0, PaperCode::A4}, {150, 3000, 192}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReportMarginsOf(c.device, c.paper), c.margins);
    }
}

TEST(PanelReportLayout, FixedBodySizeOnlyFromSixToTwentyFour)
{
    const std::pair<int, int> cases[] = {{10, 10}, {6, 6}, {24, 24}, {5, 0}, {25, 0}, {30, 0}, {-1, 0}, {0, 0}};
    for (const auto& [setting, points] : cases)
        EXPECT_EQ(ReportFixedBodyPoints(setting), points) << setting;
}

TEST(PanelReportLayout, PanelsPerPageAndPages)
{
    // Page 1000 high, margins 20, header 10: room 1000 + 1.5 lines - 40 - 40.
    EXPECT_EQ(ReportPanelsPerPage(ReportMetrics{1000, 20, 10, 8}, kTwoRowReportBlockLines), 3);
    EXPECT_EQ(ReportPanelsPerPage(ReportMetrics{1000, 20, 10, 10}, kDMTReportBlockLines), 3);
    // A block taller than the page still prints one panel a page.
    EXPECT_EQ(ReportPanelsPerPage(ReportMetrics{100, 20, 10, 10}, kTwoRowReportBlockLines), 1);

    struct Case { int panels, perPage, pages, lastPage, first, last; };
    const Case cases[] = {
        {15, 3, 5, 5, 13, 15}, // the two-row report: page 5 holds 13-15
        {10, 4, 3, 3, 9, 10},  // the DMT-102 report
        {2, 4, 1, 1, 1, 2},    // fewer panels than a page: one page
        {0, 4, 1, 1, 1, 0},    // no panels: one page with none
        {5, 0, 5, 5, 5, 5},    // at least one panel a page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panels);
        EXPECT_EQ(ReportPageCount(c.panels, c.perPage), c.pages);
        EXPECT_EQ(ReportPanelsOnPage(c.lastPage, c.perPage, c.panels), std::make_pair(c.first, c.last));
    }
}

TEST(PanelReportLayout, FittingNarrowsThenPacksOneMoreBlock)
{
    const ReportMetrics little{1000, 20, 10, 8};
    // Characters wider than the measure line allows: narrower by target / measured.
    ReportFitStep step = NextReportFit(10, 12.5, little, kTwoRowReportBlockLines);
    EXPECT_FALSE(step.done);
    EXPECT_DOUBLE_EQ(step.scale, 0.8);
    // Three blocks of 300 in a room of 932: 32 left, below 76 % of a block.
    step = NextReportFit(10, 9.5, little, kTwoRowReportBlockLines);
    EXPECT_TRUE(step.done);
    // Lines of 9: two blocks of 337.5 in 933.5 leave 258.5, at least 76 %;
    // the font shrinks by 258.5 / 337.5 and a third block fits.
    ReportMetrics roomy{1000, 20, 10, 9};
    EXPECT_EQ(ReportPanelsPerPage(roomy, kTwoRowReportBlockLines), 2);
    step = NextReportFit(10, 9.5, roomy, kTwoRowReportBlockLines);
    ASSERT_FALSE(step.done);
    EXPECT_NEAR(step.scale, 258.5 / 337.5, 1e-9);
    roomy.lineHeight *= step.scale;
    EXPECT_EQ(ReportPanelsPerPage(roomy, kTwoRowReportBlockLines), 3);
}

TEST(PanelReportLayout, TwoRowCaptionsNameThePhysicalPanels)
{
    struct Case {
        PanelFamily family;
        bool firstSet;
        int page;
        std::array<uint32_t, 4> map;
        const char* caption;
    };
    const Case cases[] = {
        {PanelFamily::MFL32, true, 1, {0, 255, 0, 3}, "Input Page 1 : Main : Exp2"},
        {PanelFamily::MFL32, false, 8, {0, 255, 255, 255}, "Output Page 8"},
        {PanelFamily::RWS32, true, 2, {0, 1, 255, 255}, "PGM Page 2 : Exp1"},
        {PanelFamily::RWS32, false, 4, {3, 3, 3, 3}, "IFB Page 4 : Main : Exp1 : Exp2 : Exp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(TwoRowReportCaption(c.family, c.firstSet, c.page, c.map), c.caption);
    }
    EXPECT_EQ(TwoRowReportTitle(PanelFamily::MFL32), "MFL-32 Assignment Report");
    EXPECT_EQ(TwoRowReportTitle(PanelFamily::RWS32), "RWS-32 Assignment Report");
    EXPECT_EQ(ReportPanelTitle(PanelFamily::MFL32, 15, 15, 1, true), "MFL-32 #1:15");
    EXPECT_EQ(ReportPanelTitle(PanelFamily::RWS32, 7, 15, 2, false), "RWS-32 #07");
}

TEST(PanelReportLayout, KeyLinesFillTheMeasureLineAndFramesFallBetweenKeys)
{
    const std::array<std::string, 8> wide{"WWWW", "WWWW", "WWWW", "WWWW", "WWWW", "WWWW", "WWWW", "WWWW"};
    const std::string line = TwoRowReportKeyLine(wide, wide);
    EXPECT_EQ(line, kTwoRowReportMeasureLine);
    EXPECT_EQ(line.size(), 86u);
    const std::string frames = TwoRowReportFrameText();
    EXPECT_EQ(frames.size(), line.size());
    // The frame edges (one group mark, two, two and the blanks, three) sit on
    // blanks of the key lines, so no frame crosses an alpha.
    for (const size_t edge : {21u, 42u, 44u, 65u}) {
        SCOPED_TRACE(edge);
        EXPECT_EQ(line[edge], ' ');
    }
    const std::array<std::string, 8> set1{"K1  ", "K2  ", "K3  ", "K4  ", "K5  ", "K6  ", "K7  ", "K8  "};
    const std::array<std::string, 8> set2{"I1  ", "I2  ", "I3  ", "I4  ", "I5  ", "I6  ", "I7  ", "I8  "};
    const std::string keys = TwoRowReportKeyLine(set1, set2);
    EXPECT_EQ(keys.substr(0, 22), " K1   K2   K3   K4    ");
    EXPECT_EQ(keys.substr(37, 12), "K8      I1  ");
}
