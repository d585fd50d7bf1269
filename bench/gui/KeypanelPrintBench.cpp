// Printing from the keypanel view on the largest setup (1024 ports, 15
// setup pages) to PDF, offscreen, through the view's Print Report command
// with every keypanel chosen: the assignment report and the designation
// strips. The baseline prints the same pages with the report's widest line
// drawn as often as the report draws key rows, in the same run. The print
// options dialog filled with the 1024 ports goes within 100 ms.

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "icom/Intercom.h"
#include "icom/ItemKind.h"
#include "keypanel/KeypanelPrintRules.h"
#include "keypanel/KeypanelViewState.h"
#include "keypanel/gui/DlgPrintOptions.h"
#include "keypanel/gui/KeypanelView.h"
#include "../support/KeypanelBenchHost.h"
#include "model/MEROeditDoc.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "ui/gui/ZunListCtrl.h"
#include "ui/gui/ZunPrintDialog.h"
#include "../support/OffscreenBenchMain.h"

namespace {

constexpr int kCmdPrintReport = 32889;
constexpr int kLargestSetupPages = 15;

struct LargestSetup {
    LargestSetup() : settings(ScratchSettings("mero_bench_keypanel_print.reg"))
    {
        SetProfileRegistry(&settings);
        CIntercom::Current() = CIntercom();
        CIntercom::Current().SetPortCount(kMaxPorts);
        CIntercom::Current().pagesPerPort = kLargestSetupPages;
        doc.CreateDocumentData(1);
        // Every key of every page holds a port, so every cell prints.
        for (int port = 1; port <= kMaxPorts; ++port)
            for (int page = 0; page < kLargestSetupPages; ++page)
                for (int key = 0; key < 16; ++key)
                    doc.SetKeyAssignment(key, 0, KeyAssn{ItemKind::Port, uint16_t((port + key) % kMaxPorts + 1), 0}, port, page, 0,
                                         1);
        KeypanelShared() = KeypanelViewShared();
        view = std::make_unique<CKeypanelView>(doc, std::make_unique<BenchHost>());
        view->resize(1400, 600);
        view->OnInitialUpdate();
        QPrinter& printer = ProgramPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("keypanels.pdf")));
    }
    ~LargestSetup() { SetProfileRegistry(nullptr); }
    Registry settings;
    QTemporaryDir dir;
    CMEROeditDoc doc;
    std::unique_ptr<CKeypanelView> view;
};

std::unique_ptr<LargestSetup> g_setup;

LargestSetup& Setup()
{
    if (!g_setup)
        g_setup = std::make_unique<LargestSetup>();
    return *g_setup;
}

// Answers the options dialog (every keypanel, the report or the strips) and
// the print dialog as they open.
void AnswerDialogs(bool strips)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, strips] {
        QWidget* w = QApplication::activeModalWidget();
        if (auto* options = qobject_cast<CDlgPrintOptions*>(w)) {
            (strips ? options->StripsRadio() : options->ReportRadio())->click();
            if (!options->AllBox()->isChecked())
                options->AllBox()->click();
            options->OkButton()->click();
        } else if (auto* print = qobject_cast<QPrintDialog*>(w)) {
            print->accept();
            timer->deleteLater();
        }
    });
    timer->start(0);
}

void PrintLargest(benchmark::State& state, bool strips)
{
    LargestSetup& setup = Setup();
    for (auto _ : state) {
        AnswerDialogs(strips);
        setup.view->OnCommand(kCmdPrintReport);
    }
    const int pages = setup.view->PrintPageCount();
    state.counters["pages"] = pages;
    state.counters["ports"] = double(setup.view->PrintPorts().size());
    // The baseline: as many pages, each with the report's widest line drawn
    // as often as a page of the report draws a key row.
    const int rowsPerPage =
        std::max(1, setup.view->PrintPortsPerPage()) * kLargestSetupPages * (CIntercom::Current().talkLevels + 2);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(setup.dir.filePath(QStringLiteral("baseline.pdf")));
    const QString line = QString::fromStdString(ReportTemplateLine(4));
    const auto start = std::chrono::steady_clock::now();
    {
        QPainter painter(&printer);
        for (int page = 1; page <= pages; ++page) {
            if (page > 1)
                printer.newPage();
            for (int row = 0; row < rowsPerPage; ++row)
                painter.drawText(20, 20 + row % 60 * 15, line);
        }
    }
    state.counters["baseline_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

static void BM_KeypanelReportPrintLargest(benchmark::State& state) { PrintLargest(state, false); }
BENCHMARK(BM_KeypanelReportPrintLargest)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_KeypanelStripsPrintLargest(benchmark::State& state) { PrintLargest(state, true); }
BENCHMARK(BM_KeypanelStripsPrintLargest)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_KeypanelPrintOptionsFill1024(benchmark::State& state)
{
    LargestSetup& setup = Setup();
    std::vector<int> ports;
    int rows = 0;
    for (auto _ : state) {
        CDlgPrintOptions dialog(setup.doc, PrintOptionChoices{}, 1, false, &ports, setup.view.get());
        dialog.show();
        rows = dialog.List()->GetRowCount();
        dialog.hide();
    }
    state.counters["rows"] = rows;
    state.counters["budget_ms"] = 100;
}
BENCHMARK(BM_KeypanelPrintOptionsFill1024)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::RunOffscreenBenchmarks(argc, argv, [] { g_setup.reset(); });
}
