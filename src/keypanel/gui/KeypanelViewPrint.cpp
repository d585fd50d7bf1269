// Printing from the keypanel view: the print options, the re-read of the
// chosen ports before printing, and the two printouts, designation strips
// to slip under a panel's keys and the "Keypanel Assignment Report" of
// every setup page. Page geometry comes from keypanel/KeypanelPrintRules;
// this file measures fonts on the printer and draws.

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPen>
#include <QPrinter>

#include <algorithm>
#include <string>
#include <tuple>

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/SystemAlpha.h"
#include "keypanel/KeypanelPrintRules.h"
#include "keypanel/KeypanelStrings.h"
#include "keypanel/KeypanelViewState.h"
#include "keypanel/gui/DlgPrintOptions.h"
#include "keypanel/gui/KeypanelView.h"
#include "model/Keypanel.h"
#include "model/MEROeditDoc.h"
#include "model/PanelTypeTable.h"
#include "platform/Profile.h"
#include "platform/UserPrompt.h"
#include "platform/gui/ShownText.h"
#include "ui/AppState.h"
#include "ui/gui/PrinterFont.h"
#include "ui/gui/ZunPrintDialog.h"

namespace {

constexpr int kCmdPrint = 57607;
constexpr int kCmdPrintReport = 32889;
constexpr int kCmdPrintPreview = 57609;
// The print dialog offers every page number; the printout ends where its
// pages do.
constexpr int kPrintMaxPage = 65535;
constexpr int kHeaderPoints = 10;
// The fitted report font stops shrinking once the room left under the last
// port is below this share of a port's block, after at most kFitTries.
constexpr double kFitLeftoverShare = 0.76;
constexpr int kFitTries = 5;
constexpr int kPanelPositions = 4;
constexpr const char* kCommandFailed = "Command failed.";

// The report's texts hold stored alphas and labels: bytes of the text code page.
QString Printed(const std::string& text) { return ShownText(text); }

// Cuts or pads with blanks to exactly length bytes, and a negative length gives an empty text.
// With length 4, "AB" becomes "AB" and two blanks, and "ABCDEF" becomes "ABCD". The report's
// columns rest on this equal length.
std::string Fit(std::string text, int length)
{
    text.resize(size_t(std::max(length, 0)), ' ');
    return text;
}

} // namespace

// What OnBeginPrinting measured, in the printer's pixels.
struct KeypanelPrintState {
    // OnBeginPrinting overwrites these defaults before a page is drawn. The page counts and the
    // drawing must come from the same measurement, so the print methods read them here instead of
    // measuring anew.
    int dpiX = 600, dpiY = 600;
    PrintMargins margins;
    QFont header, body;
    double headerLine = 0, bodyLine = 0, avgChar = 0, charHeight = 0, lineWidth = 0;
    int portsPerPage = 1, pagesPerPortBlock = 1;
    int stripRows = 2, stripKeys = 8;
    int stripPoints = 0;
    int pageCount = 1;
};

// ---------------------------------------------------------------------------
// Commands

bool CKeypanelView::OnPrintCommand(int commandId)
{
    // In server state the command counts as handled and nothing is printed.
    if (IsServerState())
        return true;
    switch (commandId) {
    case kCmdPrintReport:
        // The flag stands only while the options and the print dialog run here, and it is cleared
        // after a cancel too. Left set, each later plain print would ask for the options again.
        m_printFromMenu = true;
        if (!IsServerState() && ShowPrintOptions())
            RunPrint();
        m_printFromMenu = false;
        return true;
    case kCmdPrint:
        // The options are asked again only from the report command; a plain
        // print with no ports chosen yet asks for them rather than print none.
        if ((m_printFromMenu || m_printPorts.empty()) && !ShowPrintOptions())
            return true;
        RunPrint();
        return true;
    case kCmdPrintPreview:
        if (!ShowPrintOptions())
            return true;
        // Qt falls back to PDF without a printer; what is left to fail is a
        // printer it does not take or a preview that could not paint.
        m_printFailed = false;
        // The order of the tests matters: no preview opens on an invalid printer, and
        // m_printFailed is read after the preview has returned, because PrintView sets it when the
        // painter cannot start.
        if (!ProgramPrinter().isValid() || !FilePrintPreview() || m_printFailed)
            ShowMessage(kCommandFailed, PromptButtons::Ok, PromptIcon::Warning);
        return true;
    default: return false;
    }
}

