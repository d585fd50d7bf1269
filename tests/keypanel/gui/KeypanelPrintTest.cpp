// Printing from the keypanel view through the frame's print commands,
// offscreen, to PDF: the options dialog's choices reach the printout, the
// assignment report and the designation strips hold what the ports hold,
// and their page counts follow the page geometry.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

#include <climits>

#include <functional>
#include <memory>
#include <vector>

#include "../../shell/gui/FrameFileScript.h"
#include "EventPump.h"
#include "../../shell/gui/FrameIds.h"
#include "KeyAssnMakers.h"
#include "KeypanelFrameFixture.h"
#include "PdfReadBack.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "gui/Screenshot.h"
#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "icom/SystemAlpha.h"
#include "keypanel/KeypanelPrintRules.h"
#include "keypanel/KeypanelViewState.h"
#include "keypanel/gui/DlgPrintOptions.h"
#include "keypanel/gui/KeypanelView.h"
#include "model/MEROeditDoc.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "shell/gui/MainFrame.h"
#include "ui/gui/ZunFormView.h"
#include "ui/gui/ZunListCtrl.h"
#include "ui/gui/ZunPrintDialog.h"

namespace {

// How the operator answers the options dialog.
struct Options {
    // Port numbers as the operator sees them, from 1; Choose turns each into the list's row key,
    // which counts from 0.
    std::vector<int> ports; // empty: " &All Keypanels"
    bool strips = false;
    int size = 1;    // 0 compressed, 1 normal, 2 expanded
    // Content of the strips. With this and labels both false the talk assignments are printed
    // (content 0); listen gives content 1 and labels content 2.
    bool listen = false;
    bool labels = false;
};

// Brings the dialog to the wanted state by clicks alone, so its own rules run as they do for an
// operator. The type radio comes first: the report type disables the strip boxes, and Qt ignores a
// click on a disabled button.
void Choose(CDlgPrintOptions& dialog, const Options& o)
{
    // A click toggles, so a button is clicked only when its state differs. That also copes with
    // boxes that clear each other: once Compressed has unchecked Expanded, the second call finds
    // nothing to do.
    const auto set = [](QAbstractButton* button, bool on) {
        if (button->isChecked() != on)
            button->click();
    };
    (o.strips ? dialog.StripsRadio() : dialog.ReportRadio())->click();
    set(dialog.CompressedBox(), o.size == 0);
    set(dialog.ExpandedBox(), o.size == 2);
    set(dialog.ListenBox(), o.listen);
    set(dialog.LabelsBox(), o.labels);
    CZunListCtrl* list = dialog.List();
    if (o.ports.empty()) {
        // The box may already be checked from the previous print, and another click would then
        // clear it and leave only the current port.
        if (!dialog.AllBox()->isChecked())
            dialog.AllBox()->click();
    } else {
        QItemSelection rows;
        for (int port : o.ports) {
            const int row = list->FindRowByKey(port - 1);
            rows.select(list->model()->index(row, 0), list->model()->index(row, 1));
        }
        // ClearAndSelect is needed because the dialog opens with rows already selected, which
        // would otherwise be printed as well.
        list->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    dialog.OkButton()->click();
}

} // namespace

// Prints through the frame's commands into PDF files of a temporary folder and reads them back. A
// test calls Open first, then fills in names and keys, then calls Print as often as it needs; the
// view keeps the last options between those calls.
class KeypanelPrintGui : public KeypanelFrameGui {
protected:
    KeypanelPrintGui()
    {
        // The printer is shared by the whole program, so paper size, orientation and range are set
        // anew here; the page counts the tests expect depend on them.
        QPrinter& printer = ProgramPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setPrintRange(QPrinter::AllPages);
    }
    ~KeypanelPrintGui() override { ProgramPrinter().setOutputFileName(QString()); }
    // A new document of the intercom's ports with setupPages pages each,
    // shown in the keypanel view.
    void Open(int setupPages = 4)
    {
        // The page count has to be set before the document data is created, because the document
        // is built with that many setup pages per port.
        CIntercom::Current().pagesPerPort = uint16_t(setupPages);
        doc.CreateDocumentData(1);
        OpenFrame();
        frame->OnCommand(kCmdKeypanels);
        ASSERT_NE(View(), nullptr);
    }
    void SetAlpha(int number, const std::string& text) { KeypanelFrameGui::SetAlpha(ItemKind::Port, number, text); }
    // Ports count from 1 but pages and keys from 0: port 2, page 1, key 5 is key 6 of port 2's
    // "Setup Page 2". The last argument of the document call is 1 for talk and 0 for listen.
    void SetKey(int port, bool talk, int page, int key, const KeyAssn& assn)
    {
        doc.SetKeyAssignment(key, 0, assn, port, page, 0, talk ? 1 : 0);
    }
    // Runs a print command to a new PDF, answering the options dialog (when
    // options is given) and the print dialog; the PDF read back.
    PdfReadBack Print(int command, const Options* options, const QString& name)
    {
        const QString path = QString::fromStdString(m_out.File(name.toStdString() + ".pdf"));
        // Set before the command runs, so that each printout gets a file of its own and an earlier
        // PDF cannot be read back by mistake.
        ProgramPrinter().setOutputFileName(path);
        ModalScript script;
        // Without options the script holds only the step for the print dialog, which is how a test
        // shows that the options are not asked for again.
        if (options)
            script.Accept<CDlgPrintOptions>([options](CDlgPrintOptions& d) { Choose(d, *options); });
        script.Accept<QPrintDialog>();
        frame->OnCommand(command);
        // The function returns a value, so gtest's ASSERT macros cannot be used here; after a
        // failed wait the PDF is still read and returned.
        EXPECT_TRUE(PumpEventsUntil([&] { return script.Done() && !QApplication::activeModalWidget(); }));
        return ReadPdf(path);
    }

