// The link commands of ledsign-cli against the card simulator on a pseudo-terminal.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cardsim/card_sim_host.h"
#include "link/project_transfer.h"
#include "link_cli_runner.h"
#include "model/project_file.h"
#include "project_fixtures.h"
#include "render/card_image.h"

namespace ledsign {
namespace {

using test::Example;
using test::RunLinkCli;
using test::TempDir;

// The simulator on its own thread, for one test.
struct Card {
    // Opens the simulated card's device and starts its thread at construction; a failed Open is
    // reported as a test failure with the simulator's message, but the object is still built and
    // the test goes on to fail at its own checks.
    explicit Card(cardsim::CardOptions options = {}) : host(options) {
        std::string error;
        EXPECT_TRUE(host.Open(&error)) << error;
        host.Start();
    }
    // This is the string tests pass after --port: the device path of the opened card.
    QString device() const { return QString::fromStdString(host.devicePath()); }
    template <typename F>
    auto Inspect(F f) {
        return host.Inspect(f);
    }
    // mutable lets const members such as device() call into the host.
    mutable cardsim::CardSimHost host;
};

// A project whose stored schedule is enabled, on at 06:30 and off at 22:15.
QString ScheduledProject(const TempDir& dir) {
    const QString path = dir.Path("scheduled.pro");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The Screen element closes itself: no programs, only the schedule attributes 6-30 and 22-15
    // that schedule reads from a project.
    file.write(R"(<LEDProject><Screen NodeName="s" Width="256" Height="80" OpenColseFlag="1" )"
               R"(openTime="6-30" closeTime="22-15" ScanMode="49" OE="1"/></LEDProject>)");
    return path;
}

// The cases run in order against one card, so the final state shows the last of each kind: power
// off then on, the schedule sent with --disable, and one reset.
TEST(CliLinkTest, ControlCommandsPrintTheCardsAnswerAndChangeTheCard) {
    TempDir home;
    Card card;
    const QString scheduled = ScheduledProject(home);
    struct Case {
        QStringList args;
        QString message;
    };
    const Case cases[] = {
        {{"sync-time"}, "校时成功！"},
        {{"power", "off"}, "强制关机命令成功"},
        {{"power", "on"}, "强制开机命令成功"},
        {{"schedule", scheduled, "--disable"},
         "定时开关机设置成功 (on 06:30, off 22:15, disabled)"},
        {{"reset"}, "复位成功"},
    };
    for (const Case& c : cases) {
        // --port and the device are appended after each command's own arguments.
        const auto r = RunLinkCli(home, QStringList(c.args) << "--port" << card.device());
        EXPECT_EQ(r.exitCode, 0) << c.args.join(' ').toStdString() << r.err.toStdString();
        EXPECT_EQ(r.out.trimmed(), c.message);
    }
    // sync-time set the card's clock; only that a value was set is checked, not the value.
    EXPECT_TRUE(card.Inspect([](auto& c) { return c.clock().has_value(); }));
    // true is the state left by power on, the later of the two power cases.
    EXPECT_EQ(card.Inspect([](auto& c) { return c.power(); }), true);
    const auto schedule = card.Inspect([](auto& c) { return c.schedule(); });
    ASSERT_TRUE(schedule);
    EXPECT_FALSE(schedule->enabled);
    EXPECT_EQ(schedule->onHour, 6);
    EXPECT_EQ(schedule->onMinute, 30);
    EXPECT_EQ(schedule->offHour, 22);
    EXPECT_EQ(schedule->offMinute, 15);
    EXPECT_EQ(card.Inspect([](auto& c) { return c.resets(); }), 1);
}

TEST(CliLinkTest, FailuresExitNonZeroWithTheSystemsMessage) {
    TempDir home;
    cardsim::CardOptions deaf;
    // The card stays silent from step 1 on, so every command against it gets no answer.
    deaf.faults.noAnswerAtStep = 1;
    Card silent(deaf);
    cardsim::CardOptions refusing;
    // This card answers commands with a wrong reply instead of staying silent.
    refusing.faults.commandReply = cardsim::CommandReply::kWrong;
    Card nak(refusing);
    const QString missing = home.Path("no-such-device");
    struct Case {
        QStringList args;
        QString device;
        QString message;
    };
    // The same fault gives a different message per command, so each command is checked with its
    // own wording.
    const Case cases[] = {
        {{"sync-time"}, silent.device(), "连接卡失败！请检查卡是否已经连接！"},
        {{"reset"}, silent.device(), "连接卡失败"},
        {{"power", "on"}, silent.device(), "连接控制卡失败，请检查控制卡是否正常。"},
        {{"power", "on"}, nak.device(), "强制开机命令执行失败。请重试！"},
        {{"power", "off"}, nak.device(), "强制关机命令执行失败。请重试！"},
        {{"schedule", "--on", "8:00", "--off", "17:30"},
         nak.device(),
         "定时开关机命令，发送失败。请重试！"},
        {{"sync-time"}, missing, "打开串口失败！请检查串口"},
        {{"reset"}, missing, "串口打开失败，请检查串口！"},
        {{"send", Example("demo.pro")}, missing, "提示：串口打开失败，请重启操作系统后重试。"},
        {{"send", Example("demo.pro")}, silent.device(), "提示：连接失败，请检查串口！"},
    };
    for (const Case& c : cases) {
        const auto r = RunLinkCli(home, QStringList(c.args) << "--port" << c.device);
        EXPECT_EQ(r.exitCode, 1) << c.args.join(' ').toStdString();
        // Some failures print on standard output and some on standard error, so both streams are
        // searched together.
        EXPECT_TRUE((r.err + r.out).contains(c.message))
            << c.args.join(' ').toStdString() << "\n"
            << r.out.toStdString() << r.err.toStdString();
    }
}

// Every case is a malformed command line, and at the end the card must have seen no handshake from
// any of them.
TEST(CliLinkTest, BadArgumentsAreRefusedBeforeAnyPortIsOpened) {
    TempDir home;
    Card card;
    // The bad values are an unknown power state, a missing one, an hour of 24, an --on with no
    // time, a non-numeric baud, an unknown card model, the port name LPT1 and a stray extra
    // argument.
    const QStringList cases[] = {
        {"power", "sideways"},           {"power"},
        {"schedule", "--on", "24:00"},   {"schedule", "--on"},
        {"reset", "--baud", "fast"},     {"send", Example("demo.pro"), "--card", "KV-X9"},
        {"sync-time", "--port", "LPT1"}, {"sync-time", "extra"},
    };
    for (const QStringList& args : cases) {
        const auto r = RunLinkCli(home, args);
        EXPECT_NE(r.exitCode, 0) << args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty()) << args.join(' ').toStdString();
    }
    EXPECT_EQ(card.Inspect([](auto& c) { return c.handshakes(); }), 0);
}

// First the schedule stored in the project, then explicit --on and --off times; each run replaces
// what the card holds, so after each one the card must show exactly that run's values.
TEST(CliLinkTest, ScheduleSendsTheProjectsScheduleOrBothGivenTimesAndRepeatsThem) {
    TempDir home;
    Card card;
    const QString scheduled = ScheduledProject(home);
    const struct {
        QStringList args;
        QString said;
        bool enabled;
        int onHour, onMinute, offHour, offMinute;
    } cases[] = {
        {{"schedule", scheduled},
         "定时开关机设置成功 (on 06:30, off 22:15, enabled)",
         true,
         6,
         30,
         22,
         15},
        {{"schedule", "--on", "7:05", "--off", "19:00"},
         "定时开关机设置成功 (on 07:05, off 19:00, enabled)",
         true,
         7,
         5,
         19,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const auto r = RunLinkCli(home, QStringList(c.args) << "--port" << card.device());
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The reply echoes the times zero-padded, so 7:05 as given is printed as 07:05.
        EXPECT_EQ(r.out.trimmed(), c.said);
        const auto schedule = card.Inspect([](auto& c) { return c.schedule(); });
        ASSERT_TRUE(schedule);
        EXPECT_EQ(schedule->enabled, c.enabled);
        EXPECT_EQ(schedule->onHour, c.onHour);
        EXPECT_EQ(schedule->onMinute, c.onMinute);
        EXPECT_EQ(schedule->offHour, c.offHour);
        EXPECT_EQ(schedule->offMinute, c.offMinute);
    }
}

// Argument errors of schedule exit 2, where a card's failures exit 1, and the message names the
// offending option or value.
TEST(CliLinkTest, UsageErrorsExitTwoAndNameTheBadArgument) {
    TempDir home;
    Card card;
    const QString scheduled = ScheduledProject(home);
    const struct {
        QStringList args;
        const char* named;
    } cases[] = {
        {{"schedule"}, "--on and --off"},
        {{"schedule", "--on", "6:00"}, "--on and --off"},
        {{"schedule", "--disable"}, "--disable"},
        {{"schedule", "--disable", "--on", "6:00", "--off", "7:00"}, "--disable"},
        {{"schedule", scheduled, "--off", "7:00"}, "PROJECT.pro or --on and --off"},
        {{"schedule", "--on", "24:00", "--off", "7:00"}, "24:00"},
        {{"schedule", "--on", "6:00", "--on", "7:00", "--off", "8:00"}, "--on given twice"},
        {{"schedule", "--at", "6:00"}, "--at"},
    };
    // The cases cover a missing --on or --off, --disable without a project, --disable with times,
    // a project together with a time, an hour out of range, a repeated option and an unknown
    // option.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const auto r = RunLinkCli(home, QStringList(c.args) << "--port" << card.device());
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.named))) << r.err.toStdString();
    }
    // A valid port was given in every case yet no handshake happened: the arguments are refused
    // before the port is opened.
    EXPECT_EQ(card.Inspect([](auto& c) { return c.handshakes(); }), 0);
}

