// `ledsign-cli send` to several signs: --port more than once or --all, against simulated cards
// on pseudo-terminals and a TCP line; one result line a sign, a failing sign not stopping the
// others, and a non-zero exit when any failed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "cardsim/card_sim_host.h"
#include "link_cli_runner.h"

namespace ledsign {
namespace {

using test::Example;
using test::RunLinkCli;
using test::TempDir;

// The simulator on its own thread, on a terminal or a loopback TCP port.
struct Card {
    explicit Card(cardsim::CardOptions options = {}, bool tcp = false) : host(options) {
        std::string error;
        EXPECT_TRUE(tcp ? host.Listen("127.0.0.1", 0, false, &error) : host.Open(&error)) << error;
        host.Start();
    }
    // The path as it is passed to --port or written into [PORTS].
    QString device() const { return QString::fromStdString(host.devicePath()); }
    // The CLI may exit before the simulator's thread has counted the transfer, so this waits up to
    // 2 s for one. It then returns the count, which is 0 if none arrived in time.
    int transfers() {
        host.WaitUntil([](auto& c) { return c.transfersCompleted() >= 1; },
                       std::chrono::seconds(2));
        return host.Inspect([](auto& c) { return c.transfersCompleted(); });
    }
    cardsim::CardSimHost host;
};

// A card with the fault noAnswerAtStep = 1, used as the sign that must fail.
cardsim::CardOptions Silent() {
    cardsim::CardOptions options;
    options.faults.noAnswerAtStep = 1;
    return options;
}

// The folder is created first because each home is fresh. The file is overwritten, so [PORTS]
// holds only the lines given.
void WritePorts(const TempDir& home, const QString& lines) {
    QDir().mkpath(home.Path("Documents/LEDProject"));
    QFile ini(home.Path("Documents/LEDProject/LED.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(("[PORTS]\n" + lines).toUtf8());
}

// Result lines follow the order of the --port options. A name taken from [PORTS] prints as "COM7
// (device)" and a device given directly prints as itself. Both "--port X" and "--port=X" are
// accepted. One failure out of three still lets the other two cards get the project, and the exit
// code is 1.
TEST(CliSendSignsTest, SeveralPorts_EachSignGetsTheProject_OneSilentSignFailsAlone) {
    TempDir home;
    Card onTerminal;
    Card onTcp({}, true);
    Card quiet(Silent());
    WritePorts(home, "COM7=" + onTerminal.device() + "\n");

    const auto r = RunLinkCli(home, {"send", Example("demo.pro"), "--port", "COM7", "--port",
                                     onTcp.device(), "--port=" + quiet.device()});

    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << r.out.toStdString();
    EXPECT_EQ(lines[0], "COM7 (" + onTerminal.device() + ")：发送完成");
    EXPECT_EQ(lines[1], onTcp.device() + "：发送完成");
    EXPECT_EQ(lines[2], quiet.device() + "：发送失败：连接失败，请检查串口！");
    EXPECT_EQ(r.err.trimmed(), "ledsign-cli: 发送失败 (1 of 3 signs)");
    EXPECT_EQ(onTerminal.transfers(), 1);
    EXPECT_EQ(onTcp.transfers(), 1);
}

// --all goes through the [PORTS] entries. The silent COM202 gets no result line and does not make
// the exit non-zero, so only cards that answer count as signs.
TEST(CliSendSignsTest, All_SendsToEveryPortWhereACardAnswers) {
    TempDir home;
    Card first;
    Card second({}, true);
    Card quiet(Silent());
    WritePorts(home, "COM200=" + first.device() + "\nCOM201=" + second.device() +
                         "\nCOM202=" + quiet.device() + "\n");

    const auto r = RunLinkCli(home, {"send", Example("demo.pro"), "--all"});

    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.split(u'\n', Qt::SkipEmptyParts),
              QStringList({"COM200 (" + first.device() + ")：发送完成",
                           "COM201 (" + second.device() + ")：发送完成"}));
    EXPECT_EQ(first.transfers(), 1);
    EXPECT_EQ(second.transfers(), 1);
}

// Usage errors exit 2 and a malformed port name exits 1. In each case the card must not have
// received anything.
TEST(CliSendSignsTest, BadPortListsAreRefusedBeforeAnyCardIsTouched) {
    TempDir home;
    Card card;
    struct Case {
        QStringList args;
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        {{"--all", "--port", card.device()}, 2, "not both"},
        {{"--port", card.device(), "--port", card.device()}, 2, "names a port given before"},
        {{"--port", card.device(), "--port", "COM0x"}, 1, "bad port \"COM0x\""},
        {{"--port", card.device(), "--port"}, 2, "--port needs a value"},
    };
    for (const Case& c : cases) {
        const auto r = RunLinkCli(home, QStringList{"send", Example("demo.pro")} + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
    // Inspect is used directly instead of transfers(), which would wait 2 s for a transfer that
    // must not come.
    EXPECT_EQ(card.host.Inspect([](auto& c) { return c.transfersCompleted(); }), 0);
}

// With --all and no card answering, there is nothing to send to, and that is a failure.
TEST(CliSendSignsTest, NoAnsweringCardForAll_SaysSoAndFails) {
    TempDir home;
    Card quiet(Silent());
    WritePorts(home, "COM202=" + quiet.device() + "\n");
    const auto r = RunLinkCli(home, {"send", Example("demo.pro"), "--all"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("未找到控制卡")) << r.err.toStdString();
}

// Network signs are named as the operator wrote them, and a line that cannot be reached says
// what failed and where, not the serial port's advice to restart the computer.
TEST(CliSendSignsTest, UnreachableNetworkSigns_SayWhatFailedAndWhere) {
    // Nothing listens on port 1 of these loopback addresses, so each connection is refused at
    // once. startsWith is used because more text may follow the reason.
    TempDir home;
    const QString refused = QStringLiteral("tcp://127.0.0.1:1");
    const QString other = QStringLiteral("tcp://127.0.0.2:1");
    const auto r = RunLinkCli(
        home, {"send", Example("demo.pro"), "--card", "KV-S1", "--port", refused, "--port", other});
    EXPECT_EQ(r.exitCode, 1);
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << r.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(refused + "：发送失败：无法连接串口服务器。 " + refused +
                                    "：连接被拒绝"))
        << lines[0].toStdString();
    EXPECT_TRUE(
        lines[1].startsWith(other + "：发送失败：无法连接串口服务器。 " + other + "：连接被拒绝"))
        << lines[1].toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("重启操作系统"))) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("COM102"))) << r.out.toStdString();
}

// On a terminal the progress line names each sign as its result line does.
TEST(CliSendSignsTest, ProgressLineOnATerminal_NamesEachSignAsWritten) {
    TempDir home;
    // Both cards are silent, so each send fails, but a progress line is still drawn for each sign.
    Card first(Silent(), true);
    Card second(Silent(), true);
    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    char name[256] = {};
    // The slave's device path lets the CLI's stdout be opened as that terminal.
    ASSERT_EQ(::ttyname_r(slave, name, sizeof name), 0);

    QProcess process;
    process.setStandardOutputFile(QString::fromLocal8Bit(name));
    test::StartCli(process, home,
                   {"send", Example("demo.pro"), "--card", "KV-S1", "--port", first.device(),
                    "--port", second.device()});
    ASSERT_TRUE(process.waitForStarted());
    QByteArray shown;
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    while (process.state() != QProcess::NotRunning) {
        process.waitForFinished(100);
        char buffer[4096];
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
            shown.append(buffer, n);
    }
    ::close(slave);
    ::close(master);
    const QString text = QString::fromUtf8(shown);
    // The first sign's name follows a carriage return and the second's follows two spaces, and
    // each is followed by a space; no invented COM name may appear.
    EXPECT_TRUE(text.contains("\r" + first.device() + " ")) << text.toStdString();
    EXPECT_TRUE(text.contains("  " + second.device() + " ")) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("COM1024"))) << text.toStdString();
}

}  // namespace
}  // namespace ledsign
