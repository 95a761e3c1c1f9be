// ledsign-cli: the editor's core without a window, for scripts and support staff.
#include <csignal>

#include <QGuiApplication>
#include <algorithm>
#include <optional>

#include "cli_command.h"
#include "i18n/interface_language.h"
#include "render/headless.h"

using ledsign::cli::Commands;
using ledsign::cli::Err;
using ledsign::cli::Out;

namespace {

void PrintHelp(QTextStream& stream) {
    stream
        << "usage: ledsign-cli [--lang en|zh] COMMAND [ARGS] | --help | --version\n\ncommands:\n";
    for (const auto& c : Commands()) {
        stream << "  " << c.name << ' ' << c.usage << "\n      " << c.summary << '\n';
    }
    stream << "\n--lang: the language of the messages (default: from the locale, Chinese for zh_* "
              "and C)\n";
    stream << "\nexit status: 0 done, 1 failed (the reason on standard error), 2 bad arguments, "
              "130 send stopped by Ctrl-C\n";
    stream.flush();
}

// "--lang X" or "--lang=X" before or after the command; the commands never see it.
void RemoveLanguageOption(QStringList& args) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--"))
            return;
        if (args.at(i).startsWith(QLatin1String("--lang="))) {
            args.removeAt(i);
            return;
        }
        if (args.at(i) == QLatin1String("--lang")) {
            args.remove(i, std::min<qsizetype>(2, args.size() - i));
            return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A reader that goes away (`| head`) must never stop a transfer half-way: writes to a
    // closed pipe fail quietly instead, and each command carries on to its end.
    signal(SIGPIPE, SIG_IGN);
    // Past a file size limit (ulimit -f) a write fails with EFBIG, which each writer reports,
    // instead of the signal ending the program.
    signal(SIGXFSZ, SIG_IGN);
    // Fonts and images need a GUI application, but never a display.
    ledsign::PrepareHeadlessGui();
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    ledsign::InstallInterfaceTranslations(app, ledsign::ChooseInterfaceLanguage(args));
    if (const std::optional<QString> lang = ledsign::LanguageOptionValue(args)) {
        if (!ledsign::ParseLanguageName(*lang)) {
            Err() << "ledsign-cli: --lang takes en or zh, not \"" << *lang << "\"" << Qt::endl;
            return 2;
        }
    }
    args.removeFirst();
    RemoveLanguageOption(args);
    if (args.isEmpty() || args.front() == QStringLiteral("--help") ||
        args.front() == QStringLiteral("-h") || args.front() == QStringLiteral("help")) {
        PrintHelp(args.isEmpty() ? Err() : Out());
        return args.isEmpty() ? 2 : 0;
    }
    if (args.front() == QStringLiteral("--version")) {
        Out() << "ledsign-cli " << LEDSIGN_VERSION << Qt::endl;
        return 0;
    }
    const QString name = args.takeFirst();
    for (const auto& c : Commands()) {
        if (name == QLatin1String(c.name))
            return c.run(args);
    }
    Err() << "ledsign-cli: unknown command \"" << name << "\"\n\n";
    PrintHelp(Err());
    return 2;
}
