#pragma once
// Runs the built ledsign-cli as a user would and captures what it prints. HOME points at a
// scratch folder so that the settings file and project folder of the person running the
// tests are never read or touched.

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "support/temp_dir.h"

namespace ledsign::test {

struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
};

inline QProcessEnvironment ScratchHome(const TempDir& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The messages checked are the source texts, whatever the locale of whoever runs the tests.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

inline void StartCli(QProcess& process, const TempDir& home, const QStringList& args) {
    process.setProcessEnvironment(ScratchHome(home));
    process.start(QStringLiteral(LEDSIGN_CLI_PATH), args);
}

inline CliResult Finish(QProcess& process, int timeoutMs = 60000) {
    process.waitForFinished(timeoutMs);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Runs with the given home folder (its Documents/LEDProject/LED.ini is the settings file).
inline CliResult RunCli(const TempDir& home, const QStringList& args, int timeoutMs = 60000) {
    QProcess process;
    StartCli(process, home, args);
    return Finish(process, timeoutMs);
}

// Runs with a fresh, empty home folder.
inline CliResult RunCli(const QStringList& args, int timeoutMs = 60000) {
    const TempDir home;
    return RunCli(home, args, timeoutMs);
}

inline QString ExamplePath(const char* name) {
    return QStringLiteral(LEDSIGN_EXAMPLES_DIR "/") + QString::fromUtf8(name);
}

}  // namespace ledsign::test
