#include "cli_command.h"

#include <cstdio>

namespace ledsign::cli {

const QList<CliCommand>& Commands() {
    static const QList<CliCommand> commands = {
        {"info", "PROJECT.pro [--json]", "show a project's screen, programs and areas", RunInfo},
        {"compile",
         "PROJECT.pro [-o DIR] [--card KV-S1|KV-S2|KV-S3|KV-M1|KV-M2] [--data-reversed 0|1]",
         "write the card image (param.bin, dots.bin) and check it against the card model",
         RunCompile},
        {"render",
         "PROJECT.pro -o DIR [--scale N] [--time \"YYYY-MM-DD HH:MM:SS\"] [--card KV-…] "
         "[--data-reversed 0|1]",
         "draw each screen of the card image and each program's view as PNG pictures", RunRender},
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
