// ledsign: the desktop editor and controller.
#include <csignal>
#include <cstring>

#include <QApplication>
#include <QCommandLineParser>

#include "model/settings.h"
#include "ui/app/app_setup.h"
#include "ui/app/startup.h"
#include "ui/dialogs/prompter.h"

namespace {

void DescribeOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral("LED控制软件"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("project"),
                                 QStringLiteral("要打开的项目文件 (.pro)"),
                                 QStringLiteral("[PROJECT.pro]"));
}

// --help and --version print and exit; they must work without a display (manual pages,
// scripts, a terminal on a server).
bool AsksOnlyForText(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        for (const char* option : {"-h", "--help", "--help-all", "-v", "--version", "-?"}) {
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Past a file size limit (ulimit -f) a save fails with EFBIG and says so, instead of the
    // signal ending the editor with the unsaved work.
    signal(SIGXFSZ, SIG_IGN);
    QCommandLineParser parser;
    DescribeOptions(parser);
    if (AsksOnlyForText(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("ledsign"));
        QCoreApplication::setApplicationVersion(QStringLiteral(LEDSIGN_VERSION));
        parser.process(app);  // prints and exits
        return 0;
    }
    QApplication app(argc, argv);
    ledsign::PrepareEditorApplication(app);
    parser.process(app);

    ledsign::WidgetPrompter prompter;
    ledsign::CTavrelApp startup(prompter, ledsign::DefaultProjectFolder());
    startup.Start(parser.positionalArguments().value(0));
    return QApplication::exec();
}