// The pseudo-terminal path is split into its folder and file name so the same device can be
// reached by three relative forms from two working directories.
TEST(CliLinkTest, DevicePathRelativeToTheCurrentFolder_ReachesTheCard) {
    TempDir home;
    Card card;
    const QFileInfo device(card.device());
    const QString parent = device.dir().dirName();  // "pts"
    const struct {
        QString folder;
        QString port;
    } cases[] = {
        // (A bare pty number would be read as a COM number.)
        {device.dir().absolutePath(), "./" + device.fileName()},
        {device.dir().absolutePath(), "../" + parent + "/" + device.fileName()},
        {QFileInfo(device.dir().absolutePath()).dir().absolutePath(),
         parent + "/" + device.fileName()},
    };
    // Each successful sync-time adds one handshake on the same card, counted here across the
    // cases.
    int syncs = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE((c.folder + " " + c.port).toStdString());
        QProcess process;
        // The relative --port is resolved from this working directory, so each case starts its own
        // process with the folder set.
        process.setWorkingDirectory(c.folder);
        test::StartCli(process, home, {"sync-time", "--port", c.port});
        const auto r = test::Finish(process);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.trimmed(), "校时成功！");
        EXPECT_EQ(card.Inspect([](auto& c) { return c.handshakes(); }), ++syncs);
    }
}

