// ledcard-sim: a control card on a pseudo-terminal or a TCP port, for development and tests without
// hardware. It answers the card protocol, keeps what it receives, writes every completed
// transfer as a decoded card image with pictures of the screens, and misbehaves on demand.
#include <signal.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <QTextStream>
#include <cstdio>
#include <mutex>
#include "render/headless.h"

#include "cardsim/card_sim_host.h"
#include "cardsim/image_output.h"
#include "cardsim/job_queue.h"
#include "link/line_settings.h"

using namespace ledsign;
using namespace ledsign::cardsim;

namespace {

// The host the signal handler can reach. It is set just before Run and cleared right after, so a
// signal outside that span does nothing.
CardSimHost* runningHost = nullptr;

// Only asks the host to stop. Run then returns, and main goes on to remove the link and exit
// normally.
void OnSignal(int) {
    if (runningHost)
        runningHost->RequestStop();
}

// One stdout stream, kept static so every Say line goes through the same stream.
QTextStream& Out() {
    static QTextStream stream(stdout);
    return stream;
}

// Lines come from the serving thread and from the thread that writes transfers.
std::mutex& OutputMutex() {
    static std::mutex mutex;
    return mutex;
}

// Takes the shared mutex so that lines from the serving thread and the writer thread do not
// interleave.
void Say(const QString& line) {
    const std::lock_guard lock(OutputMutex());
    Out() << line << Qt::endl;
}

// Holds the same mutex as Say, so a complaint from the writer thread cannot cut into a line on
// stdout.
void Complain(const QString& line) {
    const std::lock_guard lock(OutputMutex());
    QTextStream(stderr) << "ledcard-sim: " << line << Qt::endl;
}

// Used only during setup in main, before the writer thread or the host runs, so it takes no lock.
// Exit status 2 marks a setup error.
int Fail(const QString& message) {
    QTextStream(stderr) << "ledcard-sim: " << message << Qt::endl;
    return 2;
}

// Each byte becomes two upper-case hex digits and a space, and the final space is chopped: {0x0a,
// 0xff} gives "0A FF". An empty span gives an empty string.
QString Hex(std::span<const uint8_t> bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size() * 3));
    for (const uint8_t b : bytes)
        text += QStringLiteral("%1 ").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    text.chop(1);
    return text;
}

// Wall-clock time of day with milliseconds, used to stamp log and console lines.
QString Now() {
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"));
}

// A link at path to the terminal; only a link (or nothing) is ever replaced there.
QString MakeLink(const QString& path, const std::string& device) {
    // Returns an empty string on success, otherwise the message to show. exists() follows the
    // link, so a dangling link is caught only through isSymLink.
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink()) {
        if (!info.isSymLink())
            return QStringLiteral("%1 exists and is not a link; not replacing it").arg(path);
        if (!QFile::remove(path))
            return QStringLiteral("cannot replace %1").arg(path);
    }
    if (!QFile::link(QString::fromStdString(device), path))
        return QStringLiteral("cannot create the link %1").arg(path);
    return {};
}

std::optional<int> Number(const QCommandLineParser& parser, const QString& name, int low,
                          int high) {
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

// The card's clock: set by the last clock frame and running on from there; the PC's clock
// until the first frame arrives.
class CardClock {
  public:
    // The timer starts only once a valid date and time has been built, so until then Now falls
    // back to the PC's clock.
    void Set(const LocalDateTime& t) {
        base_ = QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
        if (!base_.isValid())
            return;
        since_.start();
    }
    // Card time is the base plus the milliseconds elapsed since the last valid Set.
    QDateTime Now() const {
        return since_.isValid() ? base_.addMSecs(since_.elapsed()) : QDateTime::currentDateTime();
    }

  private:
    QDateTime base_;
    QElapsedTimer since_;
};

}  // namespace

