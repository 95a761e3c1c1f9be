// Start-up to a shown main window, with eight listed serial ports: none answering, and a card
// on the last one. The ports are pseudo-terminals named in LED.ini's PORTS section of a scratch
// project folder; the silent ones read everything and answer nothing, so each costs the full
// handshake read timeout. Target: under 0.5 s in both cases.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "cardsim/card_sim_host.h"
#include "render/headless.h"
#include "ui/app/startup.h"
#include "ui/dialogs/prompter.h"
#include "ui/window/main_window.h"

namespace ledsign {
namespace {

// Answers everything at once, so that only the start-up itself is measured.
class SilentPrompter : public Prompter {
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

void StartWithEightPorts(benchmark::State& state, bool cardOnLast) {
    constexpr int kPorts = 8;
    std::vector<std::unique_ptr<cardsim::CardSimHost>> hosts;
    QString ports = QStringLiteral("[PORTS]\r\n");
    for (int i = 1; i <= kPorts; ++i) {
        cardsim::CardOptions options;
        if (!(cardOnLast && i == kPorts))
            options.faults.noAnswerAtStep = 1;
        auto host = std::make_unique<cardsim::CardSimHost>(options);
        std::string error;
        if (!host->Open(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        host->Start();
        ports += QStringLiteral("COM%1=%2\r\n").arg(i).arg(host->devicePath().c_str());
        hosts.push_back(std::move(host));
    }

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("LEDProject"));
    QDir().mkpath(folder);
    QDir().mkpath(dir.filePath(QStringLiteral("sys")));
    QDir().mkpath(dir.filePath(QStringLiteral("dev")));
    QFile::link(QStringLiteral("/dev/pts"), dir.filePath(QStringLiteral("dev/pts")));
    QFile ini(QDir(folder).filePath(QStringLiteral("LED.ini")));
    if (!ini.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write LED.ini");
        return;
    }
    ini.write(ports.toUtf8());
    ini.close();
    DeviceRoots roots;
    roots.dev = dir.filePath(QStringLiteral("dev")).toStdString();
    roots.sys = dir.filePath(QStringLiteral("sys")).toStdString();

    SilentPrompter prompter;
    for (auto _ : state) {
        auto app = std::make_unique<CTavrelApp>(prompter, folder, roots);
        app->Start();
        state.PauseTiming();
        const bool found = app->probeReport().result == kProbeFound;
        if (found != cardOnLast || app->probedPorts().size() != kPorts)
            state.SkipWithError("the probe did not see the ports as set up");
        app.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_StartupEightSilentPorts(benchmark::State& state) {
    StartWithEightPorts(state, false);
}
void BM_StartupCardOnLastOfEightPorts(benchmark::State& state) {
    StartWithEightPorts(state, true);
}
BENCHMARK(BM_StartupEightSilentPorts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_StartupCardOnLastOfEightPorts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

}  // namespace
}  // namespace ledsign
