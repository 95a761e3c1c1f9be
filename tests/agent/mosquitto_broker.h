#pragma once
// A mosquitto broker of the test's own: started from the test on a free loopback port with
// its own configuration and data folder in a scratch folder, never the system's service.
// Without persistence (unless asked): after Restart() only what clients publish anew is
// retained.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <chrono>

#include "support/temp_dir.h"

namespace ledsign::test {

// A loopback port nobody listens on now.
inline int FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

inline bool Accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

class MosquittoBroker {
  public:
    MosquittoBroker() : port_(FreeLoopbackPort()) {
        program_ = QStandardPaths::findExecutable(QStringLiteral("mosquitto"));
        if (program_.isEmpty())
            program_ = QStandardPaths::findExecutable(QStringLiteral("mosquitto"),
                                                      {QStringLiteral("/usr/sbin")});
        WriteConfig(access_);
    }
    ~MosquittoBroker() { Stop(); }

    bool available() const { return !program_.isEmpty(); }
    int port() const { return port_; }
    QString url() const { return QStringLiteral("mqtt://127.0.0.1:%1").arg(port_); }

    // Before Start(): only this user, with this password, may connect.
    bool RequirePassword(const QString& user, const QString& password) {
        const QString file = dir_.Path(QStringLiteral("passwords"));
        QProcess passwd;
        passwd.start(QStandardPaths::findExecutable(QStringLiteral("mosquitto_passwd")),
                     {QStringLiteral("-b"), QStringLiteral("-c"), file, user, password});
        if (!passwd.waitForFinished(30000) || passwd.exitCode() != 0)
            return false;
        access_ = QStringLiteral("allow_anonymous false\npassword_file %1\n").arg(file);
        WriteConfig(access_);
        return true;
    }

    // Another password for user in the password file; Reload() or Restart() applies it.
    bool SetPassword(const QString& user, const QString& password) {
        QProcess passwd;
        passwd.start(
            QStandardPaths::findExecutable(QStringLiteral("mosquitto_passwd")),
            {QStringLiteral("-b"), dir_.Path(QStringLiteral("passwords")), user, password});
        return passwd.waitForFinished(30000) && passwd.exitCode() == 0;
    }
    // Reads its configuration and password file again (SIGHUP), as an operator does.
    void Reload() {
        if (process_.state() == QProcess::Running)
            kill(static_cast<pid_t>(process_.processId()), SIGHUP);
    }

    // Before Start(): retained messages and sessions are kept across restarts.
    void KeepRetained() {
        persistence_ = true;
        WriteConfig(access_);
    }

    // Before Start(): also a TLS listener on tlsPort() with this certificate and key.
    void AddTlsListener(const QString& certFile, const QString& keyFile) {
        tlsPort_ = FreeLoopbackPort();
        extra_ += QStringLiteral("listener %1 127.0.0.1\ncertfile %2\nkeyfile %3\n")
                      .arg(tlsPort_)
                      .arg(certFile, keyFile);
        WriteConfig(access_);
    }
    int tlsPort() const { return tlsPort_; }

    bool Start() {
        process_.start(program_,
                       {QStringLiteral("-c"), dir_.Path(QStringLiteral("mosquitto.conf"))});
        if (!process_.waitForStarted(10000))
            return false;
        for (int i = 0; i < 1000 && process_.state() == QProcess::Running; ++i) {
            if (Accepts(port_))
                return true;
            QThread::msleep(10);
        }
        return false;
    }
    // Stops the broker as a service manager does.
    void Stop() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        process_.waitForFinished(10000);
    }
    bool Restart() {
        Stop();
        return Start();
    }

  private:
    void WriteConfig(const QString& access) {
        QFile config(dir_.Path(QStringLiteral("mosquitto.conf")));
        config.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // Run by root, mosquitto would become user "mosquitto", who cannot read the scratch
        // folder; it stays whoever runs the test.
        const passwd* self = getpwuid(geteuid());
        config.write(
            QStringLiteral("listener %1 127.0.0.1\n%5\n"
                           "log_dest file %2/mosquitto.log\nuser %3\n%4")
                .arg(port_)
                .arg(dir_.path(), QString::fromLocal8Bit(self ? self->pw_name : "nobody"), access,
                     persistence_ ? QStringLiteral("persistence true\npersistence_location %1/")
                                        .arg(dir_.path())
                                  : QStringLiteral("persistence false"))
                .toUtf8() +
            extra_.toUtf8());
    }

    TempDir dir_;
    int port_;
    int tlsPort_ = 0;
    QString access_ = QStringLiteral("allow_anonymous true\n");
    QString extra_;  // more listeners, after the plain one
    bool persistence_ = false;
    QString program_;
    QProcess process_;
};

}  // namespace ledsign::test
