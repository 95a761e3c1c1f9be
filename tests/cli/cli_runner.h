#pragma once
// Runs the built ledsign-cli as a user would and captures what it prints.

#include <QProcess>
#include <QStringList>

namespace ledsign::test {

struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
};

inline CliResult RunCli(const QStringList& args, int timeoutMs = 60000) {
    QProcess process;
    process.start(QStringLiteral(LEDSIGN_CLI_PATH), args);
    process.waitForFinished(timeoutMs);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

inline QString ExamplePath(const char* name) {
    return QStringLiteral(LEDSIGN_EXAMPLES_DIR "/") + QString::fromUtf8(name);
}

}  // namespace ledsign::test
