// ledsign: the desktop editor and controller.
#include <csignal>

#include <QApplication>
#include <QCommandLineParser>

#include "model/settings.h"
#include "ui/app/app_setup.h"
#include "ui/app/startup.h"
#include "ui/dialogs/prompter.h"

int main(int argc, char** argv) {
    // Past a file size limit (ulimit -f) a save fails with EFBIG and says so, instead of the
    // signal ending the editor with the unsaved work.
    signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    ledsign::PrepareEditorApplication(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("LED控制软件"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("project"),
                                 QStringLiteral("要打开的项目文件 (.pro)"),
                                 QStringLiteral("[PROJECT.pro]"));
    parser.process(app);

    ledsign::WidgetPrompter prompter;
    ledsign::CTavrelApp startup(prompter, ledsign::DefaultProjectFolder());
    startup.Start(parser.positionalArguments().value(0));
    return QApplication::exec();
}
