#pragma once
// Page geometry of the keypanel view's printouts (designation strips and
// the assignment report), in the printer's device units: pure functions of
// the printer's resolution, printable area and paper, so the page counts
// can be checked without a printer.

#include <array>
#include <string>
#include <utility>

// Rounds a * b / c to the nearest integer, as the printer measures do.
int PrintMulDiv(int a, int b, int c);

enum class PrintPaper { Unknown, Letter, Legal, A4 };

// Width by height in millimetres; lengths in tenths of a millimetre from
// the printer win when both are given. {0, 0} for an unknown size.
std::pair<int, int> PaperSizeMm(PrintPaper paper, bool landscape, int lengthTenths = 0, int widthTenths = 0);

struct PrintDevice {
    int dpiX = 600, dpiY = 600;
    int width = 0, height = 0;           // printable area in pixels
    int paperWidthMm = 0, paperHeightMm = 0; // 0: unknown
};

struct PrintMargins {
    int left = 0, top = 0, printableWidth = 0;
};

// strips: designation strips (1 inch of margin), else the report (1.5 inch
// and a quarter inch more on the left).
PrintMargins PageMargins(const PrintDevice& device, bool strips);

// Strip rows per panel and keys per strip row: 2 x 8 where the printable
// width is below 13 inches, else 1 x 16.
std::pair<int, int> StripRowsAndKeys(int printableWidth, int dpiX);

// Ports per page of designation strips; outputSize 0 compressed, 1 normal,
// 2 expanded (anything else normal).
int StripPortsPerPage(const PrintDevice& device, const PrintMargins& margins, int headerLine, int outputSize,
                      int stripRows, int panelsPerPort);

// Pages per group of ports of the report: 2 above 8 setup pages.
int ReportPagesPerPortBlock(int setupPages);
// Ports per page of the report for a body line height.
int ReportPortsPerPage(const PrintDevice& device, const PrintMargins& margins, int headerLine, int lineHeight,
                       int listenLevels, int talkLevels, int setupPages);

// ceil(ports / portsPerPage) x pagesPerPortBlock, at least 1.
int PrintPageCount(int ports, int portsPerPage, int pagesPerPortBlock);

// ---------------------------------------------------------------------------
// What the printouts hold, free of any painter.

// Registry group of the user key holding the printout fonts, and its values
// with their defaults.
constexpr const char* kPrintingGroup = "printing";
constexpr const char* kReportFontNameValue = "SetupPageReportFontName";
constexpr const char* kReportFontSizeValue = "SetupPageReportFontSize";
constexpr const char* kStripFontNameValue = "DesignationStripFontName";
constexpr const char* kStripFontSizeValue = "DesignationStripFontSize";
constexpr const char* kDefaultPrintFont = "Courier New";
constexpr int kDefaultReportFontSize = -1; // fitted to the page
constexpr int kDefaultStripFontSize = 16;
// A stored size outside 6..24 points is not used: strips print 10 points,
// the report fits its font.
constexpr int kMinPrintFontSize = 6, kMaxPrintFontSize = 24;
constexpr int kFallbackStripFontSize = 10;
int StripFontPoints(int stored);
// 0 when the report's font is to be fitted.
int ReportFontPoints(int stored);

// The widest line of the report for the alpha length the view shows:
// " KEY " and four groups of four keys (89, 121 or 153 characters).
std::string ReportTemplateLine(int alphaLength);
// The report's key header: " KEY " and the four groups numbering keys
// 1-16 under their columns.
std::array<std::string, 5> ReportKeyHeader(int alphaLength);
// Row labels of the report: listen level n ("   L  " when there is only
// one), talk level n, the key labels.
std::string ReportListenLabel(int level, int listenLevels);
std::string ReportTalkLabel(int level);
constexpr const char* kReportLabelRow = "  KL  ";

// The ports and setup pages one page of the report prints (indices into the
// printed port list, setup pages 0-based, ends exclusive).
struct ReportPageContent {
    int firstPort = 0, endPort = 0;
    int firstSetupPage = 0, endSetupPage = 0;
};
ReportPageContent ReportPage(int page, int portsPerPage, int pagesPerPortBlock, int portCount, int setupPages);

// Ports one page of designation strips prints (indices, end exclusive).
std::pair<int, int> StripPagePorts(int page, int portsPerPage, int portCount);

// One key cell of a designation strip in thousandths of an inch, and how
// many of the panel's keys are printed.
struct StripCell {
    int widthMilli = 800, heightMilli = 375;
    int printedKeys = 0;
};
StripCell StripCellOf(int panelType, int keyCount);

// The rows a panel's strip takes: rows and keys per row. A panel wider
// than a strip row splits into stripRows rows (keys past those rows are not
// printed); a panel a little wider stays one row while it fits the
// printable width less an inch.
struct StripLayout {
    int rows = 1, keysPerRow = 0;
};
StripLayout StripLayoutOf(int printedKeys, int stripKeys, int stripRows, int cellWidth, int printableWidth, int dpiX);
