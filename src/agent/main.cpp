// ledsign-agent: takes orders for LED signs from an MQTT broker and reports their state.
#include <malloc.h>
#include <mosquitto.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>

#include "agent.h"
#include "agent_log.h"
#include "command_line.h"
#include "config_file.h"
#include "console/console_server.h"
#include "model/project_file.h"
#include "render/headless.h"

using namespace ledsign::agent;

namespace {

int signalPipe[2] = {-1, -1};

void OnTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
}

void Print(FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
}

// The configuration from the file (when given) and the command line, every error named.
bool BuildConfig(const CommandLine& line, AgentConfig& config, QStringList& errors) {
    const QString file = line.configFile;
    if (!file.isEmpty()) {
        const ConfigRead read = ReadConfigFile(file);
        for (const ConfigError& error : read.errors)
            errors << ErrorText(file, error);
        config = read.config;
    }
    const QString origin = file.isEmpty() ? QStringLiteral("command line") : file;
    for (const ConfigError& error : ApplyCommandLine(line, config))
        errors << QStringLiteral("command line: %1").arg(error.message);
    for (const ConfigError& error : ValidateConfig(config))
        errors << ErrorText(error.line > 0 ? file : origin, error);
    return errors.isEmpty();
}

// What --check adds: the files the settings name can be read.
void CheckFiles(const QString& file, const AgentConfig& config, QStringList& errors) {
    for (const SignConfig& sign : config.signs) {
        if (sign.project.isEmpty())
            continue;
        ledsign::ProjectModel project;
        const ledsign::LoadResult loaded = ledsign::LoadProject(sign.project, project);
        if (!loaded)
            errors << ErrorText(sign.line > 0 ? file : QStringLiteral("command line"),
                                {sign.line, QStringLiteral("sign \"%1\": project %2: %3")
                                                .arg(sign.name, sign.project,
                                                     QString::fromStdString(loaded.detail))});
    }
    for (const ConfiguredEntry& configured : config.schedule) {
        const QString& path = configured.entry.projectFile;
        if (path.isEmpty())
            continue;
        ledsign::ProjectModel project;
        const ledsign::LoadResult loaded = ledsign::LoadProject(path, project);
        if (!loaded)
            errors << ErrorText(
                file, {configured.line, QStringLiteral("schedule entry \"%1\": project %2: %3")
                                            .arg(configured.entry.name, path,
                                                 QString::fromStdString(loaded.detail))});
    }
    for (const QString& path : {config.broker.caFile, config.broker.passwordFile}) {
        if (!path.isEmpty() && !QFileInfo(path).isReadable())
            errors << QStringLiteral("%1: cannot read %2")
                          .arg(file.isEmpty() ? QStringLiteral("command line") : file, path);
    }
}

}  // namespace

// glibc gives threads that allocate heaps of their own, up to eight a core; with a thread a
// sign and the render lane's, what one thread frees stays in its heap. With 50 signs and the
// console the heaps held 58 MB with glibc's default and 22 MB with one heap; the signs' threads
// mostly wait on their lines, so two heaps cost no throughput.
constexpr int kMallocArenas = 2;

int main(int argc, char** argv) {
    mallopt(M_ARENA_MAX, kMallocArenas);
    std::signal(SIGPIPE, SIG_IGN);
    // Fonts and images need a GUI application, but never a display.
    ledsign::PrepareHeadlessGui();
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    const CommandLine line = ParseCommandLine(args);
    if (line.help) {
        Print(stdout, UsageText());
        return 0;
    }
    if (line.version) {
        Print(stdout, QStringLiteral("ledsign-agent " LEDSIGN_VERSION "\n"));
        return 0;
    }
    if (!line.errors.isEmpty()) {
        for (const QString& error : line.errors)
            Print(stderr, QStringLiteral("ledsign-agent: %1\n").arg(error));
        Print(stderr, UsageText());
        return 2;
    }
    AgentConfig config;
    QStringList errors;
    BuildConfig(line, config, errors);
    if (line.check)
        CheckFiles(line.configFile, config, errors);
    if (!errors.isEmpty()) {
        for (const QString& error : errors)
            Print(stderr, error + u'\n');
        return 1;
    }
    if (line.check) {
        Print(stdout,
              QStringLiteral("%1: ok, %2 sign(s)\n").arg(line.configFile).arg(config.signs.size()));
        return 0;
    }

    // SIGTERM and SIGINT reach the event loop through a socket, so that shutting down (which
    // waits for each sign's block in flight) runs outside the signal handler.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        Log(kLogError, QStringLiteral("cannot set up signal handling"));
        return 1;
    }
    struct sigaction action = {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    mosquitto_lib_init();
    int status = 0;
    {
        Agent agent(config);
        QSocketNotifier terminate(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(&terminate, &QSocketNotifier::activated, &app, [&] {
            Log(kLogNotice, QStringLiteral("stopping"));
            terminate.setEnabled(false);
            agent.Shutdown();
            app.quit();
        });
        QString why;
        std::unique_ptr<ledsign::console::ConsoleServer> console;
        if (!config.http.listen.isEmpty()) {
            console = std::make_unique<ledsign::console::ConsoleServer>(agent, config);
            if (!console->Start(&why)) {
                Log(kLogError, why);
                mosquitto_lib_cleanup();
                return 1;
            }
        }
        if (!agent.Start(&why)) {
            Log(kLogError, why);
            status = 1;
        } else {
            if (config.broker.enabled)
                Log(kLogNotice, QStringLiteral("started: %1 sign(s), broker %2:%3, prefix %4")
                                    .arg(config.signs.size())
                                    .arg(config.broker.host)
                                    .arg(config.broker.port)
                                    .arg(config.prefix));
            else
                Log(kLogNotice, QStringLiteral("started: %1 sign(s), no broker: the configured "
                                               "shows and schedules only")
                                    .arg(config.signs.size()));
            if (console)
                Log(kLogNotice, QStringLiteral("console on %1").arg(console->Url()));
            status = app.exec();
        }
    }
    mosquitto_lib_cleanup();
    return status;
}
