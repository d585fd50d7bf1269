/*
 * Builds the setup page report of a two-row family and hands it to the shared panel printer. The
 * design carries the title, the measuring line, the block height and a callback that draws one
 * panel at a given height. That callback looks up the panel object and page maps, then draws one
 * framed block for each setup page, with set 1 on the left and set 2 on the right. Frame positions
 * are measured from the same text layout as the key lines, so both must change together.
 */
#include "panels/gui/TwoRowPanelReport.h"

#include <algorithm>
#include <array>
#include <string>

#include <QFontMetricsF>
#include <QPainter>

#include "icom/Capabilities.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/ItemSpec.h"
#include "icom/SystemAlpha.h"
#include "model/MEROeditDoc.h"
#include "panels/AssignmentPanel.h"
#include "platform/gui/ShownText.h"

namespace {

// The capability that numbers the family's panels by frame.
constexpr int kMflFramesCapability = 95;
constexpr int kRwsFramesCapability = int(Capability::SlaveRWSS);
constexpr int kAlphaLength = 4;
constexpr int kKeysPerRow = 8;

struct Family {
    PanelFamily family;
    int kind;
    int framesCapability;
};

// The result carries the settled family, so later tests against MFL32 and the chosen item kind
// cannot disagree.
Family FamilyOf(PanelFamily family)
{
    if (family == PanelFamily::MFL32)
        return {family, ItemKind::MFL32, kMflFramesCapability};
    return {PanelFamily::RWS32, ItemKind::RWS32, kRwsFramesCapability};
}

const CAssignmentPanel* PanelOf(const CMEROeditDoc& doc, const Family& family, int panel)
{
    CItemSpec spec;
    spec.kind = family.kind;
    spec.number = panel;
    return dynamic_cast<const CAssignmentPanel*>(doc.FindItem(spec));
}

// The page each physical panel shows in a set, as the document gives it.
std::array<uint32_t, 4> PageMap(const CMEROeditDoc& doc, const Family& family, int panel, bool firstSet)
{
    // Index 0 is the main panel, 1 to 3 the expansion panels.
    std::array<uint32_t, 4> map{};
    for (int physical = 0; physical < 4; ++physical)
        map[size_t(physical)] = uint32_t(family.family == PanelFamily::MFL32
                                             ? doc.GetMFL32PageSetting(panel, physical, firstSet)
                                             : doc.GetRWS32PageSetting(panel, physical, firstSet));
    return map;
}

// Set 1 names ports by their input alphas where the intercom shows those.
std::string KeyAlpha(const CMEROeditDoc& doc, const KeyAssn& assn, bool firstSet)
{
    CSystemAlpha alpha;
    // Variant 1 is asked for only when a set 1 key holds a port. Other kinds, and every key of set
    // 2, use variant 0.
    const int variant = firstSet && assn.assnClass == ItemKind::Port ? 1 : 0;
    doc.GetItemAlpha(assn.intercom, assn.number, assn.assnClass, variant, alpha);
    return alpha.GetText(kAlphaLength, 0).RawBytes();
}

// One row of eight keys (keys 9-16 for the upper row) of a set's page, as
// stored bytes: the line is laid out a byte a character, then shown.
std::array<std::string, kKeysPerRow> KeyRow(const CMEROeditDoc& doc, const CAssignmentPanel* panel, int page,
                                            bool firstSet, bool upperRow)
{
    std::array<std::string, kKeysPerRow> row;
    // Column 0 of the upper row reads key index 8, which is key 9 on the panel. With no panel
    // object each key stays empty, so the row still has eight entries.
    for (int k = 0; k < kKeysPerRow; ++k) {
        KeyAssn assn = KeyAssn::Empty();
        if (panel)
            panel->GetKeyAssn(assn, page, k + (upperRow ? kKeysPerRow : 0), firstSet ? 1 : 0);
        row[size_t(k)] = KeyAlpha(doc, assn, firstSet);
    }
    return row;
}

void DrawPanel(QPainter& painter, const PanelReportState& s, const CMEROeditDoc& doc, const Family& family,
               int panel, double y)
{
    const CIntercom& icom = CIntercom::Current();
    // Measured for the painter's own device, since widths at screen resolution would not fit the
    // printed text.
    const QFontMetricsF body(s.body, painter.device());
    // The frames' edges: one group mark, two, two and the blanks, three.
    const QString frameText = QString::fromStdString(TwoRowReportFrameText());
    // Turns a character count into an x position by measuring that much of the frame text. Set 1
    // spans characters 0 to 42 with its divider at 21. After two blanks set 2 starts at 44, with
    // its divider at 44 + 21 = 65.
    const auto edge = [&](int characters) { return s.left + body.horizontalAdvance(frameText.left(characters)); };
    const double group1 = edge(21), set1Right = edge(42), set2Left = edge(44), group3 = edge(65);
    const double right = s.left + s.measureWidth;
    const CAssignmentPanel* object = PanelOf(doc, family, panel);
    const std::array<uint32_t, 4> map1 = PageMap(doc, family, panel, true);
    const std::array<uint32_t, 4> map2 = PageMap(doc, family, panel, false);
    const QString title = QString::fromStdString(ReportPanelTitle(
        family.family, panel, icom.numPanels, icom.FrameCount(), icom.HasCapability(family.framesCapability)));

    for (int page = 0; page < kTwoRowReportPages; ++page) {
        // The box starts a third of a character height below y, while the captions are placed at y
        // itself, by the box's upper edge.
        const double top = y + s.charHeight / 3;
        const double height = 3.5 * s.bodyLine;
        painter.drawRect(QRectF(s.left, top, set1Right - s.left, height));
        painter.drawLine(QPointF(group1, top), QPointF(group1, top + height));
        painter.drawRect(QRectF(set2Left, top, right - set2Left, height));
        painter.drawLine(QPointF(group3, top), QPointF(group3, top + height));

        // Pages count from 0 in the code and from 1 in the captions.
        const QString caption1 = QString::fromStdString(TwoRowReportCaption(family.family, true, page + 1, map1));
        const QString caption2 = QString::fromStdString(TwoRowReportCaption(family.family, false, page + 1, map2));
        DrawReportCaption(painter, s, s.left + 2 * s.avgChar / 3, y, caption1);
        DrawReportCaption(painter, s, set2Left + 2 * s.avgChar / 3, y, caption2);
        // The panel title appears once, on the first page's block. Subtracting its measured width
        // aligns it to the right edge.
        if (page == 0)
            DrawReportCaption(painter, s, right - 4 * s.avgChar / 3 - body.horizontalAdvance(title), y, title);

        // The upper row is drawn at 1.5 body lines and the lower one at 2.5, both inside the
        // 3.5-line box.
        for (const bool upper : {true, false}) {
            const auto set1 = KeyRow(doc, object, page, true, upper);
            const auto set2 = KeyRow(doc, object, page, false, upper);
            DrawReportText(painter, s, s.left, y + (upper ? 1.5 : 2.5) * s.bodyLine,
                           ShownText(TwoRowReportKeyLine(set1, set2)));
        }
        y += kTwoRowReportPageLines * s.bodyLine;
    }
}

} // namespace

PanelReportDesign TwoRowPanelReportDesign(const CMEROeditDoc& doc, PanelFamily family)
{
    const Family chosen = FamilyOf(family);
    PanelReportDesign design;
    design.title = QString::fromStdString(TwoRowReportTitle(chosen.family));
    design.measureLine = QString::fromLatin1(kTwoRowReportMeasureLine);
    design.blockLines = kTwoRowReportBlockLines;
    // A negative panel count is treated as no panels.
    design.panels = std::max(0, int(CIntercom::Current().numPanels));
    // The document is captured by reference and must outlive the design. The family settings are a
    // local value and are therefore copied.
    design.drawPanel = [&doc, chosen](QPainter& painter, const PanelReportState& s, int panel, double y) {
        DrawPanel(painter, s, doc, chosen, panel, y);
    };
    return design;
}

void PrintTwoRowPanelReport(QPrinter& printer, CMEROeditDoc& doc, PanelFamily family)
{
    PrintPanelReport(printer, TwoRowPanelReportDesign(doc, family));
}
