/*
 * Draws a paged report of panel blocks on a printer or an image. Begin-printing first turns the
 * paper, the user's font settings and the design into one state: margins, fonts, panels per page
 * and page count. Page drawing only reads that state, whose lengths are in units of the device it
 * was settled for, so both steps need the same device.
 */
#include "panels/gui/PanelReport.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include "platform/Profile.h"

namespace {

// A fixed-pitch font of the face with the cell the report asks for: its
// height in device units and its characters' average width (the face's
// own proportions stretched to it).
QFont FixedFont(const QString& face, double height, double width, QPaintDevice& device)
{
    QFont font(face);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(std::max(1, int(std::lround(height))));
    // Measured after the pixel height is set, because the stretch is a percentage of the width at
    // that height: a natural width of 10 with 6 wanted gives 60.
    const double natural = QFontMetricsF(font, &device).averageCharWidth();
    if (natural > 0 && width > 0)
        font.setStretch(std::clamp(int(std::lround(100 * width / natural)), 1, 4000));
    return font;
}

ReportPaper PaperOf(const QPrinter& printer)
{
    const QPageLayout layout = printer.pageLayout();
    ReportPaper paper;
    // A page layout always carries its orientation.
    paper.hasOrientation = true;
    paper.landscape = layout.orientation() == QPageLayout::Landscape;
    const QPageSize size = layout.pageSize();
    paper.code = size.windowsId();
    // Custom paper is described by its measures instead, in tenths of a millimetre: 210 mm becomes
    // 2100.
    if (size.id() == QPageSize::Custom) {
        const QSizeF mm = size.size(QPageSize::Millimeter);
        paper.widthTenthsMm = int(std::lround(mm.width() * 10));
        paper.lengthTenthsMm = int(std::lround(mm.height() * 10));
    }
    return paper;
}

void DrawPage(QPainter& painter, const PanelReportState& s, const PanelReportDesign& design, int page, int dpiY)
{
    // Page header: the title and the page number on one line, a rule below.
    painter.setFont(s.header);
    const QFontMetricsF header(s.header, painter.device());
    // A twentieth of an inch below the top margin, 30 units at 600 dpi. QPainter places text by
    // its baseline, hence the ascent added below.
    const double headerY = s.top + dpiY / 20.0;
    painter.drawText(QPointF(s.left, headerY + header.ascent()), design.title);
    const QString pageText = QStringLiteral("Page %1").arg(page);
    painter.drawText(QPointF(s.left + s.width - header.horizontalAdvance(pageText), headerY + header.ascent()),
                     pageText);
    const double ruleY = headerY + 1.5 * s.headerLine;
    painter.drawLine(QPointF(s.left, ruleY), QPointF(s.left + s.width, ruleY));

    painter.setFont(s.body);
    painter.setBackgroundMode(Qt::TransparentMode);
    // Both ends are inclusive; y stays a double, so fractional block heights add up without
    // rounding.
    const auto [first, last] = ReportPanelsOnPage(page, s.perPage, design.panels);
    double y = s.top + 4 * s.headerLine;
    for (int panel = first; panel <= last; ++panel) {
        design.drawPanel(painter, s, panel, y);
        y += design.blockLines * s.bodyLine;
    }
}

} // namespace

