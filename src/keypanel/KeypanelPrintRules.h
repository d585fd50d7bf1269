#pragma once
// Page geometry of the keypanel view's printouts (designation strips and
// the assignment report), in the printer's device units: pure functions of
// the printer's resolution, printable area and paper, so the page counts
// can be checked without a printer.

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
