// Benchmark entry point for programs that draw: a headless GUI application first.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "render/headless.h"

int main(int argc, char** argv) {
    ledsign::PrepareHeadlessGui();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
