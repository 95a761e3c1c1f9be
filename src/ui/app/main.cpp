// ledsign: the desktop editor and controller.
#include <csignal>
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>

#include "i18n/interface_language.h"
#include "model/settings.h"
#include "ui/app/app_setup.h"
#include "ui/app/startup.h"
#include "ui/common/language_setting.h"
#include "ui/dialogs/prompter.h"

namespace {

void DescribeOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(QCoreApplication::translate("Main", "LED控制软件"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(
        QCommandLineOption(QStringLiteral("lang"),
                           QCoreApplication::translate(
                               "Main",
                               "界面语言：en（英文）或 zh（中文）；默认为编辑器“语言”菜单中所选，"
                               "未选时随系统区域设置"),
                           QStringLiteral("en|zh")));
    parser.addPositionalArgument(QStringLiteral("project"),
                                 QCoreApplication::translate("Main", "要打开的项目文件 (.pro)"),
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

// A --lang value that names no language is refused before anything starts.
bool LanguageOptionIsValid(const QStringList& arguments) {
    const std::optional<QString> value = ledsign::LanguageOptionValue(arguments);
    if (!value || ledsign::ParseLanguageName(*value))
        return true;
    std::fputs(qPrintable(QCoreApplication::translate(
                              "Main", "ledsign: --lang 只接受 en 或 zh，而不是 \"%1\"\n")
                              .arg(*value)),
               stderr);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Past a file size limit (ulimit -f) a save fails with EFBIG and says so, instead of the
    // signal ending the editor with the unsaved work.
    signal(SIGXFSZ, SIG_IGN);
    QCommandLineParser parser;
    if (AsksOnlyForText(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("ledsign"));
        QCoreApplication::setApplicationVersion(QStringLiteral(LEDSIGN_VERSION));
        const QStringList arguments = QCoreApplication::arguments();
        ledsign::InstallInterfaceTranslations(app, ledsign::ChooseInterfaceLanguage(arguments));
        if (!LanguageOptionIsValid(arguments))
            return 2;
        DescribeOptions(parser);
        parser.process(app);  // prints and exits
        return 0;
    }
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const QString projectFolder = ledsign::DefaultProjectFolder();
    ledsign::PrepareEditorApplication(
        app, ledsign::ChooseInterfaceLanguage(
                 arguments, ledsign::SavedInterfaceLanguage(ledsign::Settings(projectFolder))));
    if (!LanguageOptionIsValid(arguments))
        return 2;
    DescribeOptions(parser);
    parser.process(app);

    ledsign::WidgetPrompter prompter;
    ledsign::CTavrelApp startup(prompter, projectFolder);
    startup.Start(parser.positionalArguments().value(0));
    return QApplication::exec();
}
