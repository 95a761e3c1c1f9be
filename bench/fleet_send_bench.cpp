// One project sent to eight signs, each a card simulator paced at the line's real speed
// (57600 baud, 10 bits a byte), half on pseudo-terminals and half on TCP ports as serial
// device servers: one sign after the other, then all at once, one transfer thread a sign.
// Measurement only: how much a fleet gains from sending in parallel.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "cardsim/card_sim_host.h"
#include "link/project_transfer.h"
#include "link/serial_port_opener.h"
#include "transfer_fixture.h"

namespace ledsign {
namespace {

constexpr int kSigns = 8;
constexpr int kBaud = 57600;

// Four screens of 256 × 32 dots: one param block and four dot blocks a sign.
PreparedImage Project() {
    return bench::ImageOf(4, 256, 32);
}

// Eight paced cards, COM 1 … 8: the odd ones on terminals, the even ones on TCP.
struct Fleet {
    std::vector<std::unique_ptr<cardsim::CardSimHost>> cards;
    PortMap ports;
    std::string error;

    Fleet() {
        for (int i = 0; i < kSigns; ++i) {
            auto card = std::make_unique<cardsim::CardSimHost>();
            card->pacing = {true, kBaud};
            const bool opened =
                i % 2 == 0 ? card->Open(&error) : card->Listen("127.0.0.1", 0, false, &error);
            if (!opened)
                return;
            card->Start();
            ports.SetOverride(i + 1, card->devicePath());
            cards.push_back(std::move(card));
        }
    }
    bool ready() const { return cards.size() == kSigns; }
};

bool SendTo(SerialPortOpener& opener, int port, const PreparedImage& image) {
    bench::NoObserver observer;
    ProjectTransfer transfer(
        opener, {port, kBaud}, [&] { return image; }, observer);
    return transfer.Run().outcome == TransferOutcome::kSent;
}

// Sends the project to the whole fleet with `sendAll`, which is true when every sign took it.
template <typename SendAll>
void SendToFleet(benchmark::State& state, SendAll sendAll) {
    Fleet fleet;
    if (!fleet.ready()) {
        state.SkipWithError(fleet.error.c_str());
        return;
    }
    SerialPortOpener opener(fleet.ports);
    const PreparedImage image = Project();
    for (auto _ : state) {
        if (!sendAll(opener, image)) {
            state.SkipWithError("a transfer failed");
            return;
        }
    }
}

void BM_EightPacedSignsOneAfterTheOther(benchmark::State& state) {
    SendToFleet(state, [](SerialPortOpener& opener, const PreparedImage& image) {
        for (int port = 1; port <= kSigns; ++port) {
            if (!SendTo(opener, port, image))
                return false;
        }
        return true;
    });
}

void BM_EightPacedSignsInParallel(benchmark::State& state) {
    SendToFleet(state, [](SerialPortOpener& opener, const PreparedImage& image) {
        std::vector<char> sent(kSigns, 0);
        std::vector<std::thread> workers;
        for (int port = 1; port <= kSigns; ++port)
            workers.emplace_back([&, port] { sent[port - 1] = SendTo(opener, port, image); });
        for (std::thread& worker : workers)
            worker.join();
        return std::count(sent.begin(), sent.end(), 0) == 0;
    });
}

BENCHMARK(BM_EightPacedSignsOneAfterTheOther)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_EightPacedSignsInParallel)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace ledsign

BENCHMARK_MAIN();
