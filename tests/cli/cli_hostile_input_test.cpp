// ledsign-cli on inputs made to hurt it: values no card takes, a FIFO for a project, an output
// folder under a file size limit.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "cli_runner.h"
#include "project_fixtures.h"
#include "support/temp_dir.h"

namespace ledsign {
namespace {

using test::ExamplePath;
using test::RunCli;

QString WithValues(const test::TempDir& dir, const QString& screenValues,
                   const QString& unitValues) {
    QString xml = QStringLiteral(
        "<LEDProject><Screen NodeName=\"s\" Width=\"256\" Height=\"80\" OpenColseFlag=\"0\" "
        "openTime=\"8-0\" closeTime=\"17-30\" %1><Program NodeName=\"p\"><Unit NodeName=\"t\" "
        "type=\"0\" left=\"3\" top=\"3\" right=\"259\" bottom=\"83\" %2>{\\rtf1 AB\\par}</Unit>"
        "</Program></Screen></LEDProject>");
    const QString path = dir.Path(QStringLiteral("values.pro"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml.arg(screenValues, unitValues).toUtf8());
    return path;
}

TEST(CliHostileInputTest, ValuesNoCardTakes_CompileAndRenderRefuseNamingTheField) {
    struct Case {
        const char* screen;
        const char* unit;
        const char* named;
    } cases[] = {
        {"ScanMode=\"-1\" OE=\"1\"", "EnterMode=\"0\" EnterSpeed=\"10\" StillTime=\"0\"",
         "ScanMode=-1"},
        {"ScanMode=\"49\" OE=\"12345\"", "EnterMode=\"0\" EnterSpeed=\"10\" StillTime=\"0\"",
         "OE=12345"},
        {"ScanMode=\"49\" OE=\"1\"", "EnterMode=\"99999\" EnterSpeed=\"10\" StillTime=\"0\"",
         "EnterMode=99999"},
        {"ScanMode=\"49\" OE=\"1\"", "EnterMode=\"0\" EnterSpeed=\"2147483647\" StillTime=\"0\"",
         "EnterSpeed=2147483647"},
        {"ScanMode=\"49\" OE=\"1\"", "EnterMode=\"0\" EnterSpeed=\"10\" StillTime=\"-2147483648\"",
         "StillTime=-2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        test::TempDir dir;
        const QString project =
            WithValues(dir, QString::fromUtf8(c.screen), QString::fromUtf8(c.unit));
        for (const char* command : {"compile", "render"}) {
            const QString out = dir.Path(QStringLiteral("out-%1").arg(QLatin1String(command)));
            const auto r = RunCli({QLatin1String(command), project, "-o", out});
            EXPECT_EQ(r.exitCode, 1) << command;
            EXPECT_TRUE(r.err.contains(QLatin1String(c.named))) << r.err.toStdString();
            EXPECT_FALSE(QFile::exists(QDir(out).filePath(QStringLiteral("param.bin"))));
        }
        // info shows what the file holds, so the operator can find and mend it.
        EXPECT_EQ(RunCli({"info", project}).exitCode, 0);
    }
}

// `send` refuses before it looks for a card: no port is named, none is opened.
TEST(CliHostileInputTest, ValuesNoCardTakes_SendRefusesBeforeOpeningAPort) {
    test::TempDir dir;
    const QString project =
        WithValues(dir, QStringLiteral("ScanMode=\"49\" OE=\"7\""),
                   QStringLiteral("EnterMode=\"0\" EnterSpeed=\"10\" StillTime=\"0\""));
    const auto r = RunCli({"send", project, "--port", dir.Path(QStringLiteral("no-such-tty"))});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("OE=7"))) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("nothing was sent"))) << r.err.toStdString();
}