bool CKeypanelView::IsPrintCommand(int commandId)
{
    // These are the ids the switch in OnPrintCommand handles; a new print command has to go into
    // both.
    return commandId == kCmdPrint || commandId == kCmdPrintReport || commandId == kCmdPrintPreview;
}

bool CKeypanelView::ShowPrintOptions()
{
    PrintOptionChoices choices;
    choices.outputSize = m_printOutputSize;
    choices.stripContent = m_printStripContent;
    choices.strips = m_printStrips;
    // The dialog speaks of "all ports" while the view stores the opposite, so the value is turned
    // round here and again when it is copied back.
    choices.all = !m_printSelectedOnly;
    CDlgPrintOptions dialog(m_doc, choices, m_port, m_doc.IsKeyLabelEnabled(m_port) != 0, &m_printPorts, this);
    if (dialog.DoModal() != QDialog::Accepted)
        return false;
    // Cancelled while the ports are read again: the choices are not kept.
    if (!RefreshBeforePrint(0))
        return false;
    // Nothing can fail from here on, so the four choices change together or not at all. The port
    // list was handed to the dialog by address and is therefore not copied back here.
    const PrintOptionChoices& chosen = dialog.Choices();
    m_printOutputSize = chosen.outputSize;
    m_printStripContent = chosen.stripContent;
    m_printSelectedOnly = !chosen.all;
    m_printStrips = chosen.strips;
    return true;
}

bool CKeypanelView::RunPrint()
{
    QPrinter& printer = ProgramPrinter();
    CZunPrintDialog dialog(&printer, window());
    dialog.setMinMax(1, kPrintMaxPage);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, m_printSelectedOnly);
    // This only presets the dialog. PrintView treats Selection and AllPages alike, from page 1 to
    // the last, because the chosen ports are already in m_printPorts; a page range picked in the
    // dialog is what narrows the run.
    printer.setPrintRange(m_printSelectedOnly ? QPrinter::Selection : QPrinter::AllPages);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    PrintView(printer);
    return true;
}

// ---------------------------------------------------------------------------
// The printout

void CKeypanelView::PrintView(QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        m_printFailed = true;
        return;
    }
    // Has to run before the first page: it creates and fills m_print, which the header, strip and
    // report methods dereference without a test. It also yields the page count the loop ends at.
    OnBeginPrinting(printer);
    int first = 1, last = m_print->pageCount;
    if (printer.printRange() == QPrinter::PageRange) {
        // The asked range is cut to the pages that exist. Pages 2 to 9 of a 3-page printout give 2
        // to 3; pages 5 to 9 give first 5 and last 3, so the loop draws nothing.
        first = std::max(printer.fromPage(), 1);
        last = std::min(printer.toPage(), last);
    }
    for (int page = first; page <= last; ++page) {
        // Beginning the painter already opened the first sheet, so a new one is started only
        // between pages. Without the test the printout would begin with a blank sheet.
        if (page > first)
            printer.newPage();
        PrintHeader(painter, page);
        if (m_printStrips)
            PrintStrips(painter, page);
        else
            PrintSetupPageReport(painter, page);
    }
    painter.end();
}

