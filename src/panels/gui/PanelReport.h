#pragma once
// The printing the panel families' reports share: margins from the paper,
// the header and body fonts from the user's "printing" settings (the body
// size fixed or fitted to the page), the page header, and the page loop over
// blocks of panels. Each family gives its title, measure line, block height
// and the drawing of one panel.

#include <functional>

#include <QFont>
#include <QString>

#include "panels/PanelReportLayout.h"

class QImage;
class QPaintDevice;
class QPainter;
class QPrinter;

// What begin-printing settled, in device units of the paint device.
struct PanelReportState {
    int left = 0, width = 0, top = 0;
    QFont header, body;
    double headerLine = 0; // header text height plus external leading
    double bodyLine = 0, charHeight = 0, avgChar = 0, ascent = 0;
    double measureWidth = 0; // the body font's width of the measure line
    int perPage = 1;
    int pages = 1;
};

struct PanelReportDesign {
    QString title;
    QString measureLine;
    double blockLines = 1;
    int panels = 0;
    // Draws panel `panel` (1-based) with its top line at y.
    std::function<void(QPainter&, const PanelReportState&, int panel, double y)> drawPanel;
};

// Margins, fonts, panels a page and pages on the device.
PanelReportState BeginPanelReport(QPaintDevice& device, const PanelReportDevice& metrics, const ReportPaper& paper,
                                  const PanelReportDesign& design);
// The same on the printer's printable area and paper.
PanelReportState BeginPanelReport(QPrinter& printer, const PanelReportDesign& design);
// Prints the pages of the printer's page range (all when it names none);
// answers how many pages the report has.
int PrintPanelReport(QPrinter& printer, const PanelReportDesign& design);
// Draws page `page` on an image, the whole image as the printable area of a
// job that says nothing of its paper; answers what begin-printing settled.
PanelReportState RenderPanelReportPage(QImage& image, const PanelReportDesign& design, int page);

// Text drawn with its top at y, as the report places every line.
void DrawReportText(QPainter& painter, const PanelReportState& state, double x, double y, const QString& text);
// A caption box over a frame line: white, so the line stops at the caption.
void DrawReportCaption(QPainter& painter, const PanelReportState& state, double boxLeft, double y,
                       const QString& text);
