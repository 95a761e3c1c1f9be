#pragma once
// The subcommands of ledsign-cli. Each takes its own arguments (after the command name),
// prints to standard output / standard error and returns the process exit status.

#include <QStringList>
#include <QTextStream>

namespace ledsign::cli {

struct CliCommand {
    const char* name;
    const char* usage;    // arguments, for the help text
    const char* summary;  // one line
    int (*run)(const QStringList& args);
};

// Every subcommand, in the order the help text lists them.
const QList<CliCommand>& Commands();

QTextStream& Out();
QTextStream& Err();
// Prints "ledsign-cli: message" on standard error and returns 1.
int Fail(const QString& message);
// A command's arguments are wrong: "ledsign-cli: why" (naming the bad argument) when given,
// then "usage: ledsign-cli NAME USAGE", on standard error; returns 2.
int UsageError(const char* name, const QString& why = QString());
// UsageError naming an argument the command does not take: an unknown option or an extra
// word.
int UnexpectedArgument(const char* name, const QString& arg);

// "1 area", "2 areas".
QString Counted(qsizetype count, const char* singular, const char* plural);

// Subcommands.
int RunInfo(const QStringList& args);
int RunCompile(const QStringList& args);
int RunRender(const QStringList& args);
int RunPreview(const QStringList& args);
int RunSend(const QStringList& args);
int RunSyncTime(const QStringList& args);
int RunReset(const QStringList& args);
int RunPower(const QStringList& args);
int RunSchedule(const QStringList& args);
int RunPorts(const QStringList& args);
int RunProbe(const QStringList& args);
int RunPassword(const QStringList& args);
int RunSetText(const QStringList& args);

}  // namespace ledsign::cli