PanelReportState BeginPanelReport(QPaintDevice& device, const PanelReportDevice& metrics, const ReportPaper& paper,
                                  const PanelReportDesign& design)
{
    PanelReportState s;
    const ReportMargins margins = ReportMarginsOf(metrics, paper);
    s.left = margins.left;
    s.width = margins.width;
    s.top = margins.top;
    const std::string section = CurrentUserKey() + "\\printing";
    const QString face =
        QString::fromStdString(GetProfileString(section, "SetupPageReportFontName", kPanelReportDefaultFontName));
    // Zero means no fixed size, and the body is then fitted to the page below.
    const int fixedPoints =
        ReportFixedBodyPoints(GetProfileInt(section, "SetupPageReportFontSize", kPanelReportDefaultFontSize));

    const double headerHeight = metrics.dpiY * kReportHeaderPoints / 72.0;
    s.header = FixedFont(face, headerHeight, headerHeight / 2, device);
    s.headerLine = QFontMetricsF(s.header, &device).lineSpacing();
    ReportMetrics page{metrics.vertRes, s.top, int(s.headerLine), 1};
    // Each call also renews page.lineHeight, so the panels per page and the next fit step follow
    // the font just measured.
    const auto measure = [&](double height, double width) {
        s.body = FixedFont(face, height, width, device);
        const QFontMetricsF m(s.body, &device);
        s.bodyLine = m.lineSpacing();
        s.charHeight = m.height();
        s.avgChar = m.averageCharWidth();
        s.ascent = m.ascent();
        s.measureWidth = m.horizontalAdvance(design.measureLine);
        page.lineHeight = s.bodyLine;
        s.perPage = ReportPanelsPerPage(page, design.blockLines);
    };
    if (fixedPoints) {
        const double height = metrics.dpiY * fixedPoints / 72.0;
        measure(height, height / 2);
    } else {
        // Start from the character the measure line allows across the
        // printable width and fit the blocks to the page.
        const double target = double(s.width) / std::max<qsizetype>(1, design.measureLine.size());
        double width = target, height = 2 * target;
        // One factor scales height and width, keeping the cell twice as high as wide. The state
        // holds the last font measured, even when the tries run out.
        for (int attempt = 0; attempt < kReportFitTries; ++attempt) {
            measure(height, width);
            const ReportFitStep step = NextReportFit(target, s.avgChar, page, design.blockLines);
            if (step.done)
                break;
            height *= step.scale;
            width *= step.scale;
        }
    }
    s.pages = ReportPageCount(design.panels, s.perPage);
    return s;
}

PanelReportState BeginPanelReport(QPrinter& printer, const PanelReportDesign& design)
{
    const QRect printable = printer.pageLayout().paintRectPixels(printer.resolution());
    const PanelReportDevice metrics{printable.width(), printable.height(), printer.logicalDpiX(),
                                    printer.logicalDpiY()};
    return BeginPanelReport(printer, metrics, PaperOf(printer), design);
}

int PrintPanelReport(QPrinter& printer, const PanelReportDesign& design)
{
    const PanelReportState s = BeginPanelReport(printer, design);
    // The range is cut to the pages that exist: 3 to 20 in a report of 10 prints 3 to 10.
    int first = 1, last = s.pages;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(first, printer.fromPage());
        last = std::min(last, printer.toPage() > 0 ? printer.toPage() : last);
    }
    QPainter painter;
    // When nothing can be printed, the answer is still the page count of the whole report.
    if (first > last || !painter.begin(&printer))
        return s.pages;
    for (int page = first; page <= last; ++page) {
        // Beginning the painter already opens the first sheet, so new pages are needed only
        // between pages.
        if (page > first)
            printer.newPage();
        DrawPage(painter, s, design, page, printer.logicalDpiY());
    }
    painter.end();
    return s.pages;
}

PanelReportState RenderPanelReportPage(QImage& image, const PanelReportDesign& design, int page)
{
    const PanelReportDevice metrics{image.width(), image.height(), image.logicalDpiX(), image.logicalDpiY()};
    const PanelReportState s = BeginPanelReport(image, metrics, ReportPaper{}, design);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    DrawPage(painter, s, design, std::clamp(page, 1, s.pages), metrics.dpiY);
    return s;
}

void DrawReportText(QPainter& painter, const PanelReportState& state, double x, double y, const QString& text)
{
    painter.drawText(QPointF(x, y + state.ascent), text);
}

void DrawReportCaption(QPainter& painter, const PanelReportState& s, double boxLeft, double y, const QString& text)
{
    // The box leaves a third of an average character on either side of the text. With a body line
    // of 24 and a character height of 20 it runs from y - 4 to y + 20. Fill it after the frame
    // line and before the text.
    const double width = QFontMetricsF(s.body, painter.device()).horizontalAdvance(text);
    painter.fillRect(QRectF(boxLeft, y + s.charHeight - s.bodyLine, width + 2 * s.avgChar / 3, s.bodyLine),
                     Qt::white);
    DrawReportText(painter, s, boxLeft + s.avgChar / 3, y, text);
}
