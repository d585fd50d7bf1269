/*
 * Describes the DMT-102 report to the shared report printer and draws one panel's block when
 * asked. DMT102ReportDesign supplies the title, measure line, block height, panel count and a
 * drawing callback, and PrintPanelReport receives them with the printer. For a panel, DrawPanel
 * stacks one frame per mode and fills it from the document's setup pages, with KeyAlpha turning
 * each stored value into text.
 */
#include "panels/gui/DMT102Report.h"

#include <algorithm>
#include <array>

#include <QFontMetricsF>
#include <QPainter>

#include "icom/Capabilities.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/ItemSpec.h"
#include "icom/SystemAlpha.h"
#include "model/DocViewSupport.h"
#include "model/MEROeditDoc.h"
#include "panels/DMT102.h"
#include "panels/PanelKeyRules.h"
#include "panels/gui/DMT102View.h"

namespace {

constexpr const char* kTitle = "DMT-102 Assignment Report";
constexpr const char* kModeTitles[CDMT102::kModes] = {"Input/Output Gain Mode", "RWS Mode", "PLV Mode"};
constexpr const char* kKeyGroups[4] = {"   1    2    3    4  ", "   5    6    7    8  ", "   9   10   11   12  ",
                                       "  13   14   15   16  "};
// A mode: its title line, the key header, four page lines and a blank line.
constexpr double kModeLines = 7.5;
// One line less than kModeLines, which leaves a line's height between one mode's frame and the
// next.
constexpr double kFrameLines = 6.5;

const CDMT102* PanelOf(const CMEROeditDoc& doc, int panel)
{
    CItemSpec spec;
    spec.kind = ItemKind::DMT102;
    spec.number = panel;
    // The cast gives null for an item that is not a CDMT102, and DrawPanel then prints empty keys.
    return dynamic_cast<const CDMT102*>(doc.FindItem(spec));
}

// A key past the count of its kind prints as the empty key.
QString KeyAlpha(const CMEROeditDoc& doc, uint32_t value, int mode)
{
    KeyAssn assn = DMTKeyValueToAssn(value, mode);
    // Numbers count from 1, so with 100 ports number 100 still prints and 101 does not.
    if (!assn.IsEmpty() && assn.number > doc.GetItemCount(assn.assnClass, 0))
        assn = KeyAssn::Empty();
    CSystemAlpha alpha;
    doc.GetItemAlpha(assn.intercom, assn.number, assn.assnClass, 0, alpha);
    return QString::fromStdString(DisplayCodePageText(alpha.GetText(4, 0)));
}

void DrawPanel(QPainter& painter, const PanelReportState& s, const CMEROeditDoc& doc, int panel, double y)
{
    const CIntercom& icom = CIntercom::Current();
    const int panels = icom.numPanels;
    const QFontMetricsF body(s.body, painter.device());
    // The key header and the edges of its groups, which the frames follow.
    QString keyHeader = QStringLiteral(" KEY    ");
    // Each edge is the width of the header text up to that group, so the frames follow the
    // header's font. The 8-character start puts the first edge on the blank before the first
    // alpha, which begins after the 9 characters of " Page 1  ".
    std::array<double, 5> edges{};
    edges[0] = body.horizontalAdvance(keyHeader);
    for (int g = 0; g < 4; ++g) {
        keyHeader += QLatin1String(kKeyGroups[g]);
        edges[size_t(g) + 1] = body.horizontalAdvance(keyHeader);
    }
    const CDMT102* dmt = PanelOf(doc, panel);
    const QString panelTitle = QString::fromStdString(ReportPanelTitle(
        PanelFamily::DMT102, panel, panels, icom.FrameCount(), icom.HasCapability(Capability::SlaveRWSS)));
    for (int mode = 0; mode < CDMT102::kModes; ++mode) {
        const double frameTop = y + s.charHeight / 3;
        const double frameHeight = kFrameLines * s.bodyLine;
        painter.drawRect(QRectF(s.left, frameTop, s.measureWidth, frameHeight));
        painter.drawRect(QRectF(s.left + edges[0], frameTop, edges[1] - edges[0], frameHeight));
        // Boxes around the first and third groups are enough: their sides also bound groups two
        // and four inside the outer frame.
        painter.drawRect(QRectF(s.left + edges[2], frameTop, edges[3] - edges[2], frameHeight));
        DrawReportCaption(painter, s, s.left + 2 * s.avgChar / 3, y, QLatin1String(kModeTitles[mode]));
        // The panel's title appears once, on the first mode's frame, and its measured width is
        // subtracted to align it at the right.
        if (mode == 0) {
            const double right = s.left + s.measureWidth;
            DrawReportCaption(painter, s, right - 4 * s.avgChar / 3 - body.horizontalAdvance(panelTitle), y,
                              panelTitle);
        }
        DrawReportText(painter, s, s.left, y + 1.5 * s.bodyLine, keyHeader);
        for (int page = 0; page < CDMT102::kPagesPerMode; ++page) {
            QString line = QStringLiteral(" Page %1  ").arg(page + 1);
            // A missing panel or page still prints its line, with kNoKey in each place, so the
            // block's height stays the same.
            const CDMTSetupPage* keys = dmt ? dmt->Page(mode, page) : nullptr;
            for (int k = 0; k < CDMT102::kKeysPerPage; ++k) {
                line += KeyAlpha(doc, keys ? keys->keys[size_t(k)] : CDMT102::kNoKey, mode) + ' ';
                if (k == 3 || k == 7 || k == 11)
                    line += ' ';
            }
            DrawReportText(painter, s, s.left, y + (2.5 + page) * s.bodyLine, line);
        }
        // Three modes take 3 * 7.5 = 22.5 lines; the other 1.5 of the 24 in kDMTReportBlockLines
        // separate panels, so the two constants must change together.
        y += kModeLines * s.bodyLine;
    }
}

} // namespace

PanelReportDesign DMT102ReportDesign(const CMEROeditDoc& doc)
{
    PanelReportDesign design;
    design.title = QString::fromLatin1(kTitle);
    design.measureLine = QString::fromLatin1(kDMTReportMeasureLine);
    design.blockLines = kDMTReportBlockLines;
    design.panels = std::max(0, int(CIntercom::Current().numPanels));
    // The document is captured by reference and must outlive the design.
    design.drawPanel = [&doc](QPainter& painter, const PanelReportState& s, int panel, double y) {
        DrawPanel(painter, s, doc, panel, y);
    };
    return design;
}

void PrintDMT102Report(QPrinter& printer, const CMEROeditDoc& doc)
{
    PrintPanelReport(printer, DMT102ReportDesign(doc));
}

void CDMT102View::PrintReport(QPrinter& printer) { PrintDMT102Report(printer, m_doc); }
