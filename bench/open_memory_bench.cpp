// Memory kept by File→Open: the editor opens two projects in turn through the real file dialog
// and the "打开成功" box (answered by a timer), and the heap and resident size are read after a
// warm-up and after every open since. Target: flat, well under 1 KB kept per open.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>

#include "model/project_file.h"
#include "ui/common/command_ids.h"
#include "ui/dialogs/prompter.h"
#include "ui/window/main_window.h"

namespace {

constexpr int kWarmUpOpens = 50;

long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * 4096;
}

// Heap in use once freed memory has been handed back.
double HeapBytes() {
    malloc_trim(0);
    return static_cast<double>(mallinfo2().uordblks);
}

QString WriteProject(const QTemporaryDir& folder, const char* name, int width, int programs) {
    ledsign::ProjectModel project;
    project.screen.Width = width;
    project.screen.Height = 32;
    for (int i = 0; i < programs; ++i)
        project.AddProgram()->CreateArea(ledsign::kAreaMultiLine);
    const QString path = folder.filePath(QString::fromUtf8(name));
    ledsign::SaveProject(project, path);
    return path;
}

void BM_FileOpenKeepsNoMemory(benchmark::State& state) {
    QTemporaryDir folder;
    const QString paths[] = {WriteProject(folder, "a.pro", 256, 3),
                             WriteProject(folder, "b.pro", 128, 5)};
    ledsign::WidgetPrompter prompter;
    ledsign::CTavrelDlg window(prompter, folder.path());
    window.Initialise();
    window.show();

    // Answers the modal dialogs as an operator would: the file, then OK.
    QString next;
    QTimer answer;
    answer.setInterval(1);
    QObject::connect(&answer, &QTimer::timeout, [&next] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            files->selectFile(next);
            static_cast<QDialog*>(files)->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            box->accept();
        }
    });
    answer.start();
    int opens = 0;
    const auto open = [&] {
        next = paths[opens++ % 2];
        window.RunCommand(ledsign::kCmdOpen);
        QApplication::processEvents();
        return window.projectPath() == next;
    };
    for (int i = 0; i < kWarmUpOpens; ++i)
        open();
    const double heapBefore = HeapBytes();
    const long residentBefore = ResidentBytes();
    int measured = 0;
    for (auto _ : state) {
        if (!open()) {
            state.SkipWithError("the project did not open");
            return;
        }
        ++measured;
    }
    state.counters["heap_kept_per_open"] = (HeapBytes() - heapBefore) / std::max(measured, 1);
    state.counters["rss_kept_per_open"] =
        static_cast<double>(ResidentBytes() - residentBefore) / std::max(measured, 1);
}
BENCHMARK(BM_FileOpenKeepsNoMemory)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
