// The panel families' reports for the largest panel count (1024 panels),
// printed to PDF: the DMT-102, MFL-32 and RWS-32 reports, each against a
// bare PDF of the same pages and as many text lines timed in the same run.
// The DMT-102 view's two panel combos filled for that count, within 100 ms
// on this machine's class of hardware, against two plain Qt combo boxes
// given the same rows.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QPrinter>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "icom/Intercom.h"
#include "icom/IntercomLimits.h"
#include "icom/ItemKind.h"
#include "model/MEROeditDoc.h"
#include "model/SystemDesc.h"
#include "panels/PanelKeyRules.h"
#include "panels/gui/DMT102Report.h"
#include "panels/gui/DMT102View.h"
#include "panels/gui/TwoRowPanelReport.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "panels/TwoRowPanelRules.h"
#include "panels/gui/MFL32View.h"
#include "panels/gui/RWS32View.h"
#include "../support/OffscreenBenchMain.h"

namespace {

std::string ScratchFile(const char* name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/" + name;
}

struct LargestPanels {
    // The report settings live in a scratch file, not the user's.
    LargestPanels() : settings(ScratchFile("mero_bench_panels.reg"))
    {
        SetProfileRegistry(&settings);
        CIntercom::Current() = CIntercom();
        CIntercom::Current().numPanels = uint16_t(IcomLimits::kMaxPanels);
        doc.CreateDocumentData(1);
        // Every other panel named, as an operator's setup would have some.
        for (int panel = 2; panel <= int(IcomLimits::kMaxPanels); panel += 2)
            if (CSystemDesc* desc = doc.FindDescObject(panel, ItemKind::RWS))
                desc->SetText("PANEL " + std::to_string(panel));
    }
    ~LargestPanels() { SetProfileRegistry(nullptr); }
    Registry settings;
    CMEROeditDoc doc;
};

std::unique_ptr<LargestPanels> g_setup; // made once the application exists

LargestPanels& Setup()
{
    if (!g_setup)
        g_setup = std::make_unique<LargestPanels>();
    return *g_setup;
}

double MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void PdfPrinter(QPrinter& printer)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(ScratchFile("mero_bench_panels.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A4));
}

// A bare PDF of the report's pages, each panel as linesPerPanel lines of the
// measure line's text.
double BaselineMs(const PanelReportDesign& design, int linesPerPanel)
{
    QPrinter printer(QPrinter::HighResolution);
    PdfPrinter(printer);
    const PanelReportState s = BeginPanelReport(printer, design);
    const auto start = std::chrono::steady_clock::now();
    QPainter painter(&printer);
    painter.setFont(s.body);
    for (int page = 1; page <= s.pages; ++page) {
        if (page > 1)
            printer.newPage();
        const auto [first, last] = ReportPanelsOnPage(page, s.perPage, design.panels);
        for (int panel = first; panel <= last; ++panel)
            for (int line = 0; line < linesPerPanel; ++line)
                painter.drawText(QPointF(s.left, s.top + (panel - first) * design.blockLines * s.bodyLine +
                                                     line * s.bodyLine),
                                 design.measureLine);
    }
    painter.end();
    return MsSince(start);
}

void TimeReport(benchmark::State& state, const PanelReportDesign& design, int linesPerPanel,
                const std::function<void(QPrinter&)>& print)
{
    QPrinter printer(QPrinter::HighResolution);
    PdfPrinter(printer);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        print(printer);
        total += MsSince(start);
    }
    const double reportMs = state.iterations() ? total / double(state.iterations()) : 0;
    const double baselineMs = BaselineMs(design, linesPerPanel);
    state.counters["report_ms"] = reportMs;
    state.counters["baseline_ms"] = baselineMs;
    state.counters["ratio"] = baselineMs > 0 ? reportMs / baselineMs : 0;
    state.counters["panels"] = design.panels;
    state.counters["pages"] = BeginPanelReport(printer, design).pages;
}

// Text lines a panel block draws: DMT-102 three modes of a title, a key
// header and four pages (and the panel title); two-row eight setup pages of
// two captions and two key lines (and the panel title).
constexpr int kDMTLines = 3 * 6 + 1;
constexpr int kTwoRowLines = 8 * 4 + 1;

} // namespace

static void BM_DMT102ReportLargestToPdf(benchmark::State& state)
{
    CMEROeditDoc& doc = Setup().doc;
    TimeReport(state, DMT102ReportDesign(doc), kDMTLines,
               [&](QPrinter& printer) { PrintDMT102Report(printer, doc); });
}
BENCHMARK(BM_DMT102ReportLargestToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_MFL32ReportLargestToPdf(benchmark::State& state)
{
    CMEROeditDoc& doc = Setup().doc;
    TimeReport(state, TwoRowPanelReportDesign(doc, PanelFamily::MFL32), kTwoRowLines,
               [&](QPrinter& printer) { PrintTwoRowPanelReport(printer, doc, PanelFamily::MFL32); });
}
BENCHMARK(BM_MFL32ReportLargestToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_RWS32ReportLargestToPdf(benchmark::State& state)
{
    CMEROeditDoc& doc = Setup().doc;
    TimeReport(state, TwoRowPanelReportDesign(doc, PanelFamily::RWS32), kTwoRowLines,
               [&](QPrinter& printer) { PrintTwoRowPanelReport(printer, doc, PanelFamily::RWS32); });
}
BENCHMARK(BM_RWS32ReportLargestToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);


// A panel view's number and name combos for the largest panel count (every
// other panel named), against the same rows in two plain combo boxes.
template <class View>
void TimePanelCombos(benchmark::State& state, const std::function<std::string(int i, int n)>& defaultName)
{
    CMEROeditDoc& doc = Setup().doc;
    View view(doc, ResourceViewLink{}, [] { return nullptr; });
    view.resize(1200, 500);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        view.FillPanelList();
        total += MsSince(start);
    }
    QComboBox numbers, names;
    const int n = CIntercom::Current().numPanels;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= n; ++i) {
        numbers.addItem(QString::fromStdString(PanelNumberText(i, n, 1, false)), i);
        names.addItem(QString::fromStdString(defaultName(i, n)), i);
    }
    const double baselineMs = MsSince(start);
    const double fillMs = state.iterations() ? total / double(state.iterations()) : 0;
    state.counters["fill_ms"] = fillMs;
    state.counters["baseline_ms"] = baselineMs;
    state.counters["ratio"] = baselineMs > 0 ? fillMs / baselineMs : 0;
    state.counters["budget_ms"] = 100;
    state.counters["panels"] = view.PanelNameCombo()->count();
}

static void BM_DMT102PanelCombosLargest(benchmark::State& state)
{
    TimePanelCombos<CDMT102View>(state, [](int i, int n) { return DMTDefaultName(i, n, 1, false); });
}
BENCHMARK(BM_DMT102PanelCombosLargest)->Unit(benchmark::kMillisecond);

static void BM_RWS32PanelCombosLargest(benchmark::State& state)
{
    TimePanelCombos<CRWS32View>(state, [](int i, int n) { return TwoRowDefaultName(RwsFamily(), i, n, 1, false); });
}
BENCHMARK(BM_RWS32PanelCombosLargest)->Unit(benchmark::kMillisecond);

static void BM_MFL32PanelCombosLargest(benchmark::State& state)
{
    TimePanelCombos<CMFL32View>(state, [](int i, int n) { return TwoRowDefaultName(MflFamily(), i, n, 1, false); });
}
BENCHMARK(BM_MFL32PanelCombosLargest)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::RunOffscreenBenchmarks(argc, argv, [] { g_setup.reset(); });
}