// Measures the fonts on the printer and fills m_print with the margins, the ports per page and the
// page count. Strips and report part ways in the middle: strips take a font of set size and return
// early, the report takes a set size or fits one to the paper. The result holds for the present
// printer, paper, ports and options, so it must run again once one of them changes.
void CKeypanelView::OnBeginPrinting(QPrinter& printer)
{
    // The state is reused from one printout to the next. What only one kind sets, such as
    // stripRows for strips or lineWidth for the report, keeps its old value while the other kind
    // prints.
    if (!m_print)
        m_print = std::make_shared<KeypanelPrintState>();
    KeypanelPrintState& s = *m_print;
    const CIntercom& icom = CIntercom::Current();
    const int res = printer.resolution();
    const QPageLayout layout = printer.pageLayout();
    const QRect printable = layout.paintRectPixels(res);
    PrintDevice device;
    device.dpiX = s.dpiX = printer.logicalDpiX();
    device.dpiY = s.dpiY = printer.logicalDpiY();
    device.width = printable.width();
    device.height = printable.height();
    const QRectF paper = layout.fullRect(QPageLayout::Millimeter);
    // Adding a half before the cut rounds to whole millimetres: a sheet of 215.9 by 279.4 mm
    // becomes 216 by 279.
    device.paperWidthMm = int(paper.width() + 0.5);
    device.paperHeightMm = int(paper.height() + 0.5);
    s.margins = PageMargins(device, m_printStrips);

    const std::string section = CurrentUserKey() + "\\" + kPrintingGroup;
    const QString reportFace =
        QString::fromStdString(GetProfileString(section, kReportFontNameValue, kDefaultPrintFont));
    // A point is 1/72 inch, so 10 points at 600 dpi are 600 * 10 / 72, about 83.3 pixels. The
    // character width asked for is half of that.
    const double headerHeight = double(s.dpiY) * kHeaderPoints / 72;
    s.header = PrinterFont(reportFace, headerHeight, headerHeight / 2, false, &printer);
    s.headerLine = QFontMetricsF(s.header, &printer).lineSpacing();
    const int headerLine = int(s.headerLine + 0.5);
    s.pagesPerPortBlock = 1;

    // Sets the body font and its measures in one go so that they cannot disagree. The fitting loop
    // calls it for each attempt, and the last call decides what is drawn.
    const auto measure = [&](const QFont& font) {
        const QFontMetricsF m(font, &printer);
        s.body = font;
        s.bodyLine = m.lineSpacing();
        s.avgChar = m.averageCharWidth();
        s.charHeight = m.height();
    };
    const int count = int(m_printPorts.size());
    if (m_printStrips) {
        const QString face =
            QString::fromStdString(GetProfileString(section, kStripFontNameValue, kDefaultPrintFont));
        const int points = StripFontPoints(GetProfileInt(section, kStripFontSizeValue, kDefaultStripFontSize));
        s.stripPoints = points;
        const double height = double(s.dpiY) * points / 72;
        measure(PrinterFont(face, height, height / 2, true, &printer));
        std::tie(s.stripRows, s.stripKeys) = StripRowsAndKeys(s.margins.printableWidth, s.dpiX);
        // A stored content out of range moves to the nearest valid one, while an unknown output
        // size falls back to 1, the normal size. In PrintStrips size 0 is compressed and 2
        // expanded; content 1 prints listen assignments, 0 talk assignments, and 2 key labels
        // where there are any.
        m_printStripContent = std::clamp(m_printStripContent, 0, 2);
        if (m_printOutputSize < 0 || m_printOutputSize > 2)
            m_printOutputSize = 1;
        s.portsPerPage = StripPortsPerPage(device, s.margins, headerLine, m_printOutputSize, s.stripRows,
                                           icom.panelsPerPort);
        // Strips of a port are not spread over a block of pages, hence the 1. The return below
        // skips the report's font fitting.
        s.pageCount = ::PrintPageCount(count, s.portsPerPage, 1);
        return;
    }

    const int setupPages = std::clamp<int>(icom.pagesPerPort, 0, CKeypanel::kNoPage);
    s.pagesPerPortBlock = ReportPagesPerPortBlock(setupPages);
    // A sample line for the alpha length in use. Its character count gives the first guess at the
    // font width, and its measured length becomes the width of the report's frames.
    const QString line = Printed(ReportTemplateLine(KeypanelShared().shownAlphaLength));
    // Reads s.bodyLine when called, so it is right only after measure has run for the font in
    // question.
    const auto portsPerPage = [&] {
        return ReportPortsPerPage(device, s.margins, headerLine, int(s.bodyLine + 0.5), icom.listenLevels,
                                  icom.talkLevels, setupPages);
    };
    // A size above zero is taken as set; zero or less leads to the fitting below.
    const int points = ReportFontPoints(GetProfileInt(section, kReportFontSizeValue, kDefaultReportFontSize));
    if (points > 0) {
        const double height = double(s.dpiY) * points / 72;
        measure(PrinterFont(reportFace, height, height / 2, false, &printer));
        s.portsPerPage = portsPerPage();
    } else {
        // Fit the font: as wide as the report's widest line allows, then
        // smaller while that packs more whole ports onto a page.
        double width = double(s.margins.printableWidth) / std::max<qsizetype>(line.size(), 1);
        // Same proportion as the other fonts, twice as high as wide. With 4500 printable pixels
        // and a line of 100 characters the first attempt is 45 wide and 90 high.
        double height = 2 * width;
        // The extra row is the key label row, counted here whether or not a port has labels.
        const int levels = icom.listenLevels + icom.talkLevels + 1;
        for (int attempt = 0; attempt < kFitTries; ++attempt) {
            measure(PrinterFont(reportFace, height, width, false, &printer));
            s.portsPerPage = portsPerPage();
            // Height of one port: levels + 3.5 lines for each setup page and 1.5 lines more for
            // the port. With 3 levels and 4 setup pages that is ((6 + 7) * 4 + 3) / 2 = 27.5
            // lines.
            const double block = s.bodyLine * ((2 * levels + 7) * setupPages + 3) / 2;
            // The page height less the four header lines and the margin at top and bottom. The 1.5
            // lines added are the gap after a port, which the last port on the page does not need.
            const double room = s.bodyLine * 3 / 2 + device.height - (4 * s.headerLine + 2 * s.margins.top);
            const double leftover = room - s.portsPerPage * block;
            if (width + 0.5 < s.avgChar) {
                // The printer's font came out wider than asked, so both sizes shrink by the same
                // ratio. Asked for 40 and given 50, the next attempt asks for 32. The height is
                // worked out first because it needs the width before it changes.
                height = s.charHeight * width / s.avgChar;
                width = width * width / s.avgChar;
            } else if (leftover < kFitLeftoverShare * block || block <= 0) {
                // Good enough: too little room is left to win another port, or the counted ports
                // already overrun the room and the leftover is negative. The test for block <= 0
                // also keeps the division below from a zero line height.
                break;
            } else {
                // Nearly a whole port's room is left: a font smaller by that
                // share packs one more port onto the page.
                width *= leftover / block;
                height *= leftover / block;
            }
        }
    }
    // Measured after the loop because the frame width has to belong to the font finally chosen.
    s.lineWidth = QFontMetricsF(s.body, &printer).horizontalAdvance(line);
    s.pageCount = ::PrintPageCount(count, s.portsPerPage, s.pagesPerPortBlock);
}