TEST(CliLinkTest, SendPlacesClocksForTheCardModel_KvS3RefusesASingleLineOnlyClock) {
    // On 160 x 16 only the single-line clock fits, which KV-S3 cannot show: the project is
    // refused before anything is sent, instead of being sent as if for another card.
    TempDir home;
    // The project is built through the model rather than as hand-written XML: a 160 x 16 screen
    // with one clock area added to its first program, then saved.
    const QString project = QDir(home.path()).filePath(QStringLiteral("small.pro"));
    ProjectModel model;
    model.screen.Width = 160;
    model.screen.Height = 16;
    model.MakeDefault();
    ASSERT_NE(model.ProgramAt(0)->CreateArea(kAreaClock), nullptr);
    ASSERT_TRUE(SaveProject(model, project));
    Card card;
    // The model is named with --card, so the refusal comes without asking the card anything.
    const auto r = RunLinkCli(home, {"send", project, "--card", "KV-S3", "--port", card.device()});
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString() << r.err.toStdString();
    // The refusal uses the damaged-project message, the same text info gives for a broken file.
    EXPECT_TRUE(r.err.contains(QStringLiteral("项目文件已经损坏"))) << r.err.toStdString();
    // No handshake: nothing at all reached the card.
    EXPECT_EQ(card.Inspect([](auto& c) { return c.handshakes(); }), 0);
}

