/*
 * Runs the agent executable as a child process for tests and reads the simulated cards it drives.
 * AgentProcess starts the binary with HOME pointed at a test directory and Qt on its offscreen
 * platform. It keeps the process's standard error in a growing log and stops it with SIGTERM,
 * falling back to a hard kill. The free helpers ask a SimCard's simulator how many transfers it
 * has completed, waiting at most kCardWait, and read example project files.
 */
#pragma once
// The agent binary as the tests run it, and the simulated cards it drives.

#include <signal.h>

#include <QFile>
#include <QProcess>
#include <chrono>

#include "link/pty_card.h"
#include "support/temp_dir.h"

namespace ledsign::test {

// Upper bound on how long WaitTransfers waits for a card.
inline constexpr auto kCardWait = std::chrono::seconds(60);

class AgentProcess {
  public:
    // A process still running when the object goes away is stopped the same way as in an explicit
    // Terminate.
    ~AgentProcess() { Terminate(); }
    void Start(const QStringList& args, const TempDir& home) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // HOME points into the test's directory, so anything the agent resolves from HOME lands
        // there.
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process_.setProcessEnvironment(env);
        process_.start(QStringLiteral(LEDSIGN_AGENT_PATH), args);
        ASSERT_TRUE(process_.waitForStarted(10000));
    }
    // SIGTERM, as a service manager stops it; the exit status, -1 when it did not end.
    int Terminate() {
        // Already stopped: report its exit code, or -1 if it crashed.
        if (process_.state() == QProcess::NotRunning)
            return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
        kill(static_cast<pid_t>(process_.processId()), SIGTERM);
        // It gets 60 s to exit gracefully before being killed, which also reports -1.
        if (!process_.waitForFinished(60000)) {
            process_.kill();
            process_.waitForFinished();
            return -1;
        }
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    void Kill() {
        process_.kill();
        process_.waitForFinished();
    }
    // Waits (generously) until the log holds text.
    bool WaitForLog(const QString& text) {
        // Up to 300 waits of 200 ms, about 60 s. Each check goes through Log, which drains new
        // stderr first.
        for (int i = 0; i < 300 && !Log().contains(text); ++i)
            process_.waitForReadyRead(200);
        return Log().contains(text);
    }
    QString Log() {
        // New stderr is appended, so text read by earlier calls stays searchable.
        log_ += QString::fromUtf8(process_.readAllStandardError());
        return log_;
    }

  private:
    QProcess process_;
    QString log_;
};

inline int Transfers(SimCard& card) {
    return card.host().Inspect(
        [](const cardsim::CardSimulator& c) { return c.transfersCompleted(); });
}

inline bool WaitTransfers(SimCard& card, int count) {
    return card.host().WaitUntil(
        [&](const cardsim::CardSimulator& c) { return c.transfersCompleted() >= count; },
        kCardWait);
}

inline QByteArray ReadExample(const char* name) {
    QFile file(QStringLiteral(LEDSIGN_EXAMPLES_DIR "/") + QString::fromUtf8(name));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

}  // namespace ledsign::test
