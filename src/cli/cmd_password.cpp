// ledsign-cli password: sets the code that guards the editor's screen settings. On a terminal
// it asks twice without echo; otherwise it reads the two answers as the first two lines of
// standard input (for scripts). Only the salted hash reaches the settings file.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "cli_command.h"
#include "link_options.h"
#include "model/access_password.h"
#include "model/settings.h"

namespace ledsign::cli {

namespace {

termios savedTerminal;

// Ctrl-C while echo is off must not leave the terminal silent.
void RestoreTerminalAndQuit(int signal) {
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Turns echo off on a terminal for as long as it lives.
class EchoOff {
  public:
    EchoOff() {
        if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0)
            return;
        termios quiet = savedTerminal;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        if (active_) {
            ::signal(SIGINT, RestoreTerminalAndQuit);
            ::signal(SIGTERM, RestoreTerminalAndQuit);
        }
    }
    ~EchoOff() {
        if (!active_)
            return;
        tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
    bool active_ = false;
};

// One line of standard input without its line end; none at end of input.
std::optional<QString> ReadLine() {
    char* buffer = nullptr;
    size_t capacity = 0;
    const ssize_t length = ::getline(&buffer, &capacity, stdin);
    std::optional<QString> line;
    if (length >= 0) {
        QByteArray bytes(buffer, length);
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        line = QString::fromUtf8(bytes);
        bytes.fill('\0');
    }
    if (buffer != nullptr) {
        std::memset(buffer, 0, capacity);
        std::free(buffer);
    }
    return line;
}

std::optional<QString> Ask(const char* prompt, bool terminal) {
    if (!terminal)
        return ReadLine();
    std::optional<QString> answer;
    {
        // Echo goes off (dropping anything typed ahead) before the prompt invites the answer.
        const EchoOff quiet;
        Err() << prompt << Qt::flush;
        answer = ReadLine();
    }
    Err() << Qt::endl;  // the operator's Enter was not echoed
    return answer;
}

}  // namespace

int RunPassword(const QStringList& args) {
    if (!args.isEmpty())
        return UnexpectedArgument("password", args.front());
    const bool terminal = isatty(STDIN_FILENO) != 0;
    const std::optional<QString> code = Ask("New screen settings password: ", terminal);
    if (!code)
        return Fail(QStringLiteral("no password given; nothing changed"));
    if (code->isEmpty())
        return Fail(QStringLiteral("the password must not be empty; nothing changed"));
    const std::optional<QString> again = Ask("Repeat the password: ", terminal);
    if (!again || *again != *code)
        return Fail(QStringLiteral("the two passwords differ; nothing changed"));

    const Settings settings(DefaultProjectFolder());
    if (!WriteAccessPassword(settings, *code))
        return Fail(QStringLiteral("cannot write %1").arg(settings.FilePath()));
    Out() << "screen settings password changed in " << settings.FilePath() << Qt::endl;
    return 0;
}

}  // namespace ledsign::cli