    TempDir m_out;
};

TEST_F(KeypanelPrintGui, TheReportPrintsTheChosenPortsOnA4)
{
    Open();
    SetAlpha(2, "DESK");
    SetAlpha(3, "EDIT");
    SetAlpha(9, "CAM9");
    SetKey(2, true, 0, 0, Port(9));
    SetKey(2, false, 1, 5, Port(3));
    CIntercom::Current().SetCapability(77, true); // key labels
    doc.SetKeyLabelsEnabled(2, 0, 1);
    doc.SetPortKeyLabel(0, "STUDIO A", 2, 0, 0, 0);
    const Options options{{2, 3}};
    const PdfReadBack pdf = Print(kCmdPrintReport, &options, "report");

    CKeypanelView* view = View();
    EXPECT_EQ(view->PrintPorts(), (std::vector<int>{2, 3}));
    EXPECT_FALSE(view->PrintsStrips());
    EXPECT_TRUE(view->PrintsSelectedOnly());
    ASSERT_GE(view->PrintPortsPerPage(), 1);
    // The expected count comes from the print rules, given the two ports and the view's own ports
    // per page. The next line then holds the real PDF to the same number.
    EXPECT_EQ(view->PrintPageCount(), PrintPageCount(2, view->PrintPortsPerPage(), 1));
    EXPECT_EQ(pdf.pages, view->PrintPageCount());
    // A4 is 210 by 297 mm; the 1 mm of tolerance takes up the rounding of the PDF's page size.
    EXPECT_NEAR(pdf.firstPageMm.width(), 210, 1);
    EXPECT_NEAR(pdf.firstPageMm.height(), 297, 1);
    // The text of a PDF cannot be read back everywhere, so the wording is checked only where it
    // can; page count and page size are checked regardless.
    if (pdf.hasText) {
        EXPECT_TRUE(pdf.Holds("Keypanel Assignment Report", 0));
        EXPECT_TRUE(pdf.Holds("Page 1", 0));
        EXPECT_TRUE(pdf.Holds("Port 2 - DESK", 0));
        EXPECT_TRUE(pdf.Holds("Port 3 - EDIT"));
        EXPECT_FALSE(pdf.Holds("Port 1 -")) << "only the chosen ports";
        EXPECT_TRUE(pdf.Holds("Setup Page 1 - Main"));
        EXPECT_TRUE(pdf.Holds("Setup Page 4 - none"));
        EXPECT_TRUE(pdf.Holds("CAM9")) << "port 2's talk key 1";
        EXPECT_TRUE(pdf.Holds("EDIT")) << "port 2's listen key 6 of page 2";
        EXPECT_TRUE(pdf.Holds("KL STUD ----")) << "port 2's key labels, cut to the alpha length";
    }
    SavePdfPage(ProgramPrinter().outputFileName(), 0, 1240, "keypanel_assignment_report");

    // Print again from the menu's Print: the options are kept, not asked.
    const PdfReadBack again = Print(kCmdPrint, nullptr, "report_again");
    EXPECT_EQ(again.pages, pdf.pages);
}

TEST_F(KeypanelPrintGui, OverEightSetupPagesEachGroupOfPortsTakesTwoPages)
{
    Open(12);
    SetAlpha(5, "FIVE");
    // Page index 10 is setup page 11, past the split after page 8, so finding CAM9 proves that the
    // second page of a group prints assignments and not just headings.
    SetKey(5, true, 10, 2, Port(9));
    SetAlpha(9, "CAM9");
    const Options options{{4, 5, 6}};
    const PdfReadBack pdf = Print(kCmdPrintReport, &options, "report12");
    CKeypanelView* view = View();
    const int perPage = view->PrintPortsPerPage();
    // The count below divides by this number, so a zero has to stop the test first.
    ASSERT_GE(perPage, 1);
    // The ports are divided into groups, rounded up, and each group takes two pages. With 2 ports
    // per page, 3 ports make (3 + 1) / 2 = 2 groups and 4 pages.
    EXPECT_EQ(view->PrintPageCount(), 2 * ((3 + perPage - 1) / perPage));
    EXPECT_EQ(pdf.pages, view->PrintPageCount());
    if (pdf.hasText) {
        ASSERT_GE(pdf.pages, 2);
        EXPECT_TRUE(pdf.Holds("Setup Page 8", 0));
        // The second argument is the PDF page from 0. Setup pages 1 to 8 belong on the first page
        // of the group, and 9 to 12 on the second.
        EXPECT_FALSE(pdf.Holds("Setup Page 9", 0));
        EXPECT_TRUE(pdf.Holds("Setup Page 9", 1));
        EXPECT_TRUE(pdf.Holds("Setup Page 12", 1));
        EXPECT_FALSE(pdf.Holds("Setup Page 8 -", 1));
        EXPECT_TRUE(pdf.Holds("Port 4 - ", 1)) << "the second page prints the same ports";
        EXPECT_TRUE(pdf.Holds("CAM9"));
    }
}

TEST_F(KeypanelPrintGui, StripOptionsReachThePrintout)
{
    Open();
    SetAlpha(2, "DESK");
    SetAlpha(3, "EDIT");
    SetAlpha(9, "CAM9");
    SetKey(2, true, 0, 0, Port(9));
    // The same key holds a talk and a listen assignment with different names, so the printed name
    // tells which of the two the strip took.
    SetKey(2, false, 0, 0, Port(3));
    // The first Print with no ports chosen asks for the options.
    const Options listen{{2}, true, 1, true};
    const PdfReadBack pdf = Print(kCmdPrint, &listen, "strips");
    CKeypanelView* view = View();
    EXPECT_TRUE(view->PrintsStrips());
    EXPECT_EQ(view->PrintStripContent(), 1);
    EXPECT_EQ(view->PrintOutputSize(), 1);
    EXPECT_EQ(view->PrintStripRows(), 2) << "A4 is below 13 printable inches";
    EXPECT_EQ(pdf.pages, 1);
    if (pdf.hasText) {
        EXPECT_TRUE(pdf.Holds("Designation Strips", 0));
        EXPECT_TRUE(pdf.Holds("Port 2 - DESK", 0));
        EXPECT_TRUE(pdf.Holds("Keys 1-8", 0));
        EXPECT_TRUE(pdf.Holds("Keys 9-16", 0));
        EXPECT_TRUE(pdf.Holds("EDIT", 0)) << "listen assignments";
        EXPECT_FALSE(pdf.Holds("CAM9", 0)) << "not the talk assignment";
    }
    SavePdfPage(ProgramPrinter().outputFileName(), 0, 1240, "keypanel_designation_strips");

    // Every keypanel at each output size: the larger the strips, the fewer
    // ports on a page (compressed and normal strips may fit the same).
    struct Case {
        const char* name;
        int size;
    };
    // The order matters: sizes run from the smallest strips to the largest, so each ports-per-page
    // value may only stay equal to or fall below the one before.
    const Case cases[] = {{"compressed", 0}, {"normal", 1}, {"expanded", 2}};
    std::vector<int> perPages;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Options all{{}, true, c.size, false};
        const PdfReadBack every = Print(kCmdPrintReport, &all, QString::fromLatin1(c.name));
        SavePdfPage(ProgramPrinter().outputFileName(), 0, 1000,
                    QStringLiteral("keypanel_strips_%1").arg(QString::fromLatin1(c.name)));
        EXPECT_EQ(View()->PrintOutputSize(), c.size);
        EXPECT_EQ(View()->PrintStripContent(), 0);
        EXPECT_FALSE(View()->PrintsSelectedOnly());
        const int perPage = View()->PrintPortsPerPage();
        const int ports = CIntercom::Current().numPorts;
        EXPECT_EQ(int(View()->PrintPorts().size()), ports);
        // Rounded up, so a last page that is only partly filled still counts: 10 ports at 3 per
        // page give (10 + 2) / 3 = 4 pages.
        EXPECT_EQ(every.pages, (ports + perPage - 1) / perPage);
        // The first size has no earlier one to be compared with.
        if (!perPages.empty()) {
            EXPECT_LE(perPage, perPages.back());
        }
        perPages.push_back(perPage);
    }
    // Neighbouring sizes may tie, but the compressed strips must fit more ports on a page than the
    // expanded ones, or the size option would have had no effect.
    EXPECT_LT(perPages.back(), perPages.front());