int main(int argc, char** argv) {
    // Past a file size limit (ulimit -f) a store of the received image fails with EFBIG and
    // is reported, instead of the signal ending the simulator.
    signal(SIGXFSZ, SIG_IGN);
    ledsign::PrepareHeadlessGui();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("ledcard-sim"));
    QGuiApplication::setApplicationVersion(QStringLiteral(LEDSIGN_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A control card on a pseudo-terminal (or, with --tcp, on a TCP port). Prints the device "
        "path or address; point the editor or ledsign-cli at it (--port DEVICE, or a "
        "COMn=DEVICE line in the PORTS section of LED.ini)."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {"link", "Also reach the card through a symbolic link at <path>.", "path"},
        {"family", "Answer to the family query: S, M, N or a byte such as 0x5A (default S).",
         "family", "S"},
        {"out", "Write every completed transfer into <dir>/transfer-NNNN.", "dir"},
        {"scale", "Pixels per dot in the screen pictures (default 4).", "n", "4"},
        {"log", "Append every byte exchanged to <file>.", "file"},
        {"wrong-answer", "Answer handshake step <n> (1-3) wrongly.", "n"},
        {"no-answer", "Do not answer handshake step <n> (1-3).", "n"},
        {"command-reply", "Answer power and schedule commands with ack, wrong or none.", "reply",
         "ack"},
        {"no-ack", "Do not acknowledge block <k> of a transfer.", "k"},
        {"wrong-ack", "Acknowledge block <k> of a transfer with a wrong byte.", "k"},
        {"hang-up", "Drop the line once block <k> has arrived (a new terminal follows).", "k"},
        {"delay", "Wait <ms> milliseconds before every reply.", "ms"},
        {"tcp",
         "Serve the card on a TCP port instead of a pseudo-terminal, as a serial device server "
         "does (HOST:PORT, e.g. 127.0.0.1:8899; port 0 picks a free one).",
         "host:port"},
        {"rfc2217",
         "With --tcp: speak Telnet COM-Port Control (RFC 2217) and print the line settings the "
         "PC asks for."},
        {"pace",
         "Take bytes in and answer at the line's real speed, 10 bits a byte at the baud rate the "
         "PC set (on a terminal its speed, over RFC 2217 the rate asked for), so a send takes "
         "as long as on a real sign."},
        {"baud",
         "With --pace over --tcp: the rate of the converter's serial side, which a raw TCP PC "
         "never tells (default 57600).",
         "n", "57600"},
    });
    // process() handles --help and --version itself and ends the program on unknown options.
    parser.process(app);
    if (!parser.positionalArguments().isEmpty())
        return Fail(
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().front()));

    CardOptions options;
    const QString family = parser.value("family");
    // A single ASCII character is its own byte ("S" gives 0x53). Anything else is parsed with base
    // 0, so "0x5A" is hex and "90" is decimal.
    if (family.size() == 1 && family[0].unicode() < 0x80) {
        options.familyReply = static_cast<uint8_t>(family[0].toLatin1());
    } else {
        bool ok = false;
        const uint value = family.toUInt(&ok, 0);
        if (!ok || value > 0xFF)
            return Fail(QStringLiteral("bad --family \"%1\"").arg(family));
        options.familyReply = static_cast<uint8_t>(value);
    }
    struct StepOption {
        const char* name;
        int* field;
        int high;
    };
    CardFaults& faults = options.faults;
    // Each option is parsed only when given and must lie in 1..high. Options that are not given
    // keep the defaults already in CardFaults.
    const StepOption steps[] = {{"wrong-answer", &faults.wrongAnswerAtStep, 3},
                                {"no-answer", &faults.noAnswerAtStep, 3},
                                {"no-ack", &faults.missingAckAtBlock, 1 << 20},
                                {"wrong-ack", &faults.wrongAckAtBlock, 1 << 20},
                                {"hang-up", &faults.hangUpAtBlock, 1 << 20},
                                {"delay", &faults.replyDelayMs, 60000}};
    for (const StepOption& s : steps) {
        if (!parser.isSet(s.name))
            continue;
        const auto value = Number(parser, s.name, 1, s.high);
        if (!value)
            return Fail(QStringLiteral("bad --%1 \"%2\"").arg(s.name, parser.value(s.name)));
        *s.field = *value;
    }
    const QString reply = parser.value("command-reply");
    if (reply == "ack")
        faults.commandReply = CommandReply::kAck;
    else if (reply == "wrong")
        faults.commandReply = CommandReply::kWrong;
    else if (reply == "none")
        faults.commandReply = CommandReply::kNone;
    else
        return Fail(QStringLiteral("bad --command-reply \"%1\"").arg(reply));
    // Always parsed, because the option has a default of 57600. It is used only when --pace is
    // set.
    const auto baud = Number(parser, "baud", kMinBaud, kMaxBaud);
    if (!baud)
        return Fail(QStringLiteral("bad --baud \"%1\"").arg(parser.value("baud")));
    const auto scale = Number(parser, "scale", 1, 32);
    if (!scale)
        return Fail(QStringLiteral("bad --scale \"%1\"").arg(parser.value("scale")));

    // Both live for the whole of main and are captured by reference in the callbacks below, so
    // they outlive Run.
    QFile log;
    QTextStream logStream;
    if (parser.isSet("log")) {
        log.setFileName(parser.value("log"));
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return Fail(QStringLiteral("cannot open the log %1").arg(log.fileName()));
        logStream.setDevice(&log);
    }
    const QString outDir = parser.value("out");
    const QString linkPath = parser.value("link");
    const bool network = parser.isSet("tcp");
    if (parser.isSet("rfc2217") && !network)
        return Fail(QStringLiteral("--rfc2217 needs --tcp HOST:PORT"));
    if (network && !linkPath.isEmpty())
        return Fail(QStringLiteral("--link names a pseudo-terminal; with --tcp there is none"));
    QString listenHost;
    uint16_t listenPort = 0;
    if (network) {
        const QString value = parser.value("tcp");
        // The last colon separates the port, so IPv6 hosts keep their colons: "[::1]:8899" gives
        // host "[::1]", then "::1" after the brackets are stripped, and port 8899.
        const qsizetype colon = value.lastIndexOf(u':');
        bool ok = false;
        const uint port = colon > 0 ? value.mid(colon + 1).toUInt(&ok) : 0;
        listenHost = colon > 0 ? value.left(colon) : QString();
        if (listenHost.startsWith(u'[') && listenHost.endsWith(u']'))
            listenHost = listenHost.mid(1, listenHost.size() - 2);
        // ":8899" has its colon at index 0, so no port is parsed and the argument is rejected.
        // Port 0 passes and lets the system choose.
        if (!ok || port > 65535 || listenHost.isEmpty())
            return Fail(
                QStringLiteral("bad --tcp \"%1\": give HOST:PORT, e.g. 127.0.0.1:8899").arg(value));
        listenPort = static_cast<uint16_t>(port);
    }

    CardSimHost host(options);
    // Whether to pace, and the rate to assume when the PC never sets one.
    host.pacing = {parser.isSet("pace"), static_cast<uint32_t>(*baud)};
    std::string error;
    if (network) {
        if (!host.Listen(listenHost.toStdString(), listenPort, parser.isSet("rfc2217"), &error))
            return Fail(QStringLiteral("cannot listen on %1: %2")
                            .arg(parser.value("tcp"), QString::fromStdString(error)));
    } else if (!host.Open(&error)) {
        return Fail(
            QStringLiteral("cannot open a pseudo-terminal: %1").arg(QString::fromStdString(error)));
    }
    // Prints where the card is and points the link there; false when the link cannot be made.
    auto announce = [&](const std::string& device) {
        QString line = "ledcard-sim: card on " + QString::fromStdString(device);
        QString problem;
        if (!linkPath.isEmpty()) {
            problem = MakeLink(linkPath, device);
            if (problem.isEmpty())
                line += " (link " + linkPath + ')';
        }
        Say(line);
        if (!problem.isEmpty())
            Complain(problem);
        // Only a link that cannot be made counts as failure. Printing always happens.
        return problem.isEmpty();
    };
    // At start-up a failed link ends the simulator with 2. On a reopen (below) the result is
    // ignored and the card keeps serving.
    if (!announce(host.devicePath()))
        return 2;

    CardClock clock;
    // Numbers the transfer folders from 0001. It is incremented only when --out is given, so
    // folder numbers have no gaps.
    int written = 0;
    // Pictures of a large transfer take a second or more; the card goes on answering meanwhile.
    JobQueue writer;
    if (log.isOpen()) {
        // Installed only with a log. Each chunk is one line, flushed at once so the log is current
        // even if the simulator is killed.
        host.onTraffic = [&](bool fromPc, std::span<const uint8_t> bytes) {
            logStream << Now() << (fromPc ? " PC   " : " CARD ") << Hex(bytes) << '\n';
            logStream.flush();
        };
    }
    host.onEvent = [&](const CardEvent& event, const CardSimulator& card) {
        const QString line = QStringLiteral("%1 %2%3").arg(
            Now(), QString::fromLatin1(EventName(event.kind)),
            event.text.empty() ? QString()
                               : QStringLiteral(": ") + QString::fromStdString(event.text));
        // Block-by-block events go only to the log, which keeps the console readable during large
        // transfers.
        if (event.kind != CardEventKind::kBlockReceived)
            Say(line);
        if (log.isOpen()) {
            logStream << line << '\n';
            logStream.flush();
        }
        // The card clock follows only clock frames that carry a time. Later pictures are stamped
        // with it.
        if (event.kind == CardEventKind::kClockSet && card.clock())
            clock.Set(*card.clock());
        if (event.kind == CardEventKind::kTransferComplete && !outDir.isEmpty()) {
            // The third completed transfer goes to <out>/transfer-0003.
            const QString dir = QDir(outDir).filePath(
                QStringLiteral("transfer-%1").arg(++written, 4, 10, QLatin1Char('0')));
            // The init-captures copy the last transfer and the current card time. The job runs
            // later on the writer thread while the card keeps receiving and its transfer list
            // keeps changing.
            writer.Post(
                [transfer = card.transfers().back(), when = clock.Now(), dir, scale = *scale] {
                    const QString problem = WriteReceivedImage(transfer, when, dir, {scale});
                    if (problem.isEmpty())
                        Say(Now() + " written: " + dir);
                    else
                        Complain(problem);
                });
        }
    };
    // Prints the RFC 2217 line settings the PC asked for. A field the PC did not send shows as
    // "?".
    host.onLineRequest = [&](const CardSimHost::LineRequest& request) {
        auto field = [](const std::optional<uint32_t>& value) {
            return value ? QString::number(*value) : QStringLiteral("?");
        };
        // Telnet COM-Port parity codes: 1 is N, 2 is O, 3 is E. Any other code is printed as its
        // number, so 9600/8/1/1 prints "9600 baud 8N1".
        const QString parity = !request.parity        ? QStringLiteral("?")
                               : *request.parity == 1 ? QStringLiteral("N")
                               : *request.parity == 2 ? QStringLiteral("O")
                               : *request.parity == 3 ? QStringLiteral("E")
                                                      : field(request.parity);
        const QString line = QStringLiteral("%1 line-settings: %2 baud %3%4%5")
                                 .arg(Now(), field(request.baud), field(request.dataSize), parity,
                                      field(request.stopSize));
        Say(line);
        if (log.isOpen()) {
            logStream << line << '\n';
            logStream.flush();
        }
    };
    // After a hang-up the host opens a new terminal. onReopened prints its path and moves the link
    // to it.
    host.reopenAfterHangUp = true;
    host.onReopened = [&](const std::string& device) { announce(device); };

    // The host pointer is set before the handlers are installed, so the first signal already finds
    // it.
    runningHost = &host;
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // Blocks, serving the card, until RequestStop.
    host.Run();
    // Cleared before `host` goes out of scope, so a late signal never reaches a destroyed host.
    runningHost = nullptr;

    // The link is removed only if it still points at this card's device, so a link someone
    // re-pointed elsewhere is left alone.
    if (!linkPath.isEmpty() && QFileInfo(linkPath).isSymLink() &&
        QFileInfo(linkPath).symLinkTarget() == QString::fromStdString(host.devicePath()))
        QFile::remove(linkPath);
    return 0;
}
