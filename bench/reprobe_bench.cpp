// "查找控制卡" with eight listed ports and no card: pseudo-terminals named in LED.ini's PORTS
// section of a scratch project folder, read by a simulator that answers nothing, so each costs
// the full handshake read timeout. Measured: the probe alone (port list and parallel probe),
// and the editor's command from click to result, with the longest time the user-interface
// thread went without handling its 5 ms timer while the probe ran (counter ui_stall_ms).
// Target: under 0.5 s for the re-probe; no stall beyond a few milliseconds.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <vector>

#include "cardsim/card_sim_host.h"
#include "link/card_probe_parallel.h"
#include "link/serial_port_list.h"
#include "link/serial_port_opener.h"
#include "model/settings.h"
#include "ui/common/probe_task.h"
#include "ui/common/settings_ports.h"
#include "ui/dialogs/prompter.h"
#include "ui/window/main_window.h"

namespace ledsign {
namespace {

constexpr int kPorts = 8;

class QuietPrompter : public Prompter {
  public:
    void Inform(QWidget*, const QString&, const QString&) override {}
    Answer AskYesNo(QWidget*, const QString&, const QString&) override { return Answer::kNo; }
    Answer AskYesNoCancel(QWidget*, const QString&, const QString&) override {
        return Answer::kCancel;
    }
    QString OpenFileName(QWidget*, const FileDialogSpec&) override { return {}; }
    QString SaveFileName(QWidget*, const FileDialogSpec&) override { return {}; }
    std::optional<QTextCharFormat> ChooseFont(QWidget*, const QTextCharFormat&) override {
        return std::nullopt;
    }
    int Exec(QDialog&) override { return 0; }
    void NotifyTopMost(QWidget*, const QString&, const QString&) override {}
};

// Eight silent cards on pseudo-terminals, a project folder whose LED.ini maps them to COM1–8
// and a device tree that holds only the terminals.
class SilentPorts {
  public:
    explicit SilentPorts(benchmark::State& state) {
        QString ports = QStringLiteral("[PORTS]\r\n");
        for (int i = 1; i <= kPorts; ++i) {
            cardsim::CardOptions options;
            options.faults.noAnswerAtStep = 1;
            auto host = std::make_unique<cardsim::CardSimHost>(options);
            std::string error;
            if (!host->Open(&error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            host->Start();
            ports += QStringLiteral("COM%1=%2\r\n").arg(i).arg(host->devicePath().c_str());
            hosts_.push_back(std::move(host));
        }
        folder = dir_.filePath(QStringLiteral("LEDProject"));
        QDir().mkpath(folder);
        QDir().mkpath(dir_.filePath(QStringLiteral("sys")));
        QDir().mkpath(dir_.filePath(QStringLiteral("dev")));
        QFile::link(QStringLiteral("/dev/pts"), dir_.filePath(QStringLiteral("dev/pts")));
        QFile ini(Settings(folder).FilePath());
        if (!ini.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write LED.ini");
            return;
        }
        ini.write(ports.toUtf8());
        roots.dev = dir_.filePath(QStringLiteral("dev")).toStdString();
        roots.sys = dir_.filePath(QStringLiteral("sys")).toStdString();
        ready = true;
    }

    bool ready = false;
    QString folder;
    DeviceRoots roots;

  private:
    QTemporaryDir dir_;
    std::vector<std::unique_ptr<cardsim::CardSimHost>> hosts_;
};

void BM_ReprobeEightSilentPorts(benchmark::State& state) {
    SilentPorts setup(state);
    if (!setup.ready)
        return;
    for (auto _ : state) {
        const PortMap map = SettingsPortMap(Settings(setup.folder));
        std::vector<int> ports;
        for (const SerialPortEntry& entry : ListSerialPorts(map, setup.roots))
            ports.push_back(entry.port);
        SerialPortOpener opener(map);
        const ProbeReport report = ProbeCardParallel(opener, ports);
        if (report.result != kProbeNoCard || report.skipped.size() != kPorts)
            state.SkipWithError("the probe did not see eight silent ports");
    }
}
BENCHMARK(BM_ReprobeEightSilentPorts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_FindCardCommandEightSilentPorts(benchmark::State& state) {
    SilentPorts setup(state);
    if (!setup.ready)
        return;
    QuietPrompter prompter;
    CTavrelDlg window(prompter, setup.folder);
    window.SetDeviceRoots(setup.roots);
    window.Initialise();
    qint64 longestStall = 0;
    for (auto _ : state) {
        QElapsedTimer sinceTick;
        qint64 stall = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout,
                         [&] { stall = std::max(stall, sinceTick.restart()); });
        tick.start(5);
        QEventLoop loop;
        QObject::connect(window.cardSearch(), &ProbeTask::finished, &loop, &QEventLoop::quit);
        sinceTick.start();
        if (!window.FindCard()) {
            state.SkipWithError("the search did not start");
            break;
        }
        loop.exec();
        longestStall = std::max(longestStall, stall);
    }
    state.counters["ui_stall_ms"] = static_cast<double>(longestStall);
}
BENCHMARK(BM_FindCardCommandEightSilentPorts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

}  // namespace
}  // namespace ledsign
