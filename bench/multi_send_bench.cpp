// One project to eight signs through the road the editor and ledsign-cli take (FleetDelivery:
// compiled once, each card asked for its model, every sign on its own thread), each sign a card
// simulator paced at 57600 baud, half on pseudo-terminals and half on TCP ports as serial device
// servers. Reported:
//   - one sign's time against the line's limit: every byte on the line (the PC's and the
//     card's replies) at 10 bits a byte;
//   - eight signs' time against one sign's;
//   - the editor's dialog sending to the eight: the longest gap between ticks of a 1 ms timer
//     on the UI thread from the click on 发送 to the last sign's end.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "cardsim/card_sim_host.h"
#include "delivery/fleet_delivery.h"
#include "link/serial_port_opener.h"
#include "model/clock_style.h"
#include "model/project_model.h"
#include "transfer_fixture.h"
#include "ui/dialogs/multi_send_dialog.h"
#include "ui/dialogs/prompter.h"

namespace ledsign {
namespace {

constexpr int kSigns = 8;
constexpr int kBaud = 57600;

// Eight clock programs on a 256 × 32 screen: one param block and eight dot blocks a sign.
void FillProject(ProjectModel& project) {
    project.screen.Width = 256;
    project.screen.Height = 32;
    project.screen.baudRate = kBaud;
    for (int i = 0; i < 8; ++i) {
        ProgramNode* program = project.AddProgram();
        program->CreateArea(kAreaClock);
        program->SetClockStyle(kClockSingleLine);
    }
}

// `count` paced cards, COM 1 …: the odd ones on terminals, the even ones on TCP; every byte
// on their lines counted.
struct Fleet {
    std::vector<std::unique_ptr<cardsim::CardSimHost>> cards;
    PortMap ports;
    std::string error;
    std::atomic<size_t> lineBytes{0};

    explicit Fleet(int count) {
        for (int i = 0; i < count; ++i) {
            auto card = std::make_unique<cardsim::CardSimHost>();
            card->pacing = {true, kBaud};
            const bool opened =
                i % 2 == 0 ? card->Open(&error) : card->Listen("127.0.0.1", 0, false, &error);
            if (!opened)
                return;
            card->onTraffic = [this](bool, std::span<const uint8_t> bytes) {
                lineBytes += bytes.size();
            };
            card->Start();
            ports.SetOverride(i + 1, card->devicePath());
            cards.push_back(std::move(card));
        }
    }
    bool ready(int count) const { return static_cast<int>(cards.size()) == count; }
};

// Sends to every card of the fleet; the seconds it took, or a negative value when a sign
// failed.
double SendToFleet(ProjectModel& project, Fleet& fleet, int count) {
    SerialPortOpener opener(fleet.ports);
    std::vector<bench::NoObserver> observers(static_cast<size_t>(count));
    std::vector<FleetSign> signs;
    std::vector<TransferObserver*> pointers;
    for (int i = 0; i < count; ++i) {
        signs.push_back({.line = {i + 1, kBaud}, .cardType = kCardKvS1, .askCardModel = true});
        pointers.push_back(&observers[static_cast<size_t>(i)]);
    }
    FleetDelivery delivery(project, opener, std::move(signs), std::move(pointers));
    QElapsedTimer clock;
    clock.start();
    const std::vector<TransferReport> reports = delivery.Run();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const bool allSent = std::all_of(reports.begin(), reports.end(), [](const auto& report) {
        return report.outcome == TransferOutcome::kSent;
    });
    return allSent ? seconds : -1;
}

void BM_OneSignAgainstTheLinesLimit(benchmark::State& state) {
    ProjectModel project;
    FillProject(project);
    Fleet fleet(1);
    if (!fleet.ready(1)) {
        state.SkipWithError(fleet.error.c_str());
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        fleet.lineBytes = 0;
        seconds = SendToFleet(project, fleet, 1);
        if (seconds < 0) {
            state.SkipWithError("the transfer failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
    const double limit = static_cast<double>(fleet.lineBytes) * 10 / kBaud;
    state.counters["line_bytes"] = static_cast<double>(fleet.lineBytes);
    state.counters["line_limit_ms"] = limit * 1000;
    state.counters["over_limit_pct"] = (seconds / limit - 1) * 100;
}

void BM_EightSignsAgainstOne(benchmark::State& state) {
    ProjectModel project;
    FillProject(project);
    Fleet one(1);
    Fleet eight(kSigns);
    if (!one.ready(1) || !eight.ready(kSigns)) {
        state.SkipWithError((one.error + eight.error).c_str());
        return;
    }
    double oneSign = 0, eightSigns = 0;
    for (auto _ : state) {
        oneSign = SendToFleet(project, one, 1);
        eightSigns = SendToFleet(project, eight, kSigns);
        if (oneSign < 0 || eightSigns < 0) {
            state.SkipWithError("a transfer failed");
            return;
        }
        state.SetIterationTime(eightSigns);
    }
    state.counters["one_sign_ms"] = oneSign * 1000;
    state.counters["eight_over_one"] = eightSigns / oneSign;
}

// Answers nothing: the dialog is never asked to close during the run.
class SilentPrompter : public WidgetPrompter {
  public:
    void Inform(QWidget*, const QString&, const QString&) override {}
};

void BM_DialogEightSignsLongestUiStall(benchmark::State& state) {
    ProjectModel project;
    FillProject(project);
    Fleet fleet(kSigns);
    if (!fleet.ready(kSigns)) {
        state.SkipWithError(fleet.error.c_str());
        return;
    }
    SerialPortOpener opener(fleet.ports);
    SilentPrompter prompter;
    std::vector<SerialPortEntry> entries;
    for (int port = 1; port <= kSigns; ++port) {
        SerialPortEntry entry;
        entry.port = port;
        entry.text = "COM" + std::to_string(port);
        entries.push_back(entry);
        project.sendPorts.push_back(port);
    }
    qint64 longestGapNs = 0;
    for (auto _ : state) {
        MultiSendDialog dialog(project, opener, entries, prompter);
        dialog.show();
        QEventLoop loop;
        int failed = -1;
        QObject::connect(&dialog, &MultiSendDialog::sendEnded, &loop, [&](int count) {
            failed = count;
            loop.quit();
        });
        QElapsedTimer clock;
        qint64 lastTick = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longestGapNs = std::max(longestGapNs, now - lastTick);
            lastTick = now;
        });
        clock.start();
        ticker.start();
        dialog.sendButton()->click();
        loop.exec();
        ticker.stop();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        if (failed != 0) {
            state.SkipWithError("a sign failed");
            return;
        }
    }
    state.counters["longest_ui_stall_ms"] = static_cast<double>(longestGapNs) / 1e6;
}

BENCHMARK(BM_OneSignAgainstTheLinesLimit)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_EightSignsAgainstOne)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_DialogEightSignsLongestUiStall)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace
}  // namespace ledsign
