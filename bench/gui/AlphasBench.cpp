// The port alphas view filling its 1024 rows (goal: at most 100 ms on this
// machine's class of hardware) against a list of the same size filled with
// fixed rows, and the whole-setup duplicate alpha check of the largest
// setup against one pass over every alpha it compares. Offscreen.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include <QApplication>

#include "icom/Intercom.h"
#include "icom/SystemAlpha.h"
#include "model/MEROeditDoc.h"
#include "resources/gui/AlphasView.h"
#include "resources/gui/DlgDuplicateAlphas.h"
#include "ui/gui/ZunListCtrl.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The largest intercom: 1024 ports, the other counts at their defaults, each
// port named differently with every twentieth alpha repeated.
struct LargestSetup {
    LargestSetup() : saved(CIntercom::Current())
    {
        CIntercom::Current() = CIntercom();
        CIntercom::Current().SetPortCount(kMaxPorts);
        doc.CreateDocumentData(0);
        for (int n = 1; n <= kMaxPorts; ++n) {
            char text[8];
            std::snprintf(text, sizeof text, "P%03d", n % 20 == 0 ? 1 : n % 1000);
            for (int variant = 0; variant < 3; ++variant)
                if (CSystemAlpha* alpha = doc.FindAlphaObject(0, n, 0, variant))
                    alpha->SetText(text, 4, 0, 0);
        }
    }
    ~LargestSetup() { CIntercom::Current() = saved; }
    CIntercom saved;
    CMEROeditDoc doc;
};

} // namespace

static void BM_PortAlphasViewFill1024(benchmark::State& state)
{
    LargestSetup setup;
    CAlphasView view(setup.doc, 12, {});
    view.resize(1000, 600);
    view.OnInitialUpdate();

    // Baseline: the same list filled with rows built beforehand.
    CZunListCtrl plain;
    plain.SetColumnCount(int(view.ColumnRoles().size()));
    std::vector<std::string> rows;
    for (int n = 1; n <= kMaxPorts; ++n) {
        std::string text;
        view.GetRowText(n, text);
        rows.push_back(text);
    }
    const auto base = Clock::now();
    plain.DeleteAllRows();
    for (int n = 0; n < kMaxPorts; ++n)
        plain.InsertRow(rows[size_t(n)], n + 1);
    const double baseline = Ms(Clock::now() - base);

    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        view.ReloadAll(true);
        total += Ms(Clock::now() - start);
    }
    state.counters["rows"] = view.TheList()->GetRowCount();
    state.counters["baseline_ms"] = baseline;
    state.counters["ratio"] = baseline > 0 ? total / double(state.iterations()) / baseline : 0;
}
BENCHMARK(BM_PortAlphasViewFill1024)->Unit(benchmark::kMillisecond);

static void BM_DuplicateCheckLargest(benchmark::State& state)
{
    LargestSetup setup;
    // Baseline: every alpha the check compares, read once.
    const auto base = Clock::now();
    size_t texts = 0;
    for (int kind : {0, 1, 2, 3, 4, 5, 6, 9, 13, 14})
        for (int n = 1; n <= CIntercom::Current().GetMaxCount(kind); ++n)
            for (int variant = 0; variant < (kind == 0 ? 3 : 1); ++variant)
                if (const CSystemAlpha* alpha = setup.doc.FindAlphaObject(kind, n, 0, variant))
                    texts += alpha->GetText(4, 0).RawBytes().size();
    const double baseline = Ms(Clock::now() - base);
    benchmark::DoNotOptimize(texts);

    double total = 0;
    size_t found = 0;
    for (auto _ : state) {
        CDlgDuplicateAlphaCheck check(setup.doc);
        check.SetResultHook([](CDlgWarnDuplicateAlpha&) {});
        const auto start = Clock::now();
        check.RunCheck();
        total += Ms(Clock::now() - start);
        found = check.Found().size();
    }
    state.counters["entries"] = double(found);
    state.counters["baseline_ms"] = baseline;
    state.counters["ratio"] = baseline > 0 ? total / double(state.iterations()) / baseline : 0;
}
BENCHMARK(BM_DuplicateCheckLargest)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
