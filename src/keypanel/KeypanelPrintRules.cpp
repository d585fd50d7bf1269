/*
 * Computes page layouts with integer arithmetic alone and keeps no state between calls. Margins
 * come first, since both ports-per-page functions need the top margin; the resulting port count
 * then gives the number of pages, and the same count must be used again to find which ports a page
 * holds. Input such as a zero divisor, no ports or a block taller than the page yields a usable
 * minimum instead of a failure.
 */
#include "keypanel/KeypanelPrintRules.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kMmTenthsPerInch = 254;

// Works in tenths of a millimetre, as an inch is 25.4 mm: 210 mm at 600 dpi is 2100 * 600 / 254,
// rounded to 4961 pixels.
int MmToPixels(int mm, int dpi) { return PrintMulDiv(mm * 10, dpi, kMmTenthsPerInch); }

} // namespace

int PrintMulDiv(int a, int b, int c)
{
    if (c == 0)
        return 0;
    // The product is formed in 64 bits because it can exceed an int. Half the divisor is then
    // added away from zero, so 7 / 2 gives 4 and -7 / 2 gives -4.
    const int64_t product = int64_t(a) * b;
    const int64_t half = (c > 0 ? c : -c) / 2;
    const int64_t rounded = (product >= 0) == (c > 0) ? (product + (c > 0 ? half : -half)) / c
                                                      : (product - (c > 0 ? half : -half)) / c;
    return int(rounded);
}

std::pair<int, int> PaperSizeMm(PrintPaper paper, bool landscape, int lengthTenths, int widthTenths)
{
    std::pair<int, int> size{0, 0};
    if (lengthTenths > 0 && widthTenths > 0) {
        size = {widthTenths / 10, lengthTenths / 10};
    } else {
        switch (paper) {
        case PrintPaper::Letter: size = {216, 279}; break;
        case PrintPaper::Legal: size = {216, 356}; break;
        case PrintPaper::A4: size = {210, 297}; break;
        case PrintPaper::Unknown: break;
        }
    }
    if (landscape)
        std::swap(size.first, size.second);
    return size;
}

PrintMargins PageMargins(const PrintDevice& d, bool strips)
{
    PrintMargins m;
    const int border = strips ? d.dpiX : d.dpiX * 3 / 2;
    if (d.paperWidthMm <= 0 || d.paperHeightMm <= 0) {
        m.left = border;
        m.printableWidth = d.width - 2 * border;
        m.top = d.dpiY / 4;
        return m;
    }
    // The border is the total for both sides here, not per side. On 216 mm paper at 600 dpi with
    // 4900 printable pixels, strips get 5102 - 600 = 4502 and a left margin of (4900 - 4502) / 2 =
    // 199.
    const int usable = std::min(MmToPixels(d.paperWidthMm, d.dpiX) - border, d.width);
    m.left = (d.width - usable) / 2 + (strips ? 0 : d.dpiX / 4);
    m.printableWidth = usable;
    m.top = (d.height - std::min(MmToPixels(d.paperHeightMm, d.dpiY) - d.dpiY, d.height)) / 2;
    return m;
}

std::pair<int, int> StripRowsAndKeys(int printableWidth, int dpiX)
{
    if (printableWidth < PrintMulDiv(dpiX, 130, 10))
        return {2, 8};
    return {1, 16};
}

int StripPortsPerPage(const PrintDevice& d, const PrintMargins& m, int headerLine, int outputSize, int stripRows,
                      int panels)
{
    const int q = PrintMulDiv(d.dpiY, 125, 1000);
    const int r = PrintMulDiv(d.dpiY, 375, 1000);
    const int s = PrintMulDiv(d.dpiY, 500, 1000);
    const int t = PrintMulDiv(d.dpiY, 450, 1000);
    int gap = q;
    int block = q + panels * (r + stripRows * t);
    if (outputSize == 2) {
        gap = 0;
        block = (q + 2 * stripRows * t) * panels;
    } else if (outputSize == 0) {
        gap = s;
        block = s + panels * stripRows * t;
    }
    if (block <= 0)
        return 1;
    // The last block needs no gap below it, so one gap is added to the room. At 600 dpi a normal
    // strip with one panel and one row takes 75 + 225 + 270 = 570 pixels.
    return std::max(1, (d.height + gap - 2 * m.top - 4 * headerLine) / block);
}

int ReportPagesPerPortBlock(int setupPages) { return setupPages > 8 ? 2 : 1; }

int ReportPortsPerPage(const PrintDevice& d, const PrintMargins& m, int headerLine, int lineHeight, int listen,
                       int talk, int pages)
{
    const int levels = listen + talk + 1;
    // Counted in half lines and halved last: 1 listen and 2 talk levels over 4 setup pages give
    // (15 * 4 + 3) / 2 = 31.5 lines. The room below gets 1.5 lines back for the last block.
    const int block = lineHeight * ((2 * levels + 7) * pages + 3) / 2;
    const int room = lineHeight * 3 / 2 + d.height - (4 * headerLine + 2 * m.top);
    if (block <= 0)
        return 1;
    return std::max(1, room / block);
}

