// The keypanel view on the largest setup (1024 ports), offscreen: filling
// its port chooser and showing a port must stay within 100 ms on this
// machine's class of hardware. The baseline fills a plain Qt combo box with
// the same 1024 rows in the same run. The key assignment palette on the same
// setup: filling the 1024 ports' category and drawing the palette, within
// 100 ms too, against plain line edits given the same texts.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "icom/Intercom.h"
#include "keypanel/KeypanelViewState.h"
#include "keypanel/gui/KeyAssnGrid.h"
#include "keypanel/gui/KeypanelView.h"
#include "../support/KeypanelBenchHost.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "model/MEROeditDoc.h"
#include "../support/OffscreenBenchMain.h"

namespace {

struct LargestSetup {
    // The palette keeps its settings in a scratch file, not the user's.
    LargestSetup() : settings(ScratchSettings("mero_bench_keypanel.reg"))
    {
        SetProfileRegistry(&settings);
        CIntercom::Current() = CIntercom();
        CIntercom::Current().SetPortCount(kMaxPorts);
        doc.CreateDocumentData(1);
        KeypanelShared() = KeypanelViewShared();
        KeypanelShared().shownAlphaLength = CIntercom::Current().GetAlphaSize();
        view = std::make_unique<CKeypanelView>(doc, std::make_unique<BenchHost>());
        view->resize(1400, 600);
        view->OnInitialUpdate();
        palette = std::make_unique<CKeyAssnGrid>(doc, [] { return nullptr; }, nullptr);
        palette->ShowPalette(true);
        // The grid dragged out as far as the screen lets it.
        for (int i = 0; i < 64; ++i)
            palette->OnSizing(PaletteEdge::Right | PaletteEdge::Bottom, PaletteRect{0, 0, 8000, 8000});
    }
    ~LargestSetup()
    {
        palette.reset();
        SetProfileRegistry(nullptr);
    }
    Registry settings;
    CMEROeditDoc doc;
    std::unique_ptr<CKeypanelView> view;
    std::unique_ptr<CKeyAssnGrid> palette;
};

// Made once the application exists, gone before it ends.
std::unique_ptr<LargestSetup> g_setup;

LargestSetup& Setup()
{
    if (!g_setup)
        g_setup = std::make_unique<LargestSetup>();
    return *g_setup;
}

} // namespace

static void BM_KeypanelPortComboAndShowPort(benchmark::State& state)
{
    LargestSetup& setup = Setup();
    int port = 1;
    for (auto _ : state) {
        setup.view->FillPortCombo();
        port = port % kMaxPorts + 1;
        setup.view->SelectPort(port);
    }
    // The same rows in a plain combo box, timed in this run.
    QComboBox plain;
    const auto start = std::chrono::steady_clock::now();
    constexpr int kBaselineRounds = 5;
    for (int round = 0; round < kBaselineRounds; ++round) {
        plain.clear();
        for (int n = 1; n <= kMaxPorts; ++n)
            plain.addItem(QStringLiteral("%1 N%2").arg(n, 3, 10, QLatin1Char('0')).arg(n, 3, 10, QLatin1Char('0')), n);
    }
    const double baselineMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kBaselineRounds;
    state.counters["baseline_ms"] = baselineMs;
    state.counters["budget_ms"] = 100;
    state.counters["ports"] = setup.view->PortCombo()->count();
}
BENCHMARK(BM_KeypanelPortComboAndShowPort)->Unit(benchmark::kMillisecond);

static void BM_PaletteFillAndDrawPorts(benchmark::State& state)
{
    CKeyAssnGrid& palette = *Setup().palette;
    for (auto _ : state) {
        palette.FillGrid();
        benchmark::DoNotOptimize(palette.grab());
    }
    QWidget plain;
    std::vector<QLineEdit*> edits;
    const int cells = palette.Columns() * palette.Rows();
    for (int k = 0; k < cells; ++k) {
        auto* edit = new QLineEdit(&plain);
        edit->setGeometry((k % palette.Columns()) * palette.CellWidth(), (k / palette.Columns()) * palette.CellHeight(),
                          palette.CellWidth(), palette.CellHeight());
        edits.push_back(edit);
    }
    const auto start = std::chrono::steady_clock::now();
    constexpr int kBaselineRounds = 5;
    for (int round = 0; round < kBaselineRounds; ++round) {
        for (size_t k = 0; k < edits.size(); ++k)
            edits[k]->setText(QStringLiteral("N%1").arg(int(k) + 1, 3, 10, QLatin1Char('0')));
        benchmark::DoNotOptimize(plain.grab());
    }
    state.counters["baseline_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kBaselineRounds;
    state.counters["budget_ms"] = 100;
    state.counters["cells"] = cells;
    state.counters["entries"] = palette.List().Count();
}
BENCHMARK(BM_PaletteFillAndDrawPorts)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::RunOffscreenBenchmarks(argc, argv, [] { g_setup.reset(); });
}
