/*
 * Holds the table of subcommands and the output helpers they share. Commands is built once and
 * gives the listing order for help, and UsageError looks a command's usage text up in it by name.
 * Out and Err are single streams on standard output and standard error. Fail, UsageError and
 * UnexpectedArgument print a message and return the exit status: 1 for a failure, 2 for wrong
 * arguments.
 */
#include "cli_command.h"

#include <cstdio>

namespace ledsign::cli {

const QList<CliCommand>& Commands() {
    // A function-local static, built on the first call. Each entry holds the command name, its
    // usage text, a one-line summary and the function that runs it.
    static const QList<CliCommand> commands = {
        {"info", "PROJECT.pro [--json]", "show a project's screen, programs and areas", RunInfo},
        {"compile",
         "PROJECT.pro [-o DIR] [--card KV-S1|KV-S2|KV-S3|KV-M1|KV-M2] [--data-reversed 0|1]",
         "write the card image (param.bin, dots.bin) and check it against the card model",
         RunCompile},
        {"render",
         "PROJECT.pro -o DIR [--scale N] [--time \"YYYY-MM-DD HH:MM:SS\"] [--card KV-…] "
         "[--data-reversed 0|1]",
         "draw each screen of the card image and each program's view as PNG pictures; --scale "
         "is 1 to 32 pixels a dot (default 1), pictures at most 16384 pixels a side",
         RunRender},
        {"preview",
         "PROJECT.pro (-o OUT.gif | --frames DIR) [--seconds N] [--scale N] "
         "[--time \"YYYY-MM-DD HH:MM:SS\"]",
         "record the animated preview, every program with its effects, as a GIF or PNG frames; "
         "--seconds is 1 to 3600 (default: the show once round, at most 120 s), --scale 1 to "
         "32 pixels a dot, pictures at most 16384 pixels a side",
         RunPreview},
        {"send",
         "PROJECT.pro [--port COMn|DEVICE]... | --all [--baud N] "
         "[--card KV-S1|KV-S2|KV-S3|KV-M1|KV-M2]",
         "compile a project and send it to the card (Ctrl-C stops between frames); --port "
         "more than once, or --all (every port where a card answers), sends to several signs "
         "at once, one result line a sign",
         RunSend},
        {"sync-time", "[--port COMn|DEVICE] [--baud N]", "set the card's clock to this PC's time",
         RunSyncTime},
        {"reset", "[--port COMn|DEVICE] [--baud N]", "reset the card", RunReset},
        {"power", "on|off [--port COMn|DEVICE] [--baud N]", "switch the screen on or off now",
         RunPower},
        {"schedule",
         "(PROJECT.pro [--disable] | --on HH:MM --off HH:MM) [--port COMn|DEVICE] [--baud N]",
         "send the daily switch-on and switch-off times: a project's stored schedule (as the "
         "editor's timed power dialog sends it; --disable switches it off, keeping the times), "
         "or the given times, enabled",
         RunSchedule},
        {"ports", "", "list the serial ports", RunPorts},
        {"probe", "[--port COMn|DEVICE]...",
         "look for the card on the listed (or given) ports at 57600 baud", RunProbe},
        {"password", "",
         "set the code that guards the editor's screen settings (asked twice; without a "
         "terminal, the first two lines of standard input)",
         RunPassword},
        {"set-text",
         "PROJECT.pro [--program N] [--area M] ([--text TEXT | --text-file FILE | --picture "
         "FILE]... [--dots threshold|ordered|diffusion] [--level 1-255] [--invert] "
         "[--picture-size WxH] | --rtf FILE)",
         "put text and pictures (PNG, BMP, GIF, JPEG, SVG), in the order given, into a text "
         "area (default: program 1, area 1), replacing its text; pictures are made as high as "
         "the area unless --picture-size is given. --rtf FILE takes a document (RTF from a word "
         "processor) as the editor's 载入文本 does; a warning line names each picture or part "
         "left out and a line too tall for the area",
         RunSetText},
    };
    return commands;
}

QTextStream& Out() {
    // A single stream for the whole process keeps buffered output in order. Nothing here flushes
    // it: Qt::endl does, or callers flush it themselves.
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& Err() {
    static QTextStream stream(stderr);
    return stream;
}

int Fail(const QString& message) {
    // Qt::endl flushes, so the message appears before anything written later.
    Err() << "ledsign-cli: " << message << Qt::endl;
    return 1;
}

QString Counted(qsizetype count, const char* singular, const char* plural) {
    // For example, 1 gives "1 area", while 0 and 2 give "0 areas" and "2 areas".
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? singular : plural));
}

int UsageError(const char* name, const QString& why) {
    // The message line is printed only when a reason is given.
    if (!why.isEmpty())
        Fail(why);
    // The usage line is printed for each entry whose name matches. An unknown name prints no usage
    // line but still returns 2.
    for (const CliCommand& c : Commands()) {
        if (qstrcmp(c.name, name) == 0)
            Err() << "usage: ledsign-cli " << c.name << ' ' << c.usage << Qt::endl;
    }
    return 2;
}

int UnexpectedArgument(const char* name, const QString& arg) {
    // For example, "--foo" gives unknown option "--foo", while a stray "x.pro" gives unexpected
    // argument "x.pro".
    return UsageError(name, arg.startsWith(u'-')
                                ? QStringLiteral("unknown option \"%1\"").arg(arg)
                                : QStringLiteral("unexpected argument \"%1\"").arg(arg));
}

}  // namespace ledsign::cli