// This getter and the three below answer 0 until a first printout or preview has been measured.
int CKeypanelView::PrintPortsPerPage() const { return m_print ? m_print->portsPerPage : 0; }
int CKeypanelView::PrintPageCount() const { return m_print ? m_print->pageCount : 0; }
int CKeypanelView::PrintStripRows() const { return m_print ? m_print->stripRows : 0; }
int CKeypanelView::PrintStripFontPoints() const { return m_print ? m_print->stripPoints : 0; }

// Draws the title, the page number and the rule under them, starting 1/20 inch below the top
// margin. The rule ends 1.5 header lines further down, and the page bodies start four header lines
// below the margin, so the two stay apart. The painter keeps the header font and pen afterwards,
// so the body methods set their own.
void CKeypanelView::PrintHeader(QPainter& painter, int page)
{
    const KeypanelPrintState& s = *m_print;
    painter.setFont(s.header);
    const QFontMetricsF m(s.header, painter.device());
    double y = s.margins.top + s.dpiY / 20.0;
    const double left = s.margins.left, right = s.margins.left + s.margins.printableWidth;
    painter.drawText(QPointF(left, y + m.ascent()),
                     QString::fromLatin1(m_printStrips ? "Designation Strips" : "Keypanel Assignment Report"));
    const QString number = QStringLiteral("Page %1").arg(page);
    painter.drawText(QPointF(right - m.horizontalAdvance(number), y + m.ascent()), number);
    y += 1.5 * s.headerLine;
    // A pen of width 0 draws a line one device pixel wide, whatever the printer's resolution.
    painter.setPen(QPen(Qt::black, 0));
    painter.drawLine(QPointF(left, y), QPointF(right, y));
}

