// A whole editor process from exec to a shown main window, with no serial port and no card:
// start-up as the program does it (splash, probe, settings, default project, tree), then exit
// as soon as the window is on screen. Time it as a process:
//
//   farm-bench -- build/bench/bench/editor_cold_start
//
// Uses a scratch project folder and an empty device tree, so nothing of the user's is read.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include "ui/app/app_setup.h"
#include "ui/app/startup.h"
#include "ui/dialogs/prompter.h"
#include "ui/window/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ledsign::PrepareEditorApplication(app);
    QTemporaryDir scratch;
    const QString folder = scratch.filePath(QStringLiteral("LEDProject"));
    QDir().mkpath(folder);
    QDir().mkpath(scratch.filePath(QStringLiteral("dev")));
    QDir().mkpath(scratch.filePath(QStringLiteral("sys")));
    ledsign::DeviceRoots roots;
    roots.dev = scratch.filePath(QStringLiteral("dev")).toStdString();
    roots.sys = scratch.filePath(QStringLiteral("sys")).toStdString();

    // The no-card notice would wait for a click; a benchmark has nobody to click it.
    class NoNotice : public ledsign::WidgetPrompter {
      public:
        void NotifyTopMost(QWidget*, const QString&, const QString&) override {}
    } prompter;
    ledsign::CTavrelApp editor(prompter, folder, roots);
    editor.Start();
    QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    return QApplication::exec();
}