// A 2048 x 16 text project is wider than each of the three ranges quoted in the refusals, so every
// model refuses it and nothing is ever transferred.
TEST(CliLinkTest, SendOfAScreenTheCardCannotDrive_RefusedWithoutTouchingTheCard) {
    TempDir home;
    Card card;
    const QString wide = test::TextProject(home, 2048, 16);
    const struct {
        QStringList extra;
        const char* refusal;
        int handshakes;  // the family query's, when the model is asked
    } cases[] = {
        {{"--card", "KV-S1"}, "提示：屏幕尺寸超出KV-S1卡控制范围：32*16--512*128", 0},
        {{"--card", "KV-M2"}, "提示：屏幕尺寸超出KV-M2卡(室外)控制范围：32*16--1024*64", 0},
        // An S card calls itself KV-S3.
        {{}, "提示：屏幕尺寸超出KV-S3卡控制范围：32*16--1024*128", 1},
    };
    // Only the case without --card asks the card for its model, which adds one handshake; a named
    // model leaves the count unchanged.
    int handshakes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra.join(' ').toStdString());
        const auto r =
            RunLinkCli(home, QStringList{"send", wide, "--port", card.device()} + c.extra);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE((r.out + r.err).contains(QString::fromUtf8(c.refusal)))
            << r.out.toStdString() << r.err.toStdString();
        // The status line a real send prints after its handshake, as in the send test below, never
        // appears.
        EXPECT_FALSE(r.out.contains("对时成功"));
        handshakes += c.handshakes;
        EXPECT_EQ(card.Inspect([](auto& c) { return c.handshakes(); }), handshakes);
    }
    EXPECT_EQ(card.Inspect([](auto& c) { return c.transfersCompleted(); }), 0);
}

TEST(CliLinkTest, SendWithPortAndNoCard_UsesTheLimitsOfTheModelTheCardNames) {
    TempDir home;
    // A simulated card of the M family; with no --card the CLI learns the model from the card and
    // applies that model's limits.
    Card m1({kFamilyM, {}});
    // Too many screens for KV-M1, though a KV-S1 would take them.
    auto r = RunLinkCli(home, {"send", test::ClockOnlyProject(home, 50), "--port", m1.device()});
    EXPECT_EQ(r.exitCode, 1);
    // 50 screens are over the 49 this message names as the most an M1 or M2 card takes.
    EXPECT_TRUE(r.out.contains("提示：M1卡或M2卡最大支持49屏，请减少数据或增大屏幕！"))
        << r.out.toStdString() << r.err.toStdString();
    EXPECT_EQ(m1.Inspect([](auto& c) { return c.transfersCompleted(); }), 0);
    // Too wide for KV-S1, within KV-M1's range.
    r = RunLinkCli(home, {"send", test::TextProject(home, 1024, 64), "--port", m1.device()});
    // Exit 0 only says the CLI finished; WaitUntil then checks the card recorded one completed
    // transfer.
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(m1.host.WaitUntil([](auto& c) { return c.transfersCompleted() == 1; }));
}

// Ports are tried in the order given: the silent one fails, the N-family card answers and is
// reported with its baud rate and the model it names, KV-M2, and the S card after it is never
// asked.
TEST(CliLinkTest, ProbeNamesTheFirstCardThatAnswers) {
    TempDir home;
    cardsim::CardOptions deaf;
    deaf.faults.noAnswerAtStep = 1;
    Card nothing(deaf);
    Card cardN({kFamilyN, {}});
    Card cardS({kFamilyS, {}});
    auto r = RunLinkCli(home, {"probe", "--port", nothing.device(), "--port", cardN.device(),
                               "--port", cardS.device()});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), cardN.device() + " 57600 KV-M2");
    EXPECT_EQ(cardS.Inspect([](auto& c) { return c.handshakes(); }), 0);

    // A card whose family byte is '?' is not taken as a known card; the error shows the byte in
    // hex, 0x3f being '?' in ASCII.
    Card odd({'?', {}});
    r = RunLinkCli(home, {"probe", "--port", odd.device()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("未找到控制卡，请检查串口是否连接！")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("0x3f")) << r.err.toStdString();

    // A single silent port on its own also ends in exit 1.
    r = RunLinkCli(home, {"probe", "--port", nothing.device()});
    EXPECT_EQ(r.exitCode, 1);
}