namespace {

// The first panel position showing setup page p; -1 for none.
int PositionShowing(const CKeypanel* keypanel, int page)
{
    // A port without a keypanel record is treated as if its main position showed the first setup
    // page, so it still gets a strip for that page and none for the others.
    if (!keypanel)
        return page == 0 ? 0 : -1;
    // The lowest position wins when several show the same page: with a map of 0, 2, 2, 1, page 2
    // gives position 1. For -1 PrintStrips leaves the page out, while the report prints it with
    // the name "none".
    for (int position = 0; position < kPanelPositions; ++position)
        if (keypanel->pageMap[size_t(position)] == page)
            return position;
    return -1;
}

std::string PositionName(int position)
{
    // Indexed by panel position, so the order of the names has to follow the order of pageMap.
    static constexpr int kNames[kPanelPositions] = {KpStr::PositionMain, KpStr::PositionExp1, KpStr::PositionExp2,
                                                    KpStr::PositionExp3};
    return position >= 0 && position < kPanelPositions ? KeypanelString(kNames[position]) : "none";
}

std::string PortTitle(const CMEROeditDoc& doc, int port, int alphaLength)
{
    CSystemAlpha alpha;
    doc.GetItemAlpha(0, port, ItemKind::Port, 0, alpha);
    // The result is still in stored bytes, and callers pass it through Printed before drawing or
    // measuring it.
    return "Port " + std::to_string(port) + " - " + Fit(alpha.GetText(alphaLength, 0).RawBytes(), alphaLength);
}

std::string KeyAlpha(const CMEROeditDoc& doc, const KeyAssn& assn, int alphaLength)
{
    CSystemAlpha alpha;
    doc.GetItemAlpha(assn.intercom, assn.number, assn.assnClass, 0, alpha);
    // An empty assignment gives blanks of the full length rather than an empty text, which keeps
    // the keys after it in their columns.
    return Fit(assn.IsEmpty() ? std::string() : alpha.GetText(alphaLength, 0).RawBytes(), alphaLength);
}

// Draws text with its top at y.
void TextAt(QPainter& painter, double x, double y, const QString& text)
{
    // Qt places text by its baseline, so the ascent is added. It is taken from the font the
    // painter has at this moment; set the font before calling.
    painter.drawText(QPointF(x, y + QFontMetricsF(painter.font(), painter.device()).ascent()), text);
}

} // namespace

