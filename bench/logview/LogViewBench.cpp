// The log viewer on a busy day: 10 000 server log lines opened, scrolled to
// the end and printed to PDF, against a baseline that only draws the same
// 10 000 lines onto PDF pages with a bare painter.

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QListView>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <span>
#include <string>

#include "comm/IntercomLog.h"
#include "diagnostics/gui/LogView.h"
#include "icom/Preferences.h"
#include "model/MEROeditDoc.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "shell/ServerLog.h"

namespace {

constexpr int kLines = 10000;

// Gives 15 January 2026, 08:00:00. tm_year counts from 1900 and tm_mon from 0, so month 0 here is
// month 1 in the QDate the benchmark picks. The date picker and the baseline's [08:00:00] text
// must change together with it.
std::tm Day()
{
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 15;
    t.tm_hour = 8;
    return t;
}

// The folder member is initialised before the constructor body runs, although it is declared after
// it, so its path is valid when the preference is set and the writer created. QTemporaryDir
// removes the folder with its log when the object goes.
struct BusyDay {
    BusyDay()
    {
        CurrentPreferences().logging.LogFilesDirectory = folder.path().toStdString();
        CIntercomLog writer(folder.path().toStdString(), kServerLogExtension);
        for (int i = 0; i < kLines; ++i) {
            const std::string line = FormatServerLogLine("1,line " + std::to_string(i) + " of a busy day", Day());
            writer.Append(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(line.data()), line.size()), Day());
        }
    }
    QTemporaryDir folder;
};

double BaselineMs(const QString& pdf)
{
    const auto start = std::chrono::steady_clock::now();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QPainter painter(&printer);
    const int h = painter.fontMetrics().lineSpacing();
    const int perPage = printer.pageLayout().paintRectPixels(printer.resolution()).height() / h - 7;
    for (int i = 0; i < kLines; ++i) {
        if (i > 0 && i % perPage == 0)
            printer.newPage();
        painter.drawText(0, (5 + i % perPage) * h, QStringLiteral("[08:00:00] [1] - line %1 of a busy day").arg(i));
    }
    painter.end();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_LogViewBusyDay(benchmark::State& state)
{
    Registry registry;
    SetProfileRegistry(&registry);
    BusyDay day;
    CMEROeditDoc doc;
    const QString pdf = day.folder.filePath(QStringLiteral("day.pdf"));
    double baseline = 0;
    double viewer = 0;
    int pages = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CLogView view(doc);
        view.resize(900, 700);
        view.show();
        view.OnInitialUpdate();
        view.KindCombo()->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the
        // signal is raised by hand for its listeners.
        emit view.KindCombo()->activated(1);
        view.DatePicker()->setDate(QDate(2026, 1, 15));
        view.List()->scrollToBottom();
        QApplication::processEvents();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // pages, viewer and baseline are overwritten in each iteration, so the counters show the
        // last one.
        pages = view.PrintLines(printer);
        viewer = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        baseline = BaselineMs(pdf);
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.counters["baseline_ms"] = baseline;
    state.counters["ratio"] = baseline > 0 ? viewer / baseline : 0;
    SetProfileRegistry(nullptr);
}
BENCHMARK(BM_LogViewBusyDay)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // QApplication reads the platform when it is constructed, so this has to come first; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