// Standard error holds the summary line first, then one line per skipped port in the order given,
// each ending with the port as written and its reason.
TEST(CliLinkTest, ProbeWithoutACardSaysWhyEachPortWasSkipped) {
    TempDir home;
    cardsim::CardOptions deaf;
    deaf.faults.noAnswerAtStep = 1;
    Card nothing(deaf);
    const QString missing = home.Path("no-such-device");
    const auto r = RunLinkCli(home, {"probe", "--port", missing, "--port", nothing.device()});
    EXPECT_EQ(r.exitCode, 1);
    const QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << r.err.toStdString();
    EXPECT_TRUE(lines[0].contains("未找到控制卡，请检查串口是否连接！"));
    EXPECT_TRUE(lines[1].endsWith(missing + "：设备不存在")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(nothing.device() + "：控制卡没有应答")) << lines[2].toStdString();
}

// Returns a copy run through PadToBlocks, to compare with what the simulator received.
ByteVector Padded(ByteVector bytes) {
    PadToBlocks(bytes);
    return bytes;
}

TEST(CliLinkTest, SendDeliversTheCompiledProjectAndShowsEachFrame) {
    TempDir home;
    Card card;
    const auto r = RunLinkCli(home, {"send", Example("clocks.pro"), "--port", card.device()});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();

    ProjectModel project;
    ASSERT_EQ(LoadProject(Example("clocks.pro"), project).status, LoadStatus::kOk);
    ByteVector param, dots;
    // The test compiles the same project itself to know the screen count and the exact bytes the
    // card must end up with.
    const int screens = CompileProject(project, param, dots);
    ASSERT_GT(screens, 0);
    // Frames are counted from the padded sizes in 512-byte units; for example 1024 padded param
    // bytes and 2560 padded dot bytes give (1024 + 2560) / 512 = 7 frames.
    const int frames = static_cast<int>((Padded(param).size() + Padded(dots).size()) / 512);

    // Not a terminal: every status on a line of its own.
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    // The lines are the two preparation notices, the handshake notice, one line per frame and the
    // closing notice.
    ASSERT_GE(lines.size(), frames + 3) << r.out.toStdString();
    EXPECT_EQ(lines[0], "提示：正在准备数据，请稍后！");
    EXPECT_EQ(lines[1], QStringLiteral("共有%1屏，总%2帧需要发送。").arg(screens).arg(frames));
    EXPECT_EQ(lines[2], "对时成功");
    EXPECT_EQ(lines[3], "发送第1帧成功.");
    EXPECT_TRUE(lines.contains(QStringLiteral("发送第%1帧成功.").arg(frames)));
    EXPECT_EQ(lines.back(), "发送完成");

    ASSERT_TRUE(card.host.WaitUntil([](auto& c) { return c.transfersCompleted() == 1; }));
    const auto got = card.Inspect([](auto& c) { return c.transfers().back(); });
    // The card must hold exactly the padded bytes of the local compile, for both the parameter
    // data and the dot data.
    EXPECT_EQ(got.param, Padded(param));
    EXPECT_EQ(got.dots, Padded(dots));
}