    // Key labels, offered while the shown port has them: a key with a
    // label prints it, the others their talk assignment.
    CIntercom::Current().SetCapability(77, true);
    doc.SetKeyLabelsEnabled(2, 0, 1);
    doc.SetPortKeyLabel(0, "STUDIO A", 2, 0, 0, 0);
    // Key 1 now has a label and its CAM9 talk assignment, key 2 only a talk assignment, so one
    // strip shows both the label and the fallback.
    SetKey(2, true, 0, 1, Port(3));
    // The labels box is disabled while the shown port has no key labels, and Choose's click on it
    // would then do nothing.
    View()->SelectPort(2);
    const Options labels{{2}, true, 1, false, true};
    const PdfReadBack labelled = Print(kCmdPrintReport, &labels, "labels");
    EXPECT_EQ(View()->PrintStripContent(), 2);
    if (labelled.hasText) {
        EXPECT_TRUE(labelled.Holds("STUD", 0));
        EXPECT_FALSE(labelled.Holds("CAM9", 0)) << "key 1 prints its label";
        EXPECT_TRUE(labelled.Holds("EDIT", 0)) << "key 2 has no label: its talk assignment";
    }
}

TEST_F(KeypanelPrintGui, TheOptionsDialogFollowsTheOperatorsClicks)
{
    Open();
    CKeypanelView* view = View();
    view->SelectPort(7);
    std::vector<int> ports;
    PrintOptionChoices choices;
    // Size 2 is expanded and content 1 is listen. The dialog must show both as checked even though
    // the report type keeps their boxes disabled.
    choices.outputSize = 2;
    choices.stripContent = 1;
    // The dialog is built directly, without a print command, so its choices and the port list it
    // writes can be read after it closes. The 7 is the current port, whose row has key 6.
    CDlgPrintOptions dialog(doc, choices, 7, false, &ports, view);
    ModalScript script;
    script.Then([&](QWidget* w) {
        if (w != &dialog)
            return false;
        // The current port alone is selected; report type disables the strip boxes.
        EXPECT_EQ(dialog.List()->GetSelectedItems(10), std::vector<int>{dialog.List()->FindRowByKey(6)});
        EXPECT_FALSE(dialog.AllBox()->isChecked());
        EXPECT_TRUE(dialog.OkButton()->isEnabled());
        EXPECT_TRUE(dialog.ExpandedBox()->isChecked());
        EXPECT_TRUE(dialog.ListenBox()->isChecked());
        EXPECT_FALSE(dialog.ExpandedBox()->isEnabled());
        dialog.StripsRadio()->click();
        EXPECT_TRUE(dialog.ExpandedBox()->isEnabled());
        EXPECT_FALSE(dialog.LabelsBox()->isEnabled()) << "the port has no key labels";
        // Compressed and expanded exclude each other.
        dialog.CompressedBox()->click();
        EXPECT_FALSE(dialog.ExpandedBox()->isChecked());
        EXPECT_EQ(dialog.Choices().outputSize, 0);
        // Unchecking Compressed does not bring Expanded back; with neither box checked the size is
        // 1, normal.
        dialog.CompressedBox()->click();
        EXPECT_EQ(dialog.Choices().outputSize, 1);
        // All selects every row; clearing it leaves the current port.
        dialog.AllBox()->click();
        EXPECT_EQ(int(dialog.List()->GetSelectedItems(INT_MAX).size()), dialog.List()->GetRowCount());
        dialog.AllBox()->click();
        EXPECT_EQ(dialog.List()->GetSelectedItems(10).size(), 1u);
        // With no row selected there is nothing to print, so OK is disabled until selectAll below
        // fills the list again.
        dialog.List()->ClearSelection();
        EXPECT_FALSE(dialog.OkButton()->isEnabled());
        dialog.List()->selectAll();
        EXPECT_TRUE(dialog.AllBox()->isChecked()) << "every row selected checks All";
        SaveScreenshot(dialog, "keypanel_print_options");
        dialog.OkButton()->click();
        return true;
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
    EXPECT_EQ(int(ports.size()), CIntercom::Current().numPorts);
    // The list is written with port numbers from 1, not with the row keys, which count from 0.
    EXPECT_EQ(ports.front(), 1);
    EXPECT_TRUE(dialog.Choices().strips);
    EXPECT_TRUE(dialog.Choices().all);
}

TEST_F(KeypanelPrintGui, PreviewShowsTheChosenPrintout)
{
    Open();
    bool previewing = false;
    ModalScript script;
    const Options options{{1}};
    script.Accept<CDlgPrintOptions>([&](CDlgPrintOptions& d) { Choose(d, options); });
    script.Then([&](QWidget* w) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(w);
        if (!preview)
            return false;
        // Read while the preview is open, since the flag is expected to be off again once the
        // command has returned.
        previewing = CZunFormView::InPrintPreview();
        preview->reject();
        return true;
    });
    frame->OnCommand(kCmdPrintPreview);
    ASSERT_TRUE(PumpEventsUntil([&] { return script.Done() && !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(previewing) << "refresh notifications keep off the view meanwhile";
    EXPECT_EQ(View()->PrintPageCount(), 1) << "the preview drew the keypanel printout";
    EXPECT_FALSE(CZunFormView::InPrintPreview());
    // The prompt records the questions put to the operator; an empty record shows that the preview
    // ran without a message.
    EXPECT_TRUE(prompt.asked.empty());

}

TEST_F(KeypanelPrintGui, StripFontSizeOutsideItsRangePrintsTenPoints)
{
    // The registry's values are written back with their defaults when missing.
    Open();
    const std::string section = CurrentUserKey() + "\\printing";
    // Written before the first print, because the view reads the font settings when it prints. 30
    // lies outside the accepted range, so 10 points are used instead.
    WriteProfileInt(section, "DesignationStripFontSize", 30);
    const Options options{{1}, true};
    const PdfReadBack pdf = Print(kCmdPrintReport, &options, "strips30");
    EXPECT_EQ(pdf.pages, 1);
    EXPECT_EQ(View()->PrintStripFontPoints(), 10);
    // No font name was stored by the test. The fallback "x" would come back if it were still
    // missing, so this result shows that printing wrote the default into the registry.
    EXPECT_EQ(ReadProfileString(section, "DesignationStripFontName", "x"), "Courier New");
}

TEST_F(KeypanelPrintGui, NothingIsAskedOrPrintedInServerState)
{
    Open();
    frame->Mode().server = true;
    // Each command that can lead to a printout is tried, as each one could open a different window
    // first.
    for (int command : {kCmdPrintReport, kCmdPrint, kCmdPrintPreview}) {
        SCOPED_TRACE(command);
        const QString path = QString::fromStdString(m_out.File("server.pdf"));
        ProgramPrinter().setOutputFileName(path);
        QString asked;
        ModalScript script;
        // Takes whatever window appears, notes its class for the failure message and closes it, so
        // that an unexpected dialog fails the test and does not leave it waiting.
        script.Then([&](QWidget* w) {
            asked = w->metaObject()->className();
            w->close();
            return true;
        });
        frame->OnCommand(command);
        EXPECT_TRUE(asked.isEmpty()) << asked.toStdString();
        // The three commands share one path, and -1 each time means that none of them has left a
        // PDF there.
        EXPECT_EQ(ReadPdf(path).pages, -1);
    }
    frame->Mode().server = false;
}
