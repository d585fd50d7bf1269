// The panel families' printed reports: the DMT-102 report through its view,
// the MFL-32 and RWS-32 reports through the function their views call,
// printed to PDF with the page counts the paper gives, the body size setting
// fixed or fitted, and a page of each drawn on an image for a look.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPrinter>

#include <cmath>

#include "../../shell/gui/FrameIds.h"
#include "../../keypanel/gui/KeyAssnMakers.h"
#include "../../keypanel/gui/KeypanelFrameFixture.h"
#include "Screenshot.h"
#include "icom/ItemKind.h"
#include "panels/gui/DMT102Report.h"
#include "panels/gui/DMT102View.h"
#include "panels/gui/MFL32View.h"
#include "panels/gui/RWS32View.h"
#include "panels/gui/TwoRowPanelReport.h"
#include "shell/ClipboardFormats.h"

namespace {

int PdfPageCount(const QString& path)
{
    QFile pdf(path);
    if (!pdf.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = pdf.readAll();
    return int(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "));
}

// Rows of the image dark across nearly all the measure line (the header rule
// and the frames' bottom lines; a caption cuts more out of a top line), each
// run of rows once.
int FullWidthRules(const QImage& image, const PanelReportState& s)
{
    int rules = 0;
    bool inRule = false;
    for (int y = 0; y < image.height(); ++y) {
        int dark = 0;
        for (int x = s.left; x < std::min(image.width(), s.left + s.width); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
        const bool rule = dark >= 0.95 * s.measureWidth;
        rules += rule && !inRule;
        inRule = rule;
    }
    return rules;
}

} // namespace

class PanelReportGui : public KeypanelFrameGui {
protected:
    PanelReportGui()
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(out.File("report.pdf")));
    }
    void SetBodySize(int points)
    {
        WriteProfileInt(CurrentUserKey() + "\\printing", "SetupPageReportFontSize", points);
    }
    // Paper of A4 width whose length puts `perPage` panels of the design on a page.
    bool ChoosePaperFor(const PanelReportDesign& design, int perPage)
    {
        for (int mm = 60; mm <= 2000; ++mm) {
            printer.setPageSize(QPageSize(QSizeF(210, mm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
            if (BeginPanelReport(printer, design).perPage == perPage)
                return true;
        }
        return false;
    }
    TempDir out;
    QPrinter printer{QPrinter::HighResolution};
};

TEST_F(PanelReportGui, DmtReportFromItsViewHasAPageForEveryFourPanels)
{
    CIntercom::Current().numPanels = 10;
    RegisterClipboardFormats(); // as start-up does
    OpenFrame();
    frame->OnCommand(kCmdDmt102);
    ASSERT_TRUE(PumpEventsUntil([&] { return qobject_cast<CDMT102View*>(frame->ActiveView()) != nullptr; }));
    auto* view = qobject_cast<CDMT102View*>(frame->ActiveView());
    SetBodySize(8);
    ASSERT_TRUE(ChoosePaperFor(DMT102ReportDesign(doc), 4));
    view->PrintReport(printer);
    EXPECT_EQ(PdfPageCount(printer.outputFileName()), 3);
}

TEST_F(PanelReportGui, TwoRowViewsPrintTheirFamilysReport)
{
    ASSERT_EQ(CIntercom::Current().numPanels, 15);
    CIntercom::Current().SetCapability(74, true);
    CIntercom::Current().SetCapability(94, true);
    RegisterClipboardFormats(); // as start-up does
    OpenFrame();
    SetBodySize(8);
    struct Case {
        int command;
        PanelFamily family;
    };
    for (const Case c : {Case{33005, PanelFamily::RWS32}, Case{33006, PanelFamily::MFL32}}) {
        SCOPED_TRACE(c.command);
        frame->OnCommand(c.command);
        ASSERT_TRUE(PumpEventsUntil([&] {
            auto* view = qobject_cast<CTwoRowPanelView*>(frame->ActiveView());
            return view && view->Family().family == c.family;
        }));
        ASSERT_TRUE(ChoosePaperFor(TwoRowPanelReportDesign(doc, c.family), 3));
        printer.setPrintRange(QPrinter::AllPages);
        qobject_cast<CTwoRowPanelView*>(frame->ActiveView())->PrintView(printer);
        EXPECT_EQ(PdfPageCount(printer.outputFileName()), 5);
    }
}

TEST_F(PanelReportGui, TwoRowReportsHaveAPageForEveryThreePanelsInThePrintersRange)
{
    ASSERT_EQ(CIntercom::Current().numPanels, 15);
    SetBodySize(8);
    for (const PanelFamily family : {PanelFamily::MFL32, PanelFamily::RWS32}) {
        SCOPED_TRACE(family == PanelFamily::MFL32 ? "MFL-32" : "RWS-32");
        ASSERT_TRUE(ChoosePaperFor(TwoRowPanelReportDesign(doc, family), 3));
        printer.setPrintRange(QPrinter::AllPages);
        PrintTwoRowPanelReport(printer, doc, family);
        EXPECT_EQ(PdfPageCount(printer.outputFileName()), 5);
        // Pages 2 to 3 of the print dialog's range, and a range past the end.
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        PrintTwoRowPanelReport(printer, doc, family);
        EXPECT_EQ(PdfPageCount(printer.outputFileName()), 2);
        printer.setFromTo(5, 9);
        PrintTwoRowPanelReport(printer, doc, family);
        EXPECT_EQ(PdfPageCount(printer.outputFileName()), 1);
    }
}

TEST_F(PanelReportGui, BodySizeIsFixedFromSixToTwentyFourPointsElseFitted)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    const PanelReportDesign design = TwoRowPanelReportDesign(doc, PanelFamily::MFL32);
    SetBodySize(10);
    const PanelReportState fixed = BeginPanelReport(printer, design);
    const int tenPoints = int(std::lround(printer.logicalDpiY() * 10 / 72.0));
    EXPECT_EQ(fixed.body.pixelSize(), tenPoints);
    // Characters half as wide as high, so 86 of them fit the A4 line.
    EXPECT_NEAR(fixed.avgChar, tenPoints / 2.0, tenPoints * 0.05);
    EXPECT_LE(fixed.measureWidth, fixed.width);

    SetBodySize(30);
    const PanelReportState fitted = BeginPanelReport(printer, design);
    WriteProfileInt(CurrentUserKey() + "\\printing", "SetupPageReportFontSize", -1);
    const PanelReportState byDefault = BeginPanelReport(printer, design);
    EXPECT_NE(fitted.body.pixelSize(), tenPoints);
    EXPECT_EQ(fitted.body.pixelSize(), byDefault.body.pixelSize());
    EXPECT_LE(fitted.measureWidth, fitted.width + fitted.avgChar);
    const ReportMetrics page{printer.pageLayout().paintRectPixels(printer.resolution()).height(), fitted.top,
                             int(fitted.headerLine), fitted.bodyLine};
    EXPECT_LE(fitted.perPage * kTwoRowReportBlockLines * fitted.bodyLine, ReportBodyRoom(page));
}

TEST_F(PanelReportGui, FirstPagesDrawnForALook)
{
    SetAlpha(ItemKind::Port, 5, "DESK");
    SetAlpha(ItemKind::Port, 6, "MIC1");
    SetAlpha(ItemKind::IFB, 2, "IFB2");
    doc.SetMFL32KeyAssignment(1, 0, 1, 1, 0, Port(5));
    doc.SetMFL32KeyAssignment(1, 8, 1, 0, 0, Port(6));
    doc.SetMFL32PageSetting(1, 0, 1, 2, 1); // Exp2 shows input page 1 too
    doc.SetRWS32KeyAssignment(2, 15, 1, 0, 3, Ifb(2));
    doc.SetRWS32PageSetting(2, 3, 0, 1, 1);
    struct Case { const char* name; PanelReportDesign design; double rulesPerPanel; };
    const Case cases[] = {
        {"mfl32-report", TwoRowPanelReportDesign(doc, PanelFamily::MFL32), 8},
        {"rws32-report", TwoRowPanelReportDesign(doc, PanelFamily::RWS32), 8},
        {"dmt102-report", DMT102ReportDesign(doc), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(850, 1100, QImage::Format_RGB32);
        image.fill(Qt::white);
        const PanelReportState s = RenderPanelReportPage(image, c.design, 1);
        SaveScreenshot(image, QString::fromLatin1(c.name));
        // The header rule and the bottom line of every setup page's (or
        // mode's) frame of every panel on the page.
        EXPECT_GE(s.perPage, 1);
        EXPECT_EQ(FullWidthRules(image, s), 1 + int(c.rulesPerPanel) * s.perPage);
    }
}