TEST(CliLinkTest, InterruptStopsTheSendBetweenFramesWithoutClosingByte) {
    TempDir home;
    cardsim::CardOptions slow;
    // At 40 ms per reply each frame takes about 80 ms, which leaves time to interrupt after the
    // first frame is reported.
    slow.faults.replyDelayMs = 40;  // every frame waits for two replies
    Card card(slow);
    QProcess process;
    test::StartCli(process, home, {"send", Example("clocks.pro"), "--port", card.device()});
    ASSERT_TRUE(process.waitForStarted());
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    // Output is gathered in 100 ms waits until the first frame is reported or 20 s have passed.
    while (!out.contains("发送第1帧成功.") && timer.elapsed() < 20000) {
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("发送第1帧成功.")) << out.toStdString();
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    const auto r = test::Finish(process);
    // 130 is 128 plus SIGINT's number 2, the code shells use for a program stopped by SIGINT; here
    // the program exits with it itself, and the card has no completed transfer.
    EXPECT_EQ(r.exitCode, 130) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("发送失败")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("cancelled")) << r.err.toStdString();
    EXPECT_EQ(card.Inspect([](auto& c) { return c.transfersCompleted(); }), 0);
}

TEST(CliLinkTest, ReaderGoneMidTransfer_TheTransferStillCompletes) {
    TempDir home;
    Card card;
    // head leaves after the third line, before the first frame is reported.
    QProcess shell;
    shell.setProcessEnvironment(test::ScratchHome(home));
    // The CLI path, project and device are passed as $0, $1 and $2 after the script, so none of
    // them is spliced into the shell text; PIPESTATUS[0] is the exit status of the CLI, the left
    // side of the pipe.
    shell.start("/bin/bash",
                {"-c",
                 "\"$0\" send \"$1\" --port \"$2\" | head -3 >/dev/null; "
                 "echo \"status ${PIPESTATUS[0]}\"",
                 QStringLiteral(LEDSIGN_CLI_PATH), Example("clocks.pro"), card.device()});
    // A long bound, since the whole transfer runs before the shell ends.
    ASSERT_TRUE(shell.waitForFinished(120000));
    const QString said = QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
    EXPECT_EQ(said, "status 0") << shell.readAllStandardError().toStdString();
    // The card still completes the transfer although the reader of the CLI's output left early.
    ASSERT_TRUE(card.host.WaitUntil([](auto& c) { return c.transfersCompleted() == 1; }));
}

// Waits until the process has printed `text` on standard output; everything read so far.
QByteArray WaitForOutput(QProcess& process, QByteArray& seen, const char* text) {
    // Gives up after 20 s without failing; callers check the returned bytes themselves.
    QElapsedTimer timer;
    timer.start();
    while (!seen.contains(text) && timer.elapsed() < 20000) {
        process.waitForReadyRead(100);
        seen += process.readAllStandardOutput();
    }
    return seen;
}

