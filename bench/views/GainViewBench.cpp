// The crosspoint table, the trim view, the IFB listen destination view and
// the port status view of the largest intercom (1024 ports), and the UPL
// statement view of 1024 statements: filling their lists, and printing the
// crosspoint table to PDF.
// Each times its baseline in the same run: the same number of rows of the
// same shape added to a bare list control.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include "icom/Intercom.h"
#include "icom/XptGainTable.h"
#include "model/MEROeditDoc.h"
#include "resources/UPLStatement.h"
#include "resources/XptFIMap.h"
#include "model/Port.h"
#include "resources/gui/IFBAutoTableView.h"
#include "resources/gui/TrimView.h"
#include "resources/gui/UPLStatementView.h"
#include "resources/gui/XptTableView.h"
#include "diagnostics/gui/StatusView.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

struct LargestSetup {
    LargestSetup()
    {
        CIntercom::Current() = CIntercom();
        CIntercom::Current().SetPortCount(kMaxPorts);
        doc.CreateDocumentData(0);
        for (int port = 1; port <= kMaxPorts; port += 3)
            doc.GetXptMapOfInput(port)->SetForced(port % kMaxPorts + 1, 1);
    }
    CMEROeditDoc doc;
};

// Milliseconds to add rows of columns cells each to a bare list.
double BaselineMs(int rows, int columns)
{
    CZunListCtrl list;
    list.SetColumnCount(columns);
    std::string text;
    const auto start = std::chrono::steady_clock::now();
    list.BeginUpdate();
    for (int row = 1; row <= rows; ++row) {
        text = std::to_string(row);
        for (int c = 1; c < columns; ++c)
            text += "\tN" + std::to_string(row);
        list.AddRow(text);
    }
    list.EndUpdate();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void Report(benchmark::State& state, double baselineMs)
{
    state.counters["baseline_ms"] = baselineMs;
    const double perIteration = state.iterations() ? state.counters["view_ms"] / double(state.iterations()) : 0;
    state.counters["view_ms"] = perIteration;
    state.counters["ratio"] = baselineMs > 0 ? perIteration / baselineMs : 0;
}

// Times full rebuilds of a one-list view's rows against baselineMs.
template <class View>
void TimeFills(benchmark::State& state, View& view, double baselineMs)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        view.ReloadAll(true);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["view_ms"] = total;
    state.counters["rows"] = view.TheList()->GetRowCount();
    Report(state, baselineMs);
}

} // namespace

static void BM_TrimViewFill1024(benchmark::State& state)
{
    LargestSetup setup;
    CTrimView view(setup.doc, {});
    view.OnInitialUpdate();
    TimeFills(state, view, BaselineMs(kMaxPorts, 4));
}
BENCHMARK(BM_TrimViewFill1024)->Unit(benchmark::kMillisecond);

// Both lists, 1024 rows each.
static void BM_XptTableFill1024(benchmark::State& state)
{
    LargestSetup setup;
    CXptTableView view(setup.doc, {});
    view.OnInitialUpdate();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        view.ReloadAll(true);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["view_ms"] = total;
    state.counters["rows_per_list"] = view.TalkingList()->GetRowCount();
    Report(state, 2 * BaselineMs(kMaxPorts, 4));
}
BENCHMARK(BM_XptTableFill1024)->Unit(benchmark::kMillisecond);

static void BM_XptTablePrintLargest(benchmark::State& state)
{
    LargestSetup setup;
    CXptTableView view(setup.doc, {});
    view.OnInitialUpdate();
    QTemporaryDir dir;
    int pages = 0;
    double total = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("xpt.pdf")));
        const auto start = std::chrono::steady_clock::now();
        pages = view.PrintReport(printer);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["view_ms"] = total;
    state.counters["pages"] = pages;
    // The baseline: the same pages with only their page breaks.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("empty.pdf")));
    const auto start = std::chrono::steady_clock::now();
    {
        QPainter painter(&printer);
        for (int page = 1; page < pages; ++page)
            printer.newPage();
    }
    Report(state, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
}
BENCHMARK(BM_XptTablePrintLargest)->Unit(benchmark::kMillisecond);

// The IFB listen destination view: every port's row, a third of them
// listening elsewhere (goal: at most 100 ms a fill).
static void BM_IFBListenDestFill1024(benchmark::State& state)
{
    LargestSetup setup;
    CIntercom::Current().SetCapability(44, true); // the intercom has IFB listen destinations
    for (int port = 1; port <= kMaxPorts; port += 3)
        setup.doc.m_ports.Get(port)->listenDestination = uint16_t(port % kMaxPorts + 1);
    CIFBAutoTableView view(setup.doc, {});
    view.OnInitialUpdate();
    TimeFills(state, view, BaselineMs(kMaxPorts, view.TheList()->GetColumnCount()));
}
BENCHMARK(BM_IFBListenDestFill1024)->Unit(benchmark::kMillisecond);

// The port status view: every port's row (goal: at most 100 ms a fill).
static void BM_PortStatusFill1024(benchmark::State& state)
{
    LargestSetup setup;
    CStatusView view(setup.doc, 2, {});
    view.OnInitialUpdate();
    TimeFills(state, view, BaselineMs(kMaxPorts, view.TheList()->GetColumnCount()));
}
BENCHMARK(BM_PortStatusFill1024)->Unit(benchmark::kMillisecond);

// The UPL statement view of 1024 statements, each with two port inputs, an
// operator, a crosspoint output and a comment (goal: at most 100 ms a fill).
static void BM_UPLStatementViewFill1024(benchmark::State& state)
{
    CIntercom::Current() = CIntercom();
    CIntercom::Current().SetPortCount(kMaxPorts);
    CIntercom::Current().numUPLStatements = uint16_t(kMaxPorts);
    CMEROeditDoc doc;
    doc.CreateDocumentData(0);
    for (int n = 1; n <= kMaxPorts; ++n) {
        CUPLStatement& s = *doc.m_uplStatements.Get(n);
        s.SetInputType(0, UPLInputType::InputTalking);
        s.SetInputWord(0, 0, uint16_t(n - 1));
        s.SetInputType(1, UPLInputType::OutputListening);
        s.SetInputWord(1, 0, uint16_t(n % kMaxPorts));
        s.logic = UPLLogic::And;
        s.SetOutputType(UPLOutputType::CloseCrosspoint);
        s.SetOutputWord(0, uint16_t(n - 1));
        s.SetOutputWord(1, uint16_t((n + 1) % kMaxPorts));
        s.comment = "Statement " + std::to_string(n);
        s.comment.resize(CUPLStatement::kCommentSize, ' ');
        s.ClearChanges();
    }
    CUPLStatementView view(doc, {}, {});
    view.OnInitialUpdate();
    TimeFills(state, view, BaselineMs(kMaxPorts, view.TheList()->GetColumnCount()));
}
BENCHMARK(BM_UPLStatementViewFill1024)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
