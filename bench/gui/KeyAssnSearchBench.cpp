// The key assignment search on the largest setup (1024 ports), offscreen:
// the chooser's item list of 1024 ports, the search window listing 1024
// ports and a search over 1024 keypanels must each stay within 100 ms on
// this machine's class of hardware. The baseline fills a plain Qt list
// widget with the same 1024 rows in the same run.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "icom/Intercom.h"
#include "icom/IntercomLimits.h"
#include "icom/ItemKind.h"
#include "keypanel/KeyAssnSelect.h"
#include "keypanel/gui/DlgKeyAssnSelect.h"
#include "keypanel/gui/KeyAssnSearchCtrl.h"
#include "keypanel/gui/SearchEx.h"
#include "model/MEROeditDoc.h"
#include "ui/gui/ZunListCtrl.h"
#include "../support/OffscreenBenchMain.h"

namespace {

class BenchSearchHost : public SearchExHost {
public:
    explicit BenchSearchHost(CMEROeditDoc& doc) : m_doc(doc) {}
    CMEROeditDoc* Document() override { return &m_doc; }
    int AppMode() const override { return kAppModeFile; }
    void PostToFrame(uint32_t, uintptr_t, intptr_t) override {}
    void PostCommand(int) override {}
    void RunReplaceDialog() override {}
    void ReportError(int, const std::string&) override {}

private:
    CMEROeditDoc& m_doc;
};

const KeyAssn kSearched{ItemKind::Port, 1, 0};

struct LargestSetup {
    LargestSetup()
        : search([this] { return &doc; }, [] { return static_cast<CMEROComm*>(nullptr); },
                 [] { return kAppModeFile; }),
          host(doc)
    {
        CIntercom::Current() = CIntercom();
        CIntercom::Current().SetPortCount(kMaxPorts);
        doc.CreateDocumentData(1);
        // Every keypanel holds the searched port on its last key.
        for (int port = 1; port <= kMaxPorts; ++port)
            doc.SetKeyAssignment(15, 0, kSearched, port, 0, 0, 1);
        window = std::make_unique<CSearchEx>(search, host);
        chooser = std::make_unique<CDlgKeyAssnSelect>(doc, AssnSelectMode::KeypanelKey);
        chooser->show();
    }
    CMEROeditDoc doc;
    CKeyAssnSearchCtrl search;
    BenchSearchHost host;
    std::unique_ptr<CSearchEx> window;
    std::unique_ptr<CDlgKeyAssnSelect> chooser;
};

std::unique_ptr<LargestSetup> g_setup;

LargestSetup& Setup()
{
    if (!g_setup)
        g_setup = std::make_unique<LargestSetup>();
    return *g_setup;
}

// A plain list widget filled with 1024 rows like the program's, in ms.
double BaselineMs()
{
    QListWidget plain;
    constexpr int kRounds = 5;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < kRounds; ++round) {
        plain.clear();
        for (int n = 1; n <= kMaxPorts; ++n)
            plain.addItem(QStringLiteral("%1\tN%2").arg(n, 3, 10, QLatin1Char('0')).arg(n, 3, 10, QLatin1Char('0')));
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

void Report(benchmark::State& state, int rows)
{
    state.counters["baseline_ms"] = BaselineMs();
    state.counters["budget_ms"] = 100;
    state.counters["rows"] = rows;
}

} // namespace

static void BM_ChooserListsEveryPort(benchmark::State& state)
{
    LargestSetup& setup = Setup();
    for (auto _ : state) {
        // The switch to a short list and back fills the 1024 ports again.
        setup.chooser->SelectCategory(0, ItemKind::SpecialFunction);
        setup.chooser->SelectCategory(0, ItemKind::Port);
    }
    Report(state, int(setup.chooser->ItemNumbers(0).size()));
}
BENCHMARK(BM_ChooserListsEveryPort)->Unit(benchmark::kMillisecond);

static void BM_SearchWindowListsEveryPort(benchmark::State& state)
{
    LargestSetup& setup = Setup();
    for (auto _ : state)
        setup.window->SetSearchItem(kSearched);
    Report(state, setup.window->List()->model()->rowCount());
}
BENCHMARK(BM_SearchWindowListsEveryPort)->Unit(benchmark::kMillisecond);

static void BM_StartSearchOverEveryKeypanel(benchmark::State& state)
{
    LargestSetup& setup = Setup();
    for (auto _ : state) {
        setup.search.StartSearch(kSearched);
        benchmark::DoNotOptimize(setup.search.IsPortMarked(kMaxPorts));
    }
    Report(state, kMaxPorts);
}
BENCHMARK(BM_StartSearchOverEveryKeypanel)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::RunOffscreenBenchmarks(argc, argv, [] { g_setup.reset(); });
}