// Draws the strips of the ports that fall on this page, from top to bottom, with y as the running
// position. A port gives one strip for each setup page shown on one of its panel positions, and a
// strip too wide for the paper is split into rows. The gaps added to y depend on the output size
// and have to agree with what StripPortsPerPage counted, or strips run off the sheet.
void CKeypanelView::PrintStrips(QPainter& painter, int page)
{
    const KeypanelPrintState& s = *m_print;
    const CIntercom& icom = CIntercom::Current();
    const int alphaLength = KeypanelShared().shownAlphaLength;
    const double X = s.dpiX, Y = s.dpiY;
    const double left = s.margins.left;
    const double eighthX = X / 8, eighthY = Y / 8;
    const bool compressed = m_printOutputSize == 0, expanded = m_printOutputSize == 2;
    const QPen dotted(Qt::black, 1, Qt::DotLine), solid(Qt::black, 1, Qt::SolidLine);
    painter.setBackgroundMode(Qt::TransparentMode);
    const QFontMetricsF body(s.body, painter.device());
    const QFontMetricsF header(s.header, painter.device());

    const auto [first, end] = StripPagePorts(page, s.portsPerPage, int(m_printPorts.size()));
    double y = s.margins.top + 4 * s.headerLine;
    for (int index = first; index < end; ++index) {
        const int port = m_printPorts[size_t(index)];
        // A port the present intercom does not have is passed over without using any room.
        if (port <= 0 || port > icom.numPorts)
            continue;
        const CKeypanel* keypanel = m_doc.m_keypanels.Get(port);
        const bool labels = m_doc.IsKeyLabelEnabled(port) != 0;
        const QString portTitle = Printed(PortTitle(m_doc, port, alphaLength));
        bool firstOfPort = true;
        // Kept outside the page loop because the gap after the port uses the height of its last
        // strip. It stays 0 if no setup page was shown.
        double cellHeight = 0;
        for (int p = 0; p < std::clamp<int>(icom.pagesPerPort, 0, CKeypanel::kNoPage); ++p) {
            const int position = PositionShowing(keypanel, p);
            if (position < 0)
                continue;
            const int type = m_doc.GetKeypanelType(port, position);
            // An unknown type is looked up as -1 and raised to 0, so the first row of the table
            // stands in for it.
            const PanelTypeRow& row = *GetPanelTypeRow(std::max(FindPanelTypeIndex(type), 0));
            const int firstKey = (row.flags & kPanelFirstKey) ? row.firstKey : 1;
            const StripCell cell = StripCellOf(type, row.keys);
            // Cell sizes are in thousandths of an inch: 750 at 600 dpi gives 450 pixels.
            const double cellWidth = X * cell.widthMilli / 1000;
            cellHeight = Y * cell.heightMilli / 1000;
            const StripLayout strip = StripLayoutOf(cell.printedKeys, s.stripKeys, s.stripRows, int(cellWidth),
                                                    s.margins.printableWidth, s.dpiX);
            const double U = strip.keysPerRow * cellWidth;
            const std::string pageNumber = std::to_string(p + 1);
            const QString pageTitle =
                Printed(!compressed && cell.printedKeys > 4 ? "Setup Page " + pageNumber + " - " + PositionName(position)
                                                           : "Page " + pageNumber + ":" + PositionName(position));
            for (int r = 0; r < strip.rows; ++r) {
                const double y0 = y;
                // True for one row per port, the first one drawn. It carries the port title and,
                // in compressed output, the only top edge of its own.
                const bool startsPort = firstOfPort && r == 0;
                // Titles above the strip.
                painter.setFont(s.header);
                const double titleTop = y0 + eighthY - 1.5 * s.headerLine;
                if (!compressed && r == 0)
                    TextAt(painter, left + X / 4, titleTop, pageTitle);
                if (startsPort)
                    TextAt(painter, left + U - header.horizontalAdvance(portTitle), titleTop, portTitle);
                // The strip with its cut marks: in compressed output the rows
                // touch and share the edge of the row above.
                const double x1 = left + eighthX, x2 = left + U + eighthX;
                const double y1 = y0 + eighthY, y2 = y0 + cellHeight + eighthY;
                const bool ownTop = !compressed || startsPort;
                painter.setPen(solid);
                for (const double cy : {y1, y2}) {
                    // Compressed rows touch, so this row's top edge lies where the row above drew
                    // its bottom edge, and drawing it again would double the marks. Comparing the
                    // doubles is exact because cy is a copy of y1.
                    if (cy == y1 && !ownTop)
                        continue;
                    for (const double cx : {x1, x2}) {
                        // A cross on the corner, reaching 1/8 inch each way. The dotted lines
                        // between the corners start and end 1/8 inch inside them to leave the
                        // crosses clear.
                        painter.drawLine(QPointF(cx, cy - eighthY), QPointF(cx, cy + eighthY));
                        painter.drawLine(QPointF(cx - eighthX, cy), QPointF(cx + eighthX, cy));
                    }
                }
                painter.setPen(dotted);
                if (ownTop)
                    painter.drawLine(QPointF(x1 + eighthX, y1), QPointF(x2 - eighthX, y1));
                painter.drawLine(QPointF(x1 + eighthX, y2), QPointF(x2 - eighthX, y2));
                const double sideTop = ownTop ? y1 + eighthY : y1;
                painter.drawLine(QPointF(x1, sideTop), QPointF(x1, y2 - eighthY));
                painter.drawLine(QPointF(x2, sideTop), QPointF(x2, y2 - eighthY));
                // The key texts, centred in their cells.
                painter.setPen(solid);
                painter.setFont(s.body);
                const double middle = y0 + eighthY + cellHeight / 2;
                for (int j = 0; j < strip.keysPerRow; ++j) {
                    const int printed = r * strip.keysPerRow + j;
                    // firstKey counts from 1 and key slots from 0. In row 1 with 8 keys per row, j
                    // = 2 is printed key 10; with firstKey 1 that is slot 10, with firstKey 17 it
                    // is slot 26.
                    const int key = printed + firstKey - 1;
                    if (printed >= cell.printedKeys || key < 0 || key >= kKeySlots)
                        break;
                    std::string text;
                    std::string label;
                    // A missing or blank label falls through to the talk assignment, so the key is
                    // not left without a text just because it has no label. A label is cut to at
                    // most 8 bytes.
                    if (m_printStripContent == 2 && labels && m_doc.GetPortKeyLabelText(port, label, p, key) &&
                        label.find_first_not_of(' ') != std::string::npos)
                        text = label.substr(0, size_t(std::min(alphaLength, 8)));
                    else
                        text = KeyAlpha(m_doc,
                                        m_doc.GetPortKeyAssn(port, m_printStripContent == 1 ? 0 : 1, p, key, 0),
                                        alphaLength);
                    // Alphas come padded to full length; without trimming, the blanks would push
                    // the text left of the centre.
                    const QString shown = Printed(text).trimmed();
                    const double cx = left + eighthX + (2 * j + 1) * cellWidth / 2;
                    painter.drawText(QPointF(cx - body.horizontalAdvance(shown) / 2,
                                             middle - body.height() / 2 + body.ascent()),
                                     shown);
                }
                // Which keys the row holds, beside it.
                painter.setFont(s.header);
                const double textX = left + U + X / 4;
                // A strip in one row needs no key range. The numbers count along the strip from 1,
                // not from firstKey: row 1 with 8 keys per row reads "Keys 9-16".
                if (strip.rows > 1) {
                    const QString keys = QStringLiteral("Keys %1-%2")
                                             .arg(r * strip.keysPerRow + 1)
                                             .arg((r + 1) * strip.keysPerRow);
                    // Touching rows leave no room above them for the setup page title, so it
                    // stands beside the row, over the key range.
                    if (compressed) {
                        TextAt(painter, textX, middle - header.height(), pageTitle);
                        TextAt(painter, textX, middle, keys);
                    } else {
                        TextAt(painter, textX, middle - header.height() / 2, keys);
                    }
                }
                y = y0 + cellHeight;
                // Expanded output leaves a blank cell height after each row. A setup page of two
                // rows thus takes 4 cell heights and 1/8 inch, against 3 in normal output and 2 in
                // compressed.
                if (expanded)
                    y += cellHeight;
                // Cleared after a row has been drawn, not at the first setup page, so a port whose
                // first pages are not shown still gets its title.
                firstOfPort = false;
            }
            if (expanded)
                y += eighthY;
            else if (!compressed)
                y += cellHeight;
        }
        if (!compressed)
            y += eighthY;
        else
            y += cellHeight + eighthY;
    }
}

