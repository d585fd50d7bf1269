#pragma once
// The page geometry of the panel families' printed reports, decided without
// a printer: margins from the paper, the body font's size setting and its
// automatic fitting, panels a page and pages, and the texts of the two-row
// (MFL-32, RWS-32) report's captions and key lines.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "panels/PanelKeyRules.h"

// The paper as the print job describes it.
namespace PaperCode {
constexpr int Letter = 1, Legal = 5, A4 = 9;
}
struct ReportPaper {
    // Without an orientation the job says nothing about its paper.
    bool hasOrientation = false;
    bool landscape = false;
    // Explicit dimensions in tenths of a millimetre, 0 when not given.
    int widthTenthsMm = 0, lengthTenthsMm = 0;
    int code = 0; // the paper size code
};
// Width and length in millimetres as the report uses them (landscape
// swapped); nothing when the job gives neither dimensions nor one of the
// three known codes.
std::optional<std::pair<int, int>> ReportPaperSizeMm(const ReportPaper& paper);

// The printable area and resolution of the device, in device units.
struct PanelReportDevice {
    int horzRes = 0, vertRes = 0;
    int dpiX = 0, dpiY = 0;
};
struct ReportMargins {
    int left = 0, width = 0, top = 0;
    bool operator==(const ReportMargins&) const = default;
};
// Without a paper size, 3/4 inch at the left, the printable width less 1.5
// inch and 1/4 inch at the top; with one, the paper's width less 1.5 inch
// centred on the printable area and the top margin that centres the paper
// length less an inch.
ReportMargins ReportMarginsOf(const PanelReportDevice& device, const ReportPaper& paper);

// The "SetupPageReportFontSize" setting as a fixed body size in points, or 0
// when the body font is to be fitted (anything outside 6..24, the default -1
// included).
constexpr int kReportMinPoints = 6, kReportMaxPoints = 24;
int ReportFixedBodyPoints(int setting);
constexpr int kReportHeaderPoints = 10;
constexpr int kPanelReportDefaultFontSize = -1;
constexpr const char* kPanelReportDefaultFontName = "Courier New";

// What the panels-a-page computation measures, in device units.
struct ReportMetrics {
    int vertRes = 0;   // printable height
    int topMargin = 0;
    int headerHeight = 0;
    double lineHeight = 1; // body line
};
// Height the panel blocks share: the page less both margins and the header,
// plus the 1.5-line gap that the page's last block does not need.
double ReportBodyRoom(const ReportMetrics& metrics);
// Room / (blockLines lines), at least 1.
int ReportPanelsPerPage(const ReportMetrics& metrics, double blockLines);
// ceil(panels / perPage), at least 1.
int ReportPageCount(int panels, int perPage);
// The first and last panel of page `page` (1-based); first > last when the
// page holds none.
std::pair<int, int> ReportPanelsOnPage(int page, int perPage, int panels);

// One try of the automatic body size, with the font just measured: narrower
// characters when they are wider than the measure line allows, else done
// when the room under the last whole block is below kReportFitShare of a
// block, else smaller by (room left / block) so that one more block fits.
constexpr double kReportFitShare = 0.76;
constexpr int kReportFitTries = 3;
struct ReportFitStep {
    bool done = false;
    double scale = 1; // for the next try's height and width
};
ReportFitStep NextReportFit(double targetCharWidth, double averageCharWidth, const ReportMetrics& metrics,
                            double blockLines);

// The DMT-102 report: its measure line (92 characters) and block height.
constexpr const char* kDMTReportMeasureLine =
    " Page 4  WWWW WWWW WWWW WWWW  WWWW WWWW WWWW WWWW  WWWW WWWW WWWW WWWW  WWWW WWWW WWWW WWWW ";
constexpr double kDMTReportBlockLines = 24;

// The two-row report: one line of 32 keys (86 characters), one group of four
// keys' frame (21 characters), a panel block of 37.5 body lines (eight setup
// pages of 4.5 lines and 1.5 lines between panels).
constexpr const char* kTwoRowReportMeasureLine =
    " WWWW WWWW WWWW WWWW  WWWW WWWW WWWW WWWW    WWWW WWWW WWWW WWWW  WWWW WWWW WWWW WWWW ";
constexpr const char* kTwoRowReportGroupMark = " ---- ---- ---- ---- ";
constexpr double kTwoRowReportBlockLines = 37.5;
constexpr double kTwoRowReportPageLines = 4.5;
constexpr int kTwoRowReportPages = 8;
// The frame text whose prefixes give the frames' edges: two group marks, two
// blanks, two group marks.
std::string TwoRowReportFrameText();

// String numbers of the two-row reports' texts (the panels' string table).
namespace PanelReportStr {
constexpr int MflTitle = 5504, MflSet1 = 5505, MflSet2 = 5506;
constexpr int RwsTitle = 5297, RwsSet1 = 5298, RwsSet2 = 5299;
constexpr int FirstPhysicalPanel = 4863; // "Main", then "Exp1" to "Exp3"
} // namespace PanelReportStr
std::string TwoRowReportTitle(PanelFamily family);
// "Input Page %1" / "PGM Page %1" (set 1) or the set 2 caption with the
// setup page 1..8, then " : " and the name of every physical panel (Main,
// Exp1, Exp2, Exp3) whose entry of physicalPages shows that page (0..7).
std::string TwoRowReportCaption(PanelFamily family, bool firstSet, int page,
                                std::span<const uint32_t, 4> physicalPages);
// One key line: a blank, set 1's eight alphas each with a blank after it and
// one more after the fourth, three blanks, then set 2's eight the same way.
std::string TwoRowReportKeyLine(std::span<const std::string, 8> set1, std::span<const std::string, 8> set2);
