#include "cli_command.h"

#include <cstdio>

namespace ledsign::cli {

const QList<CliCommand>& Commands() {
    static const QList<CliCommand> commands = {
        {"info", "PROJECT.pro [--json]", "show a project's screen, programs and areas", RunInfo},
    };
    return commands;
}

QTextStream& Out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& Err() {
    static QTextStream stream(stderr);
    return stream;
}

int Fail(const QString& message) {
    Err() << "ledsign-cli: " << message << Qt::endl;
    return 1;
}

}  // namespace ledsign::cli