// Starts the standalone simulator program on a link path, sends the demo project through that
// link, and checks what it writes for the transfer: a JSON decoding, a text form, the dot data, a
// scaled screen image and a log of the bytes both sides sent.
TEST(CardSimulatorProgramTest, WritesEachTransferDecodedWithTheClockDrawnIn) {
    TempDir home;
    const QString link = home.Path("card");
    const QString out = home.Path("out");
    QProcess sim;
    sim.setProcessEnvironment(test::ScratchHome(home));
    sim.start(QStringLiteral(LEDCARD_SIM_PATH),
              {"--link", link, "--out", out, "--log", home.Path("sim.log"), "--scale", "2"});
    QByteArray simOut;
    // The announcement containing "card on" also carries "(link ", so the link exists before the
    // send starts.
    ASSERT_TRUE(WaitForOutput(sim, simOut, "card on").contains("(link ")) << simOut.toStdString();

    const auto r = RunLinkCli(home, {"send", Example("demo.pro"), "--port", link});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    ASSERT_TRUE(WaitForOutput(sim, simOut, "written:").contains("transfer-0001"))
        << simOut.toStdString();

    // Each transfer is written into a numbered folder, the first being transfer-0001.
    const QDir dir(out + "/transfer-0001");
    QFile json(dir.filePath("image.json"));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const QJsonObject image = QJsonDocument::fromJson(json.readAll()).object();
    EXPECT_EQ(image["status"].toString(), "ok");
    EXPECT_EQ(image["header"].toObject()["screens"].toInt(), 1);
    EXPECT_EQ(image["header"].toObject()["width"].toInt(), 256);
    EXPECT_EQ(image["entries"].toArray().size(), 1);
    EXPECT_EQ(image["entries"].toArray()[0].toObject()["clockCode"].toInt(), 4);
    EXPECT_FALSE(image["clockFrame"].toString().isEmpty());
    EXPECT_TRUE(QFile::exists(dir.filePath("image.txt")));
    // The demo's dot data is 2560 bytes, five 512-byte blocks.
    EXPECT_EQ(QFileInfo(dir.filePath("dots.bin")).size(), 5 * 512);

    const QImage screen(dir.filePath("screen-001.png"));
    // --scale 2 turns the 256 x 80 screen into a 512 x 160 image.
    ASSERT_EQ(screen.size(), QSize(512, 160));
    // The 16-row band the image leaves dark holds the simulator's own clock.
    bool clockLit = false;
    // At scale 2 the first 32 image rows are the top 16 screen rows; any red in them is the
    // simulator's clock.
    for (int y = 0; y < 32 && !clockLit; ++y) {
        for (int x = 0; x < screen.width() && !clockLit; ++x)
            clockLit = qRed(screen.pixel(x, y)) > 0;
    }
    EXPECT_TRUE(clockLit);

    QFile log(home.Path("sim.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    // The log marks each line with its side, PC or CARD, before the bytes it carried.
    EXPECT_TRUE(logged.contains(" PC   E1")) << logged.left(400).toStdString();
    EXPECT_TRUE(logged.contains(" CARD 1E"));
    EXPECT_TRUE(logged.contains("transfer-complete"));

    ::kill(static_cast<pid_t>(sim.processId()), SIGTERM);
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitCode(), 0);
    // On SIGTERM the simulator exits 0 and removes its link.
    EXPECT_FALSE(QFileInfo(link).isSymLink()) << "the link goes with the simulator";
}

TEST(CardSimulatorProgramTest, OnATcpPort_IsFoundThroughLedIniAndTakesEachCommand) {
    // For each protocol a simulator is started on a free loopback port, the address it announces
    // is mapped to COM20 in LED.ini under the scratch home, and ports, probe, send and reset are
    // run through that name or the raw address.
    for (const QString& protocol : {QStringLiteral("tcp"), QStringLiteral("rfc2217")}) {
        TempDir home;
        QProcess sim;
        // Port 0 lets the system choose a free port, so the real address is read from the
        // announcement.
        QStringList args = {"--tcp", "127.0.0.1:0"};
        if (protocol == "rfc2217")
            args << "--rfc2217";
        sim.start(QStringLiteral(LEDCARD_SIM_PATH), args);
        QByteArray simOut;
        const QString announced = QString::fromUtf8(WaitForOutput(sim, simOut, "card on"));
        const qsizetype at = announced.indexOf(protocol + "://");
        ASSERT_GE(at, 0) << simOut.toStdString();
        const QString address = announced.mid(at).section(u'\n', 0, 0).trimmed();
        QDir().mkpath(home.Path("Documents/LEDProject"));
        QFile ini(home.Path("Documents/LEDProject/LED.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The [PORTS] section maps a COM name to a network address, which ports then lists as
        // COM20 followed by the address in parentheses.
        ini.write(("[PORTS]\nCOM20=" + address + "\n").toUtf8());
        ini.close();

        const QString label = "COM20 (" + address + ")";
        auto r = RunLinkCli(home, {"ports"});
        EXPECT_TRUE(r.out.split(u'\n').contains(label)) << r.out.toStdString();
        r = RunLinkCli(home, {"probe"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // probe with no --port finds the card through the mapped name and reports it by that
        // label.
        EXPECT_EQ(r.out.trimmed(), label + " 57600 KV-S3");
        r = RunLinkCli(home, {"send", Example("demo.pro"), "--port", address});
        EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
        // reset by the COM name alone reaches the same card through the mapping.
        r = RunLinkCli(home, {"reset", "--port", "COM20"});
        EXPECT_EQ(r.out.trimmed(), "复位成功") << r.err.toStdString();
        if (protocol == "rfc2217") {
            // Over RFC 2217 the simulator reports the line settings the CLI negotiated.
            EXPECT_TRUE(WaitForOutput(sim, simOut, "line-settings").contains("57600 baud 8N1"))
                << simOut.toStdString();
        }

        ::kill(static_cast<pid_t>(sim.processId()), SIGTERM);
        ASSERT_TRUE(sim.waitForFinished(5000));
        EXPECT_EQ(sim.exitCode(), 0);
    }
}

TEST(CliLinkTest, BadNetworkPortsAreRefusedWithTheirReason) {
    TempDir home;
    // A port part that is not a number is refused as a bad network port.
    auto r = RunLinkCli(home, {"reset", "--port", "tcp://sign:port"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("bad network port")) << r.err.toStdString();

    // Nothing listens on port 1 of the loopback: the connection is refused at once.
    r = RunLinkCli(home, {"power", "on", "--port", "tcp://127.0.0.1:1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("连接被拒绝")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("tcp://127.0.0.1:1：")) << "named as given: " << r.err.toStdString();
    // COM1024 must not appear: the COM number made up for a line given by address or path is never
    // shown.
    EXPECT_FALSE((r.out + r.err).contains("COM1024")) << r.err.toStdString();

    r = RunLinkCli(home, {"send", Example("demo.pro"), "--port", home.Path("no-such-device")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE((r.out + r.err).contains("COM1024")) << r.err.toStdString();
}

// A server that takes the connection and never answers the RFC 2217 negotiation: a send
// without --card asks the card for its model and sends over one connection, so it fails
// within one negotiation bound, not two.
TEST(CliLinkTest, SilentRfc2217Server_SendFailsOnItsFirstConnection) {
    // A loopback listener bound to port 0 so the system picks a free port, read back with
    // getsockname before listen.
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t size = sizeof address;
    ::getsockname(server, reinterpret_cast<sockaddr*>(&address), &size);
    ASSERT_EQ(::listen(server, 8), 0);  // the kernel accepts; nobody ever answers
    const QString port = QStringLiteral("rfc2217://127.0.0.1:%1").arg(ntohs(address.sin_port));

    TempDir home;
    const auto r = RunLinkCli(home, {"send", Example("demo.pro"), "--port", port});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(port)) << r.err.toStdString();
    // The reason probe gives, not only that the port did not open.
    EXPECT_TRUE(r.err.contains(port + "：串口服务器没有回应 RFC 2217 协商")) << r.err.toStdString();

    // After the run the pending connections are drained without blocking; exactly one proves the
    // model query and the send shared a single connection.
    int connections = 0;
    ::fcntl(server, F_SETFL, O_NONBLOCK);
    for (int pc; (pc = ::accept(server, nullptr, nullptr)) >= 0; ++connections)
        ::close(pc);
    ::close(server);
    EXPECT_EQ(connections, 1);
}

// A line given by its address is named by it in every line probe prints, never by the COM
// number made up for it.
TEST(CliLinkTest, ProbeOfANetworkLineWithoutACard_NamesItAsWritten) {
    // The simulator listens on TCP but never answers, so probe fails and must name the line by the
    // address it was given.
    cardsim::CardOptions silent;
    silent.faults.noAnswerAtStep = 1;
    cardsim::CardSimHost host(silent);
    std::string error;
    ASSERT_TRUE(host.Listen("127.0.0.1", 0, false, &error)) << error;
    host.Start();
    const QString address = QString::fromStdString(host.devicePath());

    TempDir home;
    const auto r = RunLinkCli(home, {"probe", "--port", address});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(address + "：控制卡没有应答")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("COM1024"))) << r.err.toStdString();
}

// The simulator refuses a --link path that already exists as a regular file, exits 2 with a
// message saying it is not a link, and leaves the file's content as it was.
TEST(CardSimulatorProgramTest, RefusesToReplaceAFileWithItsLink) {
    TempDir home;
    const QString path = home.Path("precious");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    QProcess sim;
    sim.start(QStringLiteral(LEDCARD_SIM_PATH), {"--link", path});
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitCode(), 2);
    EXPECT_TRUE(sim.readAllStandardError().contains("not a link"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "keep me");
}

}  // namespace
}  // namespace ledsign
