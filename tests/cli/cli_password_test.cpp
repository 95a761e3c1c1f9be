// ledsign-cli password: two answers from a script or a terminal, only a hash on disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "cli_runner.h"
#include "model/access_password.h"
#include "model/settings.h"
#include "support/temp_dir.h"

namespace ledsign {
namespace {

using test::CliResult;
using test::TempDir;

// The settings file the CLI writes under the scratch HOME; tests read it back both as raw bytes
// and through Settings.
QString SettingsPath(const TempDir& home) {
    return home.Path(QStringLiteral("Documents/LEDProject/LED.ini"));
}

// Returns an empty array when the file cannot be opened, so a settings file that was never created
// reads as containing nothing; the failure cases rely on this.
QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The answers come through a pipe, not a terminal, and closing the write channel gives the CLI end
// of input right after them; this is how "" yields no password and "1234\n" yields a missing
// second answer.
CliResult RunWithInput(const TempDir& home, const QByteArray& input) {
    QProcess process;
    test::StartCli(process, home, {QStringLiteral("password")});
    process.write(input);
    process.closeWriteChannel();
    return test::Finish(process);
}

TEST(CliPasswordTest, TwoEqualLines_StoreOnlyAHashThatTheEditorAccepts) {
    const TempDir home;
    const CliResult r = RunWithInput(home, "73519\n73519\n");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("password changed"))) << r.out.toStdString();
    const QByteArray ini = FileBytes(SettingsPath(home));
    EXPECT_TRUE(ini.contains("AccessPassword=pbkdf2-sha256$")) << ini.constData();
    EXPECT_FALSE(ini.contains("73519"));
    EXPECT_FALSE(r.out.contains(QStringLiteral("73519")));
    EXPECT_FALSE(r.err.contains(QStringLiteral("73519")));

    // Settings takes the folder that holds LED.ini (Documents/LEDProject), not the file path
    // itself.
    const Settings settings(QFileInfo(SettingsPath(home)).path());
    EXPECT_TRUE(CheckAccessPassword(settings, QStringLiteral("73519")));
    EXPECT_FALSE(CheckAccessPassword(settings, kDefaultAccessPassword));
}

// If the \r were kept, the stored code would be "2468\r" and the check against "2468" would fail.
TEST(CliPasswordTest, WindowsLineEnds_AreNotPartOfTheCode) {
    const TempDir home;
    ASSERT_EQ(RunWithInput(home, "2468\r\n2468\r\n").exitCode, 0);
    const Settings settings(QFileInfo(SettingsPath(home)).path());
    EXPECT_TRUE(CheckAccessPassword(settings, QStringLiteral("2468")));
}

TEST(CliPasswordTest, BadAnswers_FailWithAReasonAndChangeNothing) {
    struct Case {
        QByteArray input;
        const char* reason;
    };
    // "1234\n" gives only one answer, and a missing repeat is reported as differing, not as empty.
    const Case cases[] = {
        {"1234\n4321\n", "differ"},
        {"1234\n", "differ"},
        {"\n\n", "must not be empty"},
        {"", "no password given"},
    };
    for (const Case& c : cases) {
        // A fresh home for each case, so a file left by one case cannot hide a write made by
        // another.
        const TempDir home;
        const CliResult r = RunWithInput(home, c.input);
        // Bad answers exit 1, while a usage error exits 2.
        EXPECT_EQ(r.exitCode, 1) << c.input.constData();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.reason))) << r.err.toStdString();
        EXPECT_FALSE(FileBytes(SettingsPath(home)).contains("AccessPassword"));
    }
}

TEST(CliPasswordTest, ExtraArguments_AreAUsageError) {
    const CliResult r = test::RunCli({QStringLiteral("password"), QStringLiteral("1234")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("usage: ledsign-cli password")));
}

// Reads what the terminal shows (its echo) until text appears or a few seconds pass.
QByteArray ReadTerminal(int master, int waitMs) {
    QByteArray shown;
    // waited grows by 20 on every pass, whether or not a read succeeds, so waitMs 200 allows at
    // most 10 reads; it sleeps only when nothing was read.
    for (int waited = 0; waited < waitMs; waited += 20) {
        char chunk[256];
        // The master end was made non-blocking, so an empty terminal returns -1 at once instead of
        // hanging.
        const ssize_t n = ::read(master, chunk, sizeof chunk);
        if (n > 0)
            shown.append(chunk, n);
        else
            QThread::msleep(20);
    }
    return shown;
}

TEST(CliPasswordTest, OnATerminal_AsksTwiceWithoutEcho) {
    int master = -1;
    int slave = -1;
    // The CLI's stdin will be the slave end, so it sees a terminal; anything the terminal echoes
    // can be read from the master end.
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    const TempDir home;
    QProcess process;
    // Runs in the child before exec, so only stdin is replaced; stdout and stderr stay pipes that
    // QProcess can read.
    process.setChildProcessModifier([slave] { ::dup2(slave, STDIN_FILENO); });
    test::StartCli(process, home, {QStringLiteral("password")});
    ASSERT_TRUE(process.waitForStarted());
    process.setReadChannel(QProcess::StandardError);

    QByteArray prompts;
    // Each answer is written only after its prompt has appeared.
    for (const char* prompt : {"New screen settings password:", "Repeat the password:"}) {
        // A prompt can arrive in pieces, so output is collected until it contains the text or no
        // data comes for 30 s.
        while (!prompts.contains(prompt) && process.waitForReadyRead(30000))
            prompts += process.readAllStandardError();
        ASSERT_TRUE(prompts.contains(prompt)) << prompts.constData();
        ASSERT_EQ(::write(master, "90210\n", 6), 6);
    }
    const CliResult r = test::Finish(process);
    // Read after the CLI has exited, so any echo of both answers is already waiting on the master
    // end.
    const QByteArray shown = ReadTerminal(master, 200);
    ::close(master);
    ::close(slave);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(shown.contains("90210")) << "echoed: " << shown.constData();
    const Settings settings(QFileInfo(SettingsPath(home)).path());
    EXPECT_TRUE(CheckAccessPassword(settings, QStringLiteral("90210")));
}

}  // namespace
}  // namespace ledsign