// A font no screen can hold draws blobs over dozens of screens: refused before compiling.
TEST(CliHostileInputTest, FontLargerThanAnyScreen_RefusedBeforeCompiling) {
    struct Case {
        const char* size;  // half points, as the rich text stores it
        bool refused;
    } cases[] = {{"\\fs4000000000", true}, {"\\fs194", true}, {"\\fs192", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        test::TempDir dir;
        QString xml = QStringLiteral(
            "<LEDProject><Screen NodeName=\"s\" Width=\"256\" Height=\"80\" "
            "OpenColseFlag=\"0\" openTime=\"8-0\" closeTime=\"17-30\" ScanMode=\"49\" OE=\"1\">"
            "<Program NodeName=\"p\"><Unit NodeName=\"t\" type=\"0\" left=\"3\" top=\"3\" "
            "right=\"259\" bottom=\"83\" EnterMode=\"0\" EnterSpeed=\"10\" StillTime=\"0\">"
            "{\\rtf1 %1 AB\\par}</Unit></Program></Screen></LEDProject>");
        const QString project = dir.Path(QStringLiteral("font.pro"));
        QFile file(project);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml.arg(QLatin1String(c.size)).toUtf8());
        file.close();
        for (const char* command : {"compile", "render"}) {
            const auto r = RunCli({QLatin1String(command), project, "-o", dir.Path("out")});
            EXPECT_EQ(r.exitCode, c.refused ? 1 : 0) << command << r.err.toStdString();
            EXPECT_EQ(r.err.contains(QStringLiteral("taller than any screen")), c.refused)
                << r.err.toStdString();
        }
        if (c.refused) {
            const auto r = RunCli({"send", project, "--port", dir.Path("no-such-tty")});
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_TRUE(r.out.contains(QStringLiteral("taller than any screen")))
                << r.out.toStdString();
            EXPECT_TRUE(r.err.contains(QStringLiteral("nothing was sent"))) << r.err.toStdString();
        }
    }
}

// Opening a FIFO for reading would wait for a writer forever.
TEST(CliHostileInputTest, FifoForAProject_IsRefusedAtOnce) {
    test::TempDir dir;
    const QString fifo = dir.Path(QStringLiteral("fifo.pro"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const auto r = RunCli({"info", fifo}, 20000);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("不是普通文件"))) << r.err.toStdString();
}

// LED.ini replaced by a FIFO nobody writes or by a link to an endless device: every command
// that reads it goes on with the defaults at once (a blocking read would hang, an unbounded one
// abort), saying once why.
TEST(CliHostileInputTest, LedIniFifoOrEndlessDevice_PortsAndCompileGoOnWithTheDefaults) {
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "fifo" : "link to /dev/zero");
        test::TempDir home;
        ASSERT_TRUE(QDir().mkpath(home.Path(QStringLiteral("Documents/LEDProject"))));
        const QString ini = home.Path(QStringLiteral("Documents/LEDProject/LED.ini"));
        const QByteArray name = QFile::encodeName(ini);
        ASSERT_EQ(
            fifo ? ::mkfifo(name.constData(), 0600) : ::symlink("/dev/zero", name.constData()), 0);
        const QString warning =
            QStringLiteral("无法读取 %1（不是普通文件），使用默认设置").arg(ini);

        auto r = RunCli(home, {"ports"}, 20000);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.err.count(warning), 1) << r.err.toStdString();

        r = RunCli(home, {"compile", ExamplePath("demo.pro"), "-o", home.Path("out")}, 20000);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(QFile::exists(home.Path(QStringLiteral("out/dots.bin"))));
        EXPECT_EQ(r.err.count(warning), 1) << r.err.toStdString();
    }
}

// A file far over the bound was never looked at: too large, not damaged.
TEST(CliHostileInputTest, HugeProject_IsCalledTooLargeNotDamaged) {
    test::TempDir dir;
    const QString path = dir.Path(QStringLiteral("huge.pro"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(3) << 30));  // sparse: no disk is used
    }
    const auto r = RunCli({"compile", path, "-o", dir.Path(QStringLiteral("out"))}, 20000);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(
        r.err.contains(QStringLiteral("项目文件太大，无法打开 %1：文件大于 32 MiB").arg(path)))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("损坏"))) << r.err.toStdString();
}

// Under `ulimit -f` the write of dots.bin passes the limit: a failed write with its reason,
// not a program ended by SIGXFSZ, and no half of the pair left behind.
TEST(CliHostileInputTest, FileSizeLimit_CompileFailsWithTheReason) {
    test::TempDir home;
    test::TempDir out;
    QProcess process;
    process.setChildProcessModifier([] {
        signal(SIGXFSZ, SIG_DFL);  // as a shell starts a program
        rlimit limit{1024, 1024};  // dots.bin of the demo is 2560 bytes
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    test::StartCli(process, home, {"compile", ExamplePath("demo.pro"), "-o", out.path()});
    const auto r = test::Finish(process);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "ended by a signal";
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("File too large"))) << r.err.toStdString();
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
}

}  // namespace
}  // namespace ledsign
