// The keypanel version view of the largest intercom (1024 ports), every
// port answering with its version: filling its list. The baseline is the
// same number of rows of the same shape added to a bare list control.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include <QApplication>

#include "diagnostics/StatusEntries.h"
#include "diagnostics/gui/VersionView.h"
#include "icom/Intercom.h"
#include "model/MEROeditDoc.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

constexpr uint8_t kMachineOk = 0x80;

double BaselineMs(int rows)
{
    CZunListCtrl list;
    list.SetColumnCount(3);
    const auto start = std::chrono::steady_clock::now();
    list.BeginUpdate();
    for (int row = 1; row <= rows; ++row)
        list.AddRow(std::to_string(row) + "\tN" + std::to_string(row) + "\tV" + std::to_string(row));
    list.EndUpdate();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

static void BM_KeypanelVersionViewFill1024(benchmark::State& state)
{
    CIntercom::Current() = CIntercom();
    CIntercom::Current().SetPortCount(kMaxPorts);
    CMEROeditDoc doc;
    doc.CreateDocumentData(0);
    CVersionView view(doc, 2, {}, {});
    view.OnInitialUpdate();
    // After the view's start, which empties the texts: every port is up and
    // has reported its version.
    doc.m_liveStatusCount = kMaxPorts + 1;
    doc.m_liveStatus = std::make_unique<LiveStatusEntry[]>(size_t(doc.m_liveStatusCount));
    for (int port = 1; port <= kMaxPorts; ++port) {
        doc.m_liveStatus[port].status = kMachineOk;
        doc.m_versionTexts[(2u << 16) | uint32_t(port)] = "KP-32 V" + std::to_string(port);
    }
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        view.ReloadAll(true);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    const double perIteration = state.iterations() ? total / double(state.iterations()) : 0;
    const double baseline = BaselineMs(kMaxPorts);
    state.counters["view_ms"] = perIteration;
    state.counters["rows"] = view.TheList()->GetRowCount();
    state.counters["baseline_ms"] = baseline;
    state.counters["ratio"] = baseline > 0 ? perIteration / baseline : 0;
    // The fill must stay within 100 ms on this machine's class of hardware.
    state.counters["goal_ms"] = 100;
}
BENCHMARK(BM_KeypanelVersionViewFill1024)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
