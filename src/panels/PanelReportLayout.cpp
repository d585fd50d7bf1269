/*
 * Turns paper, device and font measurements into the report's margins, panels a page and page
 * count, and builds the two-row report's texts. Margins feed the caller's ReportMetrics;
 * ReportBodyRoom then gives the height that both the page count and NextReportFit divide into
 * blocks. Each function works from its arguments alone, so after a scale from NextReportFit the
 * font must be measured again before the next try.
 */
#include "panels/PanelReportLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/TextFormat.h"
#include "ui/UiStrings.h"

namespace {

// The names of the physical panels where the resource strings are not registered.
constexpr const char* kPhysicalPanelNames[4] = {"Main", "Exp1", "Exp2", "Exp3"};

// 254 tenths of a millimetre make an inch. Multiplying first keeps the precision: 210 mm at 600
// dpi is 1260000 / 254 = 4960 pixels, rounded down.
int PaperPixels(int millimetres, int dpi) { return millimetres * 10 * dpi / 254; }

} // namespace

std::optional<std::pair<int, int>> ReportPaperSizeMm(const ReportPaper& paper)
{
    if (!paper.hasOrientation)
        return std::nullopt;
    std::pair<int, int> size;
    if (paper.widthTenthsMm > 0 && paper.lengthTenthsMm > 0) {
        size = {paper.widthTenthsMm / 10, paper.lengthTenthsMm / 10};
    } else {
        switch (paper.code) {
        case PaperCode::Letter: size = {216, 279}; break;
        case PaperCode::Legal: size = {216, 356}; break;
        case PaperCode::A4: size = {210, 297}; break;
        default: return std::nullopt;
        }
    }
    if (paper.landscape)
        std::swap(size.first, size.second);
    return size;
}

ReportMargins ReportMarginsOf(const PanelReportDevice& device, const ReportPaper& paper)
{
    ReportMargins margins;
    const std::optional<std::pair<int, int>> size = ReportPaperSizeMm(paper);
    if (!size) {
        margins.left = device.dpiX * 3 / 4;
        margins.width = device.horzRes - device.dpiX * 3 / 2;
        margins.top = device.dpiY / 4;
        return margins;
    }
    margins.width = std::min(PaperPixels(size->first, device.dpiX) - device.dpiX * 3 / 2, device.horzRes);
    // For A4 at 600 dpi with 4800 printable pixels, the width is 4960 - 900 = 4060 and the left
    // edge 370 + 150 = 520, a quarter inch right of centre.
    margins.left = (device.horzRes - margins.width) / 2 + device.dpiX / 4;
    margins.top = (device.vertRes - std::min(PaperPixels(size->second, device.dpiY) - device.dpiY, device.vertRes)) / 2;
    return margins;
}

int ReportFixedBodyPoints(int setting)
{
    return setting >= kReportMinPoints && setting <= kReportMaxPoints ? setting : 0;
}

double ReportBodyRoom(const ReportMetrics& m)
{
    return m.vertRes + 1.5 * m.lineHeight - 2.0 * m.topMargin - 4.0 * m.headerHeight;
}

int ReportPanelsPerPage(const ReportMetrics& m, double blockLines)
{
    if (m.lineHeight <= 0 || blockLines <= 0)
        return 1;
    return std::max(1, int(ReportBodyRoom(m) / (blockLines * m.lineHeight)));
}

int ReportPageCount(int panels, int perPage)
{
    perPage = std::max(1, perPage);
    // Ten panels at four a page give 13 / 4 = 3 pages, the last with panels 9 and 10.
    return std::max(1, (panels + perPage - 1) / perPage);
}

std::pair<int, int> ReportPanelsOnPage(int page, int perPage, int panels)
{
    perPage = std::max(1, perPage);
    return {(page - 1) * perPage + 1, std::min(panels, page * perPage)};
}

ReportFitStep NextReportFit(double targetCharWidth, double averageCharWidth, const ReportMetrics& metrics,
                            double blockLines)
{
    if (averageCharWidth > 0 && targetCharWidth < averageCharWidth)
        return {false, targetCharWidth / averageCharWidth};
    const double block = blockLines * metrics.lineHeight;
    const double left = ReportBodyRoom(metrics) - ReportPanelsPerPage(metrics, blockLines) * block;
    if (block <= 0 || left < kReportFitShare * block)
        return {true, 1};
    return {false, left / block};
}

std::string TwoRowReportFrameText()
{
    return std::string(kTwoRowReportGroupMark) + kTwoRowReportGroupMark + "  " + kTwoRowReportGroupMark +
           kTwoRowReportGroupMark;
}

std::string TwoRowReportTitle(PanelFamily family)
{
    return family == PanelFamily::MFL32 ? PanelString(PanelReportStr::MflTitle)
                                        : PanelString(PanelReportStr::RwsTitle);
}

std::string TwoRowReportCaption(PanelFamily family, bool firstSet, int page,
                                std::span<const uint32_t, 4> physicalPages)
{
    const bool mfl = family == PanelFamily::MFL32;
    const int id = firstSet ? (mfl ? PanelReportStr::MflSet1 : PanelReportStr::RwsSet1)
                            : (mfl ? PanelReportStr::MflSet2 : PanelReportStr::RwsSet2);
    std::string caption = FormatText(PanelString(id), {std::to_string(page)});
    // Entries count pages from 0 while page counts from 1; an entry of 255 matches no page.
    for (size_t i = 0; i < physicalPages.size(); ++i)
        if (physicalPages[i] == uint32_t(page - 1))
            caption += " : " + StringText(PanelReportStr::FirstPhysicalPanel + int(i), kPhysicalPanelNames[i]);
    return caption;
}

namespace {

void AppendKeyRow(std::string& line, std::span<const std::string, 8> alphas)
{
    for (size_t k = 0; k < alphas.size(); ++k) {
        line += alphas[k] + ' ';
        if (k == 3)
            line += ' ';
    }
}

} // namespace

std::string TwoRowReportKeyLine(std::span<const std::string, 8> set1, std::span<const std::string, 8> set2)
{
    std::string line = " ";
    AppendKeyRow(line, set1);
    line += "   ";
    AppendKeyRow(line, set2);
    return line;
}
