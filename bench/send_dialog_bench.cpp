// How responsive the editor stays while the send dialog sends the largest image a KV-S card
// stores (255 screens of 256 × 48) to the card simulator over a pseudo-terminal: a 1 ms timer
// on the UI thread records the longest gap between its ticks from show to the end of the
// transfer. The compile and the transfer run on the dialog's worker; the UI thread only takes
// the queued updates.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>

#include "cardsim/card_sim_host.h"
#include "link/serial_port_opener.h"
#include "model/project_model.h"
#include "model/text_area.h"
#include "render/headless.h"
#include "render/rtf_fixture.h"
#include "render/text_area_draw.h"
#include "ui/dialogs/prompter.h"
#include "ui/dialogs/send_dialog.h"

namespace ledsign {
namespace {

constexpr int kScreens = 255;

// Answers nothing: the dialog is never asked to close during the run.
class SilentPrompter : public WidgetPrompter {
  public:
    void Inform(QWidget*, const QString&, const QString&) override {}
};

int PagesOf(CText& text) {
    ByteVector dots, entries;
    return BuildTextCardData(text, dots, entries);
}

// One single-line text area on a 256 × 48 screen with just enough text for `pages` pages.
void FillProject(ProjectModel& project, int pages) {
    project.screen.Width = 256;
    project.screen.Height = 48;
    ProgramNode* program = project.AddProgram();
    program->CreateArea(kAreaSingleLine);
    CText& text = *program->TextArea();
    auto set = [&](int characters) {
        text.SetRichTextBytes(
            test::RichEditDocument(test::RtfText(QString(characters, QChar(0x6D4B)))));
        return PagesOf(text);
    };
    int low = 1, high = pages * 256 / 8;  // no glyph is narrower than 8 dots
    while (low < high) {
        const int mid = (low + high) / 2;
        if (set(mid) >= pages)
            high = mid;
        else
            low = mid + 1;
    }
    set(low);
}

void BM_SendDialogLargestSCardImage(benchmark::State& state) {
    cardsim::CardSimHost card;
    std::string error;
    if (!card.Open(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    card.Start();
    PortMap ports;
    ports.SetOverride(1, card.devicePath());
    SerialPortOpener opener(ports);
    SilentPrompter prompter;

    ProjectModel project;
    FillProject(project, kScreens);
    project.screen.port = 1;

    qint64 longestGapNs = 0;
    int frames = 0;
    for (auto _ : state) {
        CDiaSend dialog(project, opener, prompter);
        QEventLoop loop;
        int ended = 0;
        QObject::connect(&dialog, &CDiaSend::transferEnded, &loop, [&](int endState) {
            ended = endState;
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
        dialog.show();
        loop.exec();
        ticker.stop();

        if (ended != kTransferSucceeded) {
            state.SkipWithError("the transfer failed");
            return;
        }
        frames = dialog.progressBar()->maximum();
        if (dialog.summaryLabel()->text().toStdString() != TransferSummaryText(kScreens, frames)) {
            state.SkipWithError("the project does not have 255 screens");
            return;
        }
        dialog.accept();
    }
    state.counters["frames"] = frames;
    state.counters["longest_ui_gap_ms"] = static_cast<double>(longestGapNs) / 1e6;
}
BENCHMARK(BM_SendDialogLargestSCardImage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace ledsign
