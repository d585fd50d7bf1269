/*
 * Works out the geometry of a printed list in device pixels and splits its rows into pages.
 * SetPage has to run before SetRows, which reads the device height and top margin it stores.
 * SetRows then leaves the row count and rows per page from which the page range methods cut each
 * page.
 */
#include "ui/ListReportLayout.h"

#include <algorithm>

namespace {

constexpr double kMmPerInch = 25.4;

int MmToPixels(int mm, int dpi) { return int(double(mm) * dpi / kMmPerInch); }

} // namespace

bool ListReportLayout::PaperMillimetres(const ReportPaperSettings& paper, int& widthMm, int& lengthMm)
{
    if (!paper.hasOrientation)
        return false;
    // Both sizes must be set; with only one, the paper code decides.
    if (paper.lengthTenthsMm > 0 && paper.widthTenthsMm > 0) {
        lengthMm = paper.lengthTenthsMm / 10;
        widthMm = paper.widthTenthsMm / 10;
    } else {
        switch (paper.paperSize) {
        case kPaperLetter: widthMm = 216; lengthMm = 279; break;
        case kPaperLegal: widthMm = 216; lengthMm = 356; break;
        case kPaperA4: widthMm = 210; lengthMm = 297; break;
        default: return false;
        }
    }
    // The sizes so far are upright, so landscape A4 becomes 297 wide and 210 long.
    if (paper.landscape)
        std::swap(widthMm, lengthMm);
    return true;
}

int ListReportLayout::BodyFontSize(int stored)
{
    if (stored < kReportMinFontSize || stored > kReportMaxFontSize)
        return kReportDefaultFontSize;
    return stored;
}

void ListReportLayout::SetPage(const ReportPaperSettings& paper, const ReportDevice& device)
{
    deviceWidth = device.width;
    deviceHeight = device.height;
    dpiX = device.dpiX;
    dpiY = device.dpiY;
    int widthMm = 0;
    int lengthMm = 0;
    if (!PaperMillimetres(paper, widthMm, lengthMm)) {
        leftMargin = dpiX * 3 / 2;
        printableWidth = deviceWidth - 3 * dpiX;
        topMargin = dpiY / 4;
        return;
    }
    // A4 at 600 dpi is 4960 pixels wide, less 900 leaves 4060; on a 4800 pixel device the left
    // margin is then 150 + 370 = 520.
    printableWidth = std::min(MmToPixels(widthMm, dpiX) - dpiX * 3 / 2, deviceWidth);
    leftMargin = dpiX / 4 + (deviceWidth - printableWidth) / 2;
    topMargin = (deviceHeight - std::min(MmToPixels(lengthMm, dpiY) - dpiY, deviceHeight)) / 2;
}

void ListReportLayout::SetRows(int rows, int headingLine, int bodyLine)
{
    headingLineHeight = headingLine;
    bodyLineHeight = bodyLine;
    rowCount = std::max(rows, 0);
    rowsPerPage = 1;
    if (bodyLine > 0)
        rowsPerPage = (deviceHeight - 3 * bodyLine - 2 * topMargin - 4 * headingLine) / bodyLine;
    // Tall lines can push the result to 0 or below; at least 1 keeps the page count division
    // valid.
    rowsPerPage = std::max(rowsPerPage, 1);
    // Rounds up: 101 rows at 50 per page take 3 pages, and an empty list still gets one.
    pageCount = std::max((rowCount + rowsPerPage - 1) / rowsPerPage, 1);
}

int ListReportLayout::FirstRowOfPage(int page) const
{
    if (page < 1)
        return 0;
    // Past the last page this equals EndRowOfPage, so the range is empty.
    return int(std::min<long long>((long long)(page - 1) * rowsPerPage, rowCount));
}

int ListReportLayout::EndRowOfPage(int page) const
{
    if (page < 1)
        return 0;
    // Computed in 64 bits: a page number from the print dialog can be huge.
    const long long end = (long long)page * rowsPerPage;
    return int(std::min<long long>(end, rowCount));
}

int ListReportLayout::ColumnWidthChars(const std::string& heading, const std::vector<std::string>& cells)
{
    size_t longest = std::max<size_t>(heading.size(), 1);
    for (const std::string& cell : cells)
        longest = std::max(longest, cell.size());
    return int(longest) + 2;
}

std::string ListReportLayout::PrintedCell(const std::string& text, uint32_t colourFlags)
{
    if ((colourFlags & kCellDisabledMark) && (text == "LC" || text == "TK" || text == "QV"))
        return "--";
    return text;
}
