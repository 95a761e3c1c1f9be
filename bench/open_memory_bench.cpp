// Memory kept by File→Open: the editor opens two projects in turn through the real file dialog
// and the "打开成功" box (each drawn whole, then answered by a timer), and the heap and resident
// size are read after a warm-up and after every open since. range(0) picks the pair: 0 two
// bare projects of empty areas, 1 the shipped examples with every kind of area, text, a clock
// and a picture each, every node of the tree selected after the open (each panel loads, the
// screen view draws) and the preview run for a few ticks, as an operator looks over what was
// opened. range(1): 1 the editor's style (standard icons made once), 0 Qt's own. Target: flat,
// well under 1 KB kept per open.
//
// Figures (Release, per open, 300 opens after 50 to warm up; heap from mallinfo2 after
// malloc_trim). Offscreen, heap / resident: Qt's style 4.1 KB / 4.0 KB (bare pair), 339 B /
// 328 B (examples); the editor's style 175 B / 14 B and 221 B / 205 B. The offscreen platform
// shares its icons' pixmaps, so most of the growth below does not show here.
// The real editor under Xvfb, bench/open_memory_drive.sh (300 opens of the two examples,
// resident size): 31 KB more at every open before (52.2 → 65.2 MB, still climbing), when each
// 打开 made a new file dialog and every box and dialog new standard icons that Qt's pixmap cache
// kept copies of; 2.2 KB after (52.4 → 59.7 MB, 59.2 → 59.7 MB over the last 250 opens).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <fstream>

#include "model/program_node.h"
#include "model/project_file.h"
#include "model/text_area.h"
#include "render/picture_group.h"
#include "rtf/rtf_picture.h"
#include "ui/common/command_ids.h"
#include "ui/common/kept_icons_style.h"
#include "ui/dialogs/prompter.h"
#include "ui/preview/screen_view.h"
#include "ui/tree/project_tree.h"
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

QString WriteBareProject(const QTemporaryDir& folder, const char* name, int width, int programs) {
    ledsign::ProjectModel project;
    project.screen.Width = width;
    project.screen.Height = 32;
    for (int i = 0; i < programs; ++i)
        project.AddProgram()->CreateArea(ledsign::kAreaMultiLine);
    const QString path = folder.filePath(QString::fromUtf8(name));
    ledsign::SaveProject(project, path);
    return path;
}

// A shipped example with one more program: a text of words and a picture of its own.
QString WriteExampleWithPicture(const QTemporaryDir& folder, const char* example, int shade) {
    ledsign::ProjectModel project;
    ledsign::LoadProject(QStringLiteral(LEDSIGN_EXAMPLES_DIR "/") + QString::fromUtf8(example),
                         project);
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter(&image).fillRect(QRect(10, 10, 60 + shade, 40), QColor(shade, 200, 255 - shade));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    ledsign::RtfPicture picture;
    picture.kind = ledsign::RtfPicture::kPng;
    picture.data = png.toStdString();
    ledsign::ProgramNode* program = project.AddProgram();
    auto* area = static_cast<ledsign::CText*>(program->CreateArea(ledsign::kAreaSingleLine));
    area->SetRichTextBytes(
        "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 "
        "\\'cb\\'ce\\'cc\\'e5;}}\\pard\\f0\\fs24 Picture " +
        ledsign::WritePictureGroup(picture) + " \\'cd\\'bc\\'c6\\'ac\\par\n}\n");
    const QString path = folder.filePath(QString::fromUtf8(example));
    ledsign::SaveProject(project, path);
    return path;
}

// What an operator does after opening: every node selected in turn, then a short preview.
void LookOver(ledsign::CTavrelDlg& window) {
    for (QTreeWidgetItemIterator it(window.tree()); *it != nullptr; ++it) {
        window.tree()->setCurrentItem(*it);
        QApplication::processEvents();
    }
    window.StartPreview();
    for (int tick = 0; tick < 5; ++tick)
        window.screenView()->Tick();
    window.StopPreview();
    QApplication::processEvents();
}

void BM_FileOpenKeepsNoMemory(benchmark::State& state) {
    const bool examples = state.range(0) != 0;
    if (state.range(1) != 0)
        ledsign::KeepStandardIcons();
    else
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QTemporaryDir folder;
    const QString paths[] = {examples ? WriteExampleWithPicture(folder, "effects.pro", 20)
                                      : WriteBareProject(folder, "a.pro", 256, 3),
                             examples ? WriteExampleWithPicture(folder, "clocks.pro", 90)
                                      : WriteBareProject(folder, "b.pro", 128, 5)};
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
        if (modal != nullptr)
            modal->grab();  // drawn as the operator sees it, icons and all
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            // Typed when selectFile left the name box alone (it does while the box has the focus).
            files->selectFile(next);
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name != nullptr && files->selectedFiles().value(0) != next)
                name->setText(next);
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
        if (examples)
            LookOver(window);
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
BENCHMARK(BM_FileOpenKeepsNoMemory)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

}  // namespace
