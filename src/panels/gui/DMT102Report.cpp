// The "DMT-102 Assignment Report": every panel's three modes with the
// 4-character alphas of their 64 keys, on as many pages as the fitted body
// font leaves room for.

#include <algorithm>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include "icom/Capabilities.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/SystemAlpha.h"
#include "model/MEROeditDoc.h"
#include "panels/DMT102.h"
#include "panels/PanelKeyRules.h"
#include "panels/gui/DMT102View.h"
#include "platform/Profile.h"

namespace {

constexpr const char* kTitle = "DMT-102 Assignment Report";
constexpr const char* kMeasureLine = " Page 4  WWWW WWWW WWWW WWWW  WWWW WWWW WWWW WWWW  WWWW WWWW WWWW WWWW  "
                                     "WWWW WWWW WWWW WWWW ";
constexpr const char* kModeTitles[CDMT102::kModes] = {"Input/Output Gain Mode", "RWS Mode", "PLV Mode"};
constexpr int kHeaderPoints = 10;
constexpr int kMinPoints = 6, kMaxPoints = 24;
// The automatic size stops once the room left under the last block is below this share of a block.
constexpr double kFitShare = 0.76;
constexpr int kFitTries = 3;

struct PrintState {
    int left = 0, width = 0, top = 0;
    QFont header, body;
    double headerLine = 0, bodyLine = 0, charHeight = 0, avgChar = 0, measureWidth = 0;
    int perPage = 1;
};

QFont FixedFont(const QString& face, double pixelHeight)
{
    QFont font(face);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(std::max(1, int(pixelHeight)));
    return font;
}

PrintState BeginPrinting(QPrinter& printer, int panels)
{
    PrintState s;
    const int dpiX = printer.logicalDpiX(), dpiY = printer.logicalDpiY();
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int horzRes = page.width(), vertRes = page.height();
    const QSizeF paper = printer.pageLayout().fullRectPixels(printer.resolution()).size();
    s.width = std::min(int(paper.width()) - dpiX * 3 / 2, horzRes);
    s.left = (horzRes - s.width) / 2 + dpiX / 4;
    s.top = (vertRes - std::min(int(paper.height()) - dpiY, vertRes)) / 2;
    const std::string section = CurrentUserKey() + "\\printing";
    const QString face = QString::fromStdString(GetProfileString(section, "SetupPageReportFontName", "Courier New"));
    const int size = GetProfileInt(section, "SetupPageReportFontSize", -1);
    s.header = FixedFont(face, dpiY * kHeaderPoints / 72.0);
    s.headerLine = QFontMetricsF(s.header, &printer).lineSpacing();
    ReportMetrics metrics{vertRes, s.top, int(s.headerLine), 1};
    auto measure = [&](const QFont& font) {
        const QFontMetricsF m(font, &printer);
        s.body = font;
        s.bodyLine = m.lineSpacing();
        s.charHeight = m.height();
        s.avgChar = m.averageCharWidth();
        s.measureWidth = m.horizontalAdvance(QString::fromLatin1(kMeasureLine));
        metrics.lineHeight = s.bodyLine;
        s.perPage = ReportPanelsPerPage(metrics, kDMTReportBlockLines);
    };
    if (size >= kMinPoints && size <= kMaxPoints) {
        measure(FixedFont(face, dpiY * size / 72.0));
    } else {
        // Start from the width the measure line allows and fit the blocks to the page.
        double charWidth = double(s.width) / double(std::char_traits<char>::length(kMeasureLine));
        double height = 2 * charWidth;
        for (int attempt = 0; attempt < kFitTries; ++attempt) {
            measure(FixedFont(face, height));
            const double block = kDMTReportBlockLines * s.bodyLine;
            const double room = vertRes + 1.5 * s.bodyLine - 2.0 * s.top - 4 * s.headerLine;
            const double left = room - s.perPage * block;
            if (charWidth < s.avgChar) {
                height *= charWidth / s.avgChar;
            } else if (left < kFitShare * block) {
                break;
            } else {
                height *= 1 + left / block / s.perPage;
                charWidth *= 1 + left / block / s.perPage;
            }
        }
    }
    printer.setFromTo(1, ReportPageCount(panels, s.perPage));
    return s;
}

QString KeyAlpha(const CMEROeditDoc& doc, uint32_t value, int mode)
{
    const CIntercom& icom = CIntercom::Current();
    const int kind = mode == 1 ? ItemKind::IFB : ItemKind::Port;
    KeyAssn assn = DMTKeyValueToAssn(value, mode);
    if (!assn.IsEmpty() && assn.number > doc.GetItemCount(kind, 0))
        assn = KeyAssn::Empty();
    CSystemAlpha alpha;
    doc.GetItemAlpha(assn.intercom, assn.number, assn.assnClass, 0, alpha);
    (void)icom;
    return QString::fromStdString(alpha.GetText(4, 0));
}

} // namespace

