#pragma once
// Runs ledsign-cli and ledcard-sim as a user would, with HOME in a scratch folder so that the
// settings file and project folder of the person running the tests are never touched.

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "support/temp_dir.h"

namespace ledsign::test {

struct LinkCliResult {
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
    return env;
}

inline void StartCli(QProcess& process, const TempDir& home, const QStringList& args) {
    process.setProcessEnvironment(ScratchHome(home));
    process.start(QStringLiteral(LEDSIGN_CLI_PATH), args);
}

inline LinkCliResult Finish(QProcess& process, int timeoutMs = 60000) {
    process.waitForFinished(timeoutMs);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

inline LinkCliResult RunLinkCli(const TempDir& home, const QStringList& args) {
    QProcess process;
    StartCli(process, home, args);
    return Finish(process);
}

inline QString Example(const char* name) {
    return QStringLiteral(LEDSIGN_EXAMPLES_DIR "/") + QString::fromUtf8(name);
}

}  // namespace ledsign::test
