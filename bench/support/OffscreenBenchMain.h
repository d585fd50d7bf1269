#pragma once
// The main of the widget benchmarks: the offscreen platform unless
// QT_QPA_PLATFORM names another, one application for every benchmark, and
// the file's shared setup freed by release while that application lives.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>

namespace bench {

template <class Release>
int RunOffscreenBenchmarks(int argc, char** argv, Release release)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    release();
    return 0;
}

} // namespace bench