// Draws one framed table for each setup page on this sheet: titles, key header, then a row for
// each listen and talk level and one for labels where the port has them. It relies on the body
// font and line width OnBeginPrinting left in m_print, and ReportPage tells which ports and setup
// pages belong here.
void CKeypanelView::PrintSetupPageReport(QPainter& painter, int page)
{
    const KeypanelPrintState& s = *m_print;
    const CIntercom& icom = CIntercom::Current();
    const int alphaLength = KeypanelShared().shownAlphaLength;
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setFont(s.body);
    painter.setPen(QPen(Qt::black, 0));
    const QFontMetricsF m(s.body, painter.device());
    const double lh = s.bodyLine, cw = s.avgChar, ch = s.charHeight, W = s.lineWidth;
    const double left = s.margins.left;

    // The key header and the column edges its groups give.
    const std::array<std::string, 5> groups = ReportKeyHeader(alphaLength);
    std::string keyHeader;
    std::array<double, 5> edges{};
    for (size_t g = 0; g < groups.size(); ++g) {
        keyHeader += groups[g];
        // Measures the header up to the end of this group instead of adding up single widths, so
        // the edge lies where the drawn text really ends.
        edges[g] = m.horizontalAdvance(Printed(keyHeader));
    }

    // The same limit as in OnBeginPrinting; with another one, the page count and the pages drawn
    // would not agree.
    const int setupPages = std::clamp<int>(icom.pagesPerPort, 0, CKeypanel::kNoPage);
    const ReportPageContent content =
        ReportPage(page, s.portsPerPage, s.pagesPerPortBlock, int(m_printPorts.size()), setupPages);
    double y = s.margins.top + 4 * s.headerLine;
    for (int index = content.firstPort; index < content.endPort; ++index) {
        const int port = m_printPorts[size_t(index)];
        if (port <= 0 || port > icom.numPorts)
            continue;
        const CKeypanel* keypanel = m_doc.m_keypanels.Get(port);
        const bool labels = m_doc.IsKeyLabelEnabled(port) != 0;
        const int rows = icom.listenLevels + icom.talkLevels + (labels ? 1 : 0);
        const QString titleB = Printed(PortTitle(m_doc, port, alphaLength));
        for (int p = content.firstSetupPage; p < content.endSetupPage; ++p) {
            const QString titleA = Printed("Setup Page " + std::to_string(p + 1) + " - " +
                                          PositionName(PositionShowing(keypanel, p)));
            // rows + 2.5 lines: two listen levels, two talk levels and a label row make 5 rows and
            // a frame 7.5 lines high.
            const double boxTop = y + ch / 3, boxHeight = (2 * rows + 5) * lh / 2;
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(left, boxTop, W, boxHeight));
            // Two boxes around alternate key groups give four separating lines, and the outer
            // frame closes the last group.
            painter.drawRect(QRectF(left + edges[0], boxTop, edges[1] - edges[0], boxHeight));
            painter.drawRect(QRectF(left + edges[2], boxTop, edges[3] - edges[2], boxHeight));
            // The titles stand in small boxes cut into the frame's top edge.
            const QRectF boxA(QPointF(left + 2 * cw / 3, y + ch - lh),
                              QPointF(left + cw * alphaLength / 3 + m.horizontalAdvance(titleA), y + ch));
            // The order matters: the frame's top edge is already drawn and would run through the
            // title, so the box is whitened first, then outlined, then written in.
            painter.fillRect(boxA, Qt::white);
            painter.drawRect(boxA);
            TextAt(painter, left + cw, y, titleA);
            // The port title stands on the first setup page of this sheet, so a port spread over
            // several sheets is named again on each.
            if (p == content.firstSetupPage) {
                const double widthB = m.horizontalAdvance(titleB);
                const QRectF boxB(QPointF(left + W - cw * alphaLength / 3 - widthB, y + ch - lh),
                                  QPointF(left + W - 2 * cw / 3, y + ch));
                painter.fillRect(boxB, Qt::white);
                painter.drawRect(boxB);
                TextAt(painter, left + W - widthB - cw, y, titleB);
            }
            y += 1.5 * lh;
            TextAt(painter, left, y, Printed(keyHeader));
            const auto keyRow = [&](const std::string& label, const auto& keyText) {
                std::string line = label;
                for (int key = 0; key < kKeySlots; ++key) {
                    // The row is drawn as one text, so the columns hold only if keyText returns
                    // alphaLength characters. The extra blank after keys 3, 7 and 11 parts the
                    // groups of four: with length 8, key 4 starts 4 * 9 + 1 = 37 characters after
                    // the label.
                    line += keyText(key) + ' ';
                    if (key == 3 || key == 7 || key == 11)
                        line += ' ';
                }
                y += lh;
                TextAt(painter, left, y, Printed(line));
            };
            for (int level = 0; level < icom.listenLevels; ++level)
                keyRow(ReportListenLabel(level + 1, icom.listenLevels), [&](int key) {
                    return KeyAlpha(m_doc, m_doc.GetPortKeyAssn(port, 0, p, key, level), alphaLength);
                });
            for (int level = 0; level < icom.talkLevels; ++level)
                keyRow(ReportTalkLabel(level + 1), [&](int key) {
                    return KeyAlpha(m_doc, m_doc.GetPortKeyAssn(port, 1, p, key, level), alphaLength);
                });
            if (labels)
                keyRow(kReportLabelRow, [&](int key) {
                    std::string label;
                    // Dashes of the full alpha length mark a key without a label and keep the
                    // columns in line.
                    if (!m_doc.GetPortKeyLabelText(port, label, p, key) ||
                        label.find_first_not_of(' ') == std::string::npos)
                        return std::string(size_t(alphaLength), '-');
                    return Fit(label, alphaLength);
                });
            // keyRow moves down before it draws, so y still stands at the top of the last row;
            // this steps past it.
            y += lh;
        }
        y += 1.5 * lh;
    }
}
