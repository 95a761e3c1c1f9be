// The preview's clock over a long run: starts the animated preview of a project in the real
// main window and records when each 60 ms tick fires and how long its paint takes.
//
//   preview_timing [PROJECT.pro] [--seconds N]      (default: examples/effects.pro, 60 s)
//
// Prints the mean tick period, the largest deviation of a period from 60 ms, the latest tick
// against the ideal schedule and the longest tick paint.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "render/headless.h"
#include "ui/dialogs/prompter.h"
#include "ui/window/main_window.h"

int main(int argc, char** argv) {
    ledsign::PrepareHeadlessGui();
    QApplication app(argc, argv);
    QString project = QStringLiteral(LEDSIGN_SOURCE_DIR "/examples/effects.pro");
    int seconds = 60;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--seconds") && i + 1 < args.size())
            seconds = args[++i].toInt();
        else
            project = args[i];
    }

    QTemporaryDir folder;
    ledsign::WidgetPrompter prompter;
    ledsign::CTavrelDlg window(prompter, folder.path());
    window.Initialise();
    if (!window.OpenProjectFile(project))
        return 1;

    QElapsedTimer clock;
    std::vector<qint64> ticks;  // microseconds since the preview started
    QObject::connect(&window.previewTimer(), &QTimer::timeout, &app,
                     [&] { ticks.push_back(clock.nsecsElapsed() / 1000); });
    window.StartPreview();
    clock.start();
    QTimer::singleShot(seconds * 1000, &app, [&] {
        window.StopPreview();
        QCoreApplication::exit(0);  // quit() would ask the close question
    });
    QApplication::exec();

    if (ticks.size() < 2) {
        std::fprintf(stderr, "no ticks recorded\n");
        return 1;
    }
    const double mean = double(ticks.back() - ticks.front()) / double(ticks.size() - 1) / 1000.0;
    qint64 worstPeriod = 0;
    qint64 latest = 0;
    for (size_t i = 1; i < ticks.size(); ++i) {
        worstPeriod = std::max(worstPeriod, std::abs(ticks[i] - ticks[i - 1] - 60000));
        latest = std::max(latest, ticks[i] - (ticks.front() + qint64(i) * 60000));
    }
    std::printf("ticks: %zu over %d s\n", ticks.size(), seconds);
    std::printf("mean period: %.3f ms\n", mean);
    std::printf("largest period deviation: %.3f ms\n", worstPeriod / 1000.0);
    std::printf("latest tick against the ideal schedule: %.3f ms\n", latest / 1000.0);
    return 0;
}
