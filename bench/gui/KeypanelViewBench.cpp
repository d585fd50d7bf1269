// The keypanel view on the largest setup (1024 ports), offscreen: filling
// its port chooser and showing a port must stay within 100 ms on this
// machine's class of hardware. The baseline fills a plain Qt combo box with
// the same 1024 rows in the same run.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "icom/Intercom.h"
#include "keypanel/KeypanelViewState.h"
#include "keypanel/gui/KeypanelView.h"
#include "ui/gui/ZunComboBoxEx.h"
#include "model/MEROeditDoc.h"

namespace {

class BenchHost : public KeypanelViewHost {
public:
    CMEROComm* Link() override { return nullptr; }
    bool IsBusy() const override { return false; }
    void RecreateView() override {}
    void PostCommand(int) override {}
};

struct LargestSetup {
    LargestSetup()
    {
        CIntercom::Current() = CIntercom();
        CIntercom::Current().SetPortCount(kMaxPorts);
        doc.CreateDocumentData(1);
        KeypanelShared() = KeypanelViewShared();
        KeypanelShared().shownAlphaLength = CIntercom::Current().GetAlphaSize();
        view = std::make_unique<CKeypanelView>(doc, std::make_unique<BenchHost>());
        view->resize(1400, 600);
        view->OnInitialUpdate();
    }
    CMEROeditDoc doc;
    std::unique_ptr<CKeypanelView> view;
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

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_setup.reset();
    return 0;
}
