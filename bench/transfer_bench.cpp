// A full 255-screen transfer to the card simulator over a pseudo-terminal, and over TCP on the
// loopback (raw and RFC 2217) as a serial device server would carry it: what the PC side costs
// per 512-byte block when the card answers at once. The one fixed wait is the card's:
// the clock frame's reply read ends 100 ms after the card's single reply byte.
#include <benchmark/benchmark.h>

#include "cardsim/card_sim_host.h"
#include "link/project_transfer.h"
#include "link/serial_port_opener.h"
#include "transfer_fixture.h"

namespace ledsign {
namespace {

using bench::NoObserver;

// 255 screens of 256 × 48 dots: the most screens a KV-S card takes, inside its size limit.
PreparedImage LargestImage() {
    return bench::ImageOf(255, 256, 48);
}

enum class Line { kPty, kTcp, kRfc2217 };

void TransferLargestImage(benchmark::State& state, Line line) {
    cardsim::CardSimHost card;
    std::string error;
    const bool opened = line == Line::kPty
                            ? card.Open(&error)
                            : card.Listen("127.0.0.1", 0, line == Line::kRfc2217, &error);
    if (!opened) {
        state.SkipWithError(error.c_str());
        return;
    }
    card.Start();
    PortMap ports;
    ports.SetOverride(1, card.devicePath());
    SerialPortOpener opener(ports);
    NoObserver observer;
    const PreparedImage image = LargestImage();
    int blocks = 0;
    for (auto _ : state) {
        ProjectTransfer transfer(
            opener, {1, 115200}, [&] { return image; }, observer);
        const TransferReport report = transfer.Run();
        if (report.outcome != TransferOutcome::kSent) {
            state.SkipWithError("transfer failed");
            return;
        }
        blocks = report.frames;
    }
    state.counters["blocks"] = blocks;
    state.counters["per_block"] = benchmark::Counter(
        blocks, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Transfer255ScreensOverPty(benchmark::State& state) {
    TransferLargestImage(state, Line::kPty);
}
void BM_Transfer255ScreensOverTcp(benchmark::State& state) {
    TransferLargestImage(state, Line::kTcp);
}
void BM_Transfer255ScreensOverRfc2217(benchmark::State& state) {
    TransferLargestImage(state, Line::kRfc2217);
}
BENCHMARK(BM_Transfer255ScreensOverPty)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Transfer255ScreensOverTcp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Transfer255ScreensOverRfc2217)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace ledsign

BENCHMARK_MAIN();