int PrintPageCount(int ports, int portsPerPage, int pagesPerPortBlock)
{
    if (portsPerPage <= 0)
        portsPerPage = 1;
    // Rounds up: 10 ports at 4 per page make 3 groups, or 6 pages at 2 pages per group.
    const int groups = (std::max(ports, 0) + portsPerPage - 1) / portsPerPage;
    return std::max(1, groups * std::max(pagesPerPortBlock, 1));
}

int StripFontPoints(int stored)
{
    return stored >= kMinPrintFontSize && stored <= kMaxPrintFontSize ? stored : kFallbackStripFontSize;
}

int ReportFontPoints(int stored) { return stored >= kMinPrintFontSize && stored <= kMaxPrintFontSize ? stored : 0; }

namespace {

// Alpha lengths the report lays out: 4, 6 or 8 characters.
int ReportAlphaLength(int alphaLength) { return alphaLength == 6 || alphaLength == 8 ? alphaLength : 4; }

} // namespace

std::string ReportTemplateLine(int alphaLength)
{
    const int n = ReportAlphaLength(alphaLength);
    std::string line = " KEY ";
    for (int group = 0; group < 4; ++group) {
        line += ' ';
        for (int key = 0; key < 4; ++key)
            line += std::string(size_t(n), 'W') + ' ';
    }
    return line;
}

std::array<std::string, 5> ReportKeyHeader(int alphaLength)
{
    const int n = ReportAlphaLength(alphaLength);
    std::array<std::string, 5> header{" KEY "};
    for (int group = 0; group < 4; ++group) {
        // One leading blank and a cell of n + 1 per key; the number's last
        // digit stands under the middle of its alpha.
        std::string text(size_t(1 + 4 * (n + 1)), ' ');
        for (int key = 0; key < 4; ++key) {
            const std::string number = std::to_string(group * 4 + key + 1);
            // For n = 4 the last digits fall in columns 3, 8, 13 and 18; a two-digit number starts
            // one column earlier, so the group's width stays the same.
            const size_t last = size_t(n / 2 + 1 + key * (n + 1));
            text.replace(last + 1 - number.size(), number.size(), number);
        }
        header[size_t(group + 1)] = text;
    }
    return header;
}

std::string ReportListenLabel(int level, int listenLevels)
{
    if (listenLevels == 1)
        return "   L  ";
    return "  L" + std::to_string(level % 10) + "  ";
}

std::string ReportTalkLabel(int level) { return "  T" + std::to_string(level % 10) + "  "; }

ReportPageContent ReportPage(int page, int portsPerPage, int pagesPerPortBlock, int portCount, int setupPages)
{
    ReportPageContent c;
    portsPerPage = std::max(portsPerPage, 1);
    pagesPerPortBlock = std::max(pagesPerPortBlock, 1);
    // Pages count from 1. With 3 ports per page and 2 pages per group, page 4 has index 3, hence
    // ports 3 to 5 if there are that many, and as the second sheet it takes setup pages from 8 on.
    const int index = std::max(page - 1, 0);
    c.firstPort = std::min(portsPerPage * (index / pagesPerPortBlock), std::max(portCount, 0));
    c.endPort = std::min(c.firstPort + portsPerPage, std::max(portCount, 0));
    c.endSetupPage = std::max(setupPages, 0);
    if (pagesPerPortBlock == 2) {
        constexpr int kPagesOnFirstSheet = 8;
        if (index % 2 == 0)
            c.endSetupPage = std::min(c.endSetupPage, kPagesOnFirstSheet);
        else
            c.firstSetupPage = std::min(kPagesOnFirstSheet, c.endSetupPage);
    }
    return c;
}

std::pair<int, int> StripPagePorts(int page, int portsPerPage, int portCount)
{
    portsPerPage = std::max(portsPerPage, 1);
    const int count = std::max(portCount, 0);
    // A page past the end gives an empty range: page 4 of 10 ports at 4 per page is {10, 10}.
    const int first = std::min((std::max(page, 1) - 1) * portsPerPage, count);
    return {first, std::min(first + portsPerPage, count)};
}

StripCell StripCellOf(int panelType, int keyCount)
{
    StripCell cell;
    cell.printedKeys = std::max(keyCount, 0);
    switch (panelType) {
    case 25:
    case 49:
        cell.widthMilli = 650, cell.heightMilli = 450;
        cell.printedKeys = std::max(keyCount - 1, 0);
        break;
    case 26:
    case 27:
    case 50:
    case 57:
        cell.widthMilli = 650, cell.heightMilli = 375;
        cell.printedKeys = std::max(keyCount - 1, 0);
        break;
    default: break;
    }
    return cell;
}

StripLayout StripLayoutOf(int printedKeys, int stripKeys, int stripRows, int cellWidth, int printableWidth, int dpiX)
{
    StripLayout layout{1, std::max(printedKeys, 0)};
    if (printedKeys <= stripKeys)
        return layout;
    if (printedKeys < stripKeys * stripRows) {
        // With 2 rows of 8 keys and 5400 printable pixels at 600 dpi, 12 cells of 390 take 4680,
        // less than 4800, and stay in one row; 15 take 5850 and split into 8 and 7.
        if (int64_t(printedKeys) * cellWidth >= printableWidth - dpiX) {
            layout.rows = stripRows;
            layout.keysPerRow = (printedKeys + 1) / 2;
        }
    } else {
        layout.rows = stripRows;
        layout.keysPerRow = stripKeys;
    }
    return layout;
}