void CDMT102View::PrintReport(QPrinter& printer)
{
    const int panels = std::max(0, PanelCount());
    PrintState s = BeginPrinting(printer, panels);
    QPainter painter(&printer);
    const int pages = ReportPageCount(panels, s.perPage);
    const CIntercom& icom = CIntercom::Current();
    const bool withFrames = icom.HasCapability(Capability::SlaveRWSS);
    const int dpiY = printer.logicalDpiY();
    for (int pageNumber = 1; pageNumber <= pages; ++pageNumber) {
        if (pageNumber > 1)
            printer.newPage();
        // Page header.
        painter.setFont(s.header);
        const QFontMetricsF hm(s.header, &printer);
        const double headerY = s.top + dpiY / 20.0 + hm.ascent();
        painter.drawText(QPointF(s.left, headerY), QString::fromLatin1(kTitle));
        const QString pageText = QStringLiteral("Page %1").arg(pageNumber);
        painter.drawText(QPointF(s.left + s.width - hm.horizontalAdvance(pageText), headerY), pageText);
        const double ruleY = s.top + dpiY / 20.0 + 1.5 * s.headerLine;
        painter.drawLine(QPointF(s.left, ruleY), QPointF(s.left + s.width, ruleY));
        // Body.
        painter.setFont(s.body);
        painter.setBackgroundMode(Qt::TransparentMode);
        const QFontMetricsF bm(s.body, &printer);
        QString keyHeader = QStringLiteral(" KEY    ");
        const QString groups[4] = {QStringLiteral("   1    2    3    4  "), QStringLiteral("   5    6    7    8  "),
                                   QStringLiteral("   9   10   11   12  "), QStringLiteral("  13   14   15   16  ")};
        double edges[5];
        edges[0] = bm.horizontalAdvance(keyHeader);
        for (int g = 0; g < 4; ++g) {
            keyHeader += groups[g];
            edges[g + 1] = bm.horizontalAdvance(keyHeader);
        }
        double y = s.top + 4 * s.headerLine;
        const int first = (pageNumber - 1) * s.perPage + 1;
        for (int i = first; i <= std::min(panels, pageNumber * s.perPage); ++i) {
            const CDMT102* dmt = PanelObject(i);
            const std::string panelTitle = DMTReportPanelTitle(i, panels, icom.FrameCount(), withFrames);
            for (int mode = 0; mode < CDMT102::kModes; ++mode) {
                const double frameTop = y + s.charHeight / 3;
                painter.drawRect(QRectF(s.left, frameTop, s.measureWidth, 6.5 * s.bodyLine));
                painter.drawRect(QRectF(s.left + edges[0], frameTop, edges[1] - edges[0], 6.5 * s.bodyLine));
                painter.drawRect(QRectF(s.left + edges[2], frameTop, edges[3] - edges[2], 6.5 * s.bodyLine));
                const QString modeTitle = QString::fromLatin1(kModeTitles[mode]);
                const double titleWidth = bm.horizontalAdvance(modeTitle);
                painter.fillRect(QRectF(s.left + 2 * s.avgChar / 3, y + s.charHeight - s.bodyLine,
                                        titleWidth + 2 * s.avgChar / 3, s.bodyLine),
                                 Qt::white);
                painter.drawText(QPointF(s.left + s.avgChar, y + bm.ascent()), modeTitle);
                if (mode == 0) {
                    const QString text = QString::fromStdString(panelTitle);
                    const double w = bm.horizontalAdvance(text);
                    const double right = s.left + s.measureWidth;
                    painter.fillRect(QRectF(right - 4 * s.avgChar / 3 - w, y + s.charHeight - s.bodyLine,
                                            w + 2 * s.avgChar / 3, s.bodyLine),
                                     Qt::white);
                    painter.drawText(QPointF(right - s.avgChar - w, y + bm.ascent()), text);
                }
                painter.drawText(QPointF(s.left, y + 1.5 * s.bodyLine + bm.ascent()), keyHeader);
                for (int page = 0; page < CDMT102::kPagesPerMode; ++page) {
                    QString line = QStringLiteral(" Page %1  ").arg(page + 1);
                    const CDMTSetupPage* keys = dmt ? dmt->Page(mode, page) : nullptr;
                    for (int k = 0; k < CDMT102::kKeysPerPage; ++k) {
                        line += KeyAlpha(m_doc, keys ? keys->keys[size_t(k)] : CDMT102::kNoKey, mode) + ' ';
                        if (k == 3 || k == 7 || k == 11)
                            line += ' ';
                    }
                    painter.drawText(QPointF(s.left, y + (2.5 + page) * s.bodyLine + bm.ascent()), line);
                }
                y += 7.5 * s.bodyLine;
            }
            y += 1.5 * s.bodyLine;
        }
    }
}
