// Benchmark entry point for programs that build widgets: a headless widget application first.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "render/headless.h"

int main(int argc, char** argv) {
    ledsign::PrepareHeadlessGui();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
