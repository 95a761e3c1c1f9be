/*
 * Runs ledsign-cli info as a child process, on the bundled demo project and on small projects
 * written into a temporary folder, and checks what it prints. The text form is checked for the
 * screen size, program names, area rectangles, codes shown with their meanings, and area counts
 * with a singular or plural noun. The --json form is checked for the model's own attribute names
 * and values. Failing runs must exit non-zero, give a message on standard error and print nothing
 * on standard output.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli_runner.h"
#include "support/temp_dir.h"

namespace ledsign {
namespace {

using test::ExamplePath;
using test::RunCli;

// The demo project has one program with a text area at (3, 19, 259, 83) and a clock area, and a
// clean run writes nothing to standard error.
TEST(CliInfoTest, SampleProject_PrintsScreenProgramsAndAreas) {
    const auto r = RunCli({"info", ExamplePath("demo.pro")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("256 x 80"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("节目0")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("rect (3, 19, 259, 83)")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("clock style 1")));
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

// A minimal project written by hand: a 256 x 32 screen with scan mode 16 and one program holding a
// single clock unit (type 3) with timeFlag 2, so the counts and codes printed can be checked
// against known values.
TEST(CliInfoTest, CodesComeWithTheirNamesAndCountsWithTheRightNoun) {
    test::TempDir dir;
    const QString path = dir.Path(QStringLiteral("one.pro"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The Unit element has no position or text, yet info is expected to load it and exit 0.
    f.write(R"(<LEDProject><Screen NodeName="s" Width="256" Height="32" OpenColseFlag="0" )"
            R"(openTime="8-0" closeTime="17-30" ScanMode="16" OE="1"><Program NodeName="p">)"
            R"(<Unit NodeName="c" type="3" timeFlag="2"/></Program></Screen></LEDProject>)");
    f.close();
    const auto r = RunCli({"info", path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Each code is followed by its meaning in parentheses: the scan mode as a fraction, the clock
    // style as its layout.
    EXPECT_TRUE(r.out.contains(QStringLiteral("scan mode 16 (1/16)"))) << r.out.toStdString();
    // One area takes the singular noun, and the demo's two areas below take the plural.
    EXPECT_TRUE(r.out.contains(QStringLiteral("p (1 area)"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("clock style 2 (two lines, a 112-dot column)")))
        << r.out.toStdString();

    const auto demo = RunCli({"info", ExamplePath("demo.pro")});
    EXPECT_TRUE(demo.out.contains(QStringLiteral("(2 areas)"))) << demo.out.toStdString();
    EXPECT_TRUE(demo.out.contains(QStringLiteral("enter mode 17 (向左连续移动)")))
        << demo.out.toStdString();
}

// The --json keys are the model's XML attribute names, spelled as they stand (OpenColseFlag
// included), while times come out zero-padded as HH:MM.
TEST(CliInfoTest, Json_UsesTheModelsFieldNames) {
    const auto r = RunCli({"info", ExamplePath("demo.pro"), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QJsonParseError error;
    // fromJson sets error when the output is not one JSON document, so the check that follows also
    // catches stray text mixed into standard output.
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    EXPECT_EQ(o["Width"].toInt(), 256);
    EXPECT_EQ(o["Height"].toInt(), 80);
    EXPECT_EQ(o["ScanMode"].toInt(), 49);
    EXPECT_EQ(o["OE"].toInt(), 1);
    EXPECT_EQ(o["OpenColseFlag"].toBool(), false);
    EXPECT_EQ(o["openTime"].toString(), QStringLiteral("08:00"));
    EXPECT_EQ(o["closeTime"].toString(), QStringLiteral("17:30"));
    const QJsonArray programs = o["programs"].toArray();
    ASSERT_EQ(programs.size(), 1);
    EXPECT_EQ(programs[0].toObject()["NodeName"].toString(), QStringLiteral("节目0"));
    // Areas keep file order: the text area first, then the clock, whose timeFlag is 1.
    const QJsonArray areas = programs[0].toObject()["areas"].toArray();
    ASSERT_EQ(areas.size(), 2);
    const QJsonObject text = areas[0].toObject();
    EXPECT_EQ(text["type"].toInt(), 0);
    EXPECT_EQ(text["left"].toInt(), 3);
    EXPECT_EQ(text["top"].toInt(), 19);
    EXPECT_EQ(text["right"].toInt(), 259);
    EXPECT_EQ(text["bottom"].toInt(), 83);
    EXPECT_EQ(text["EnterMode"].toInt(), 17);
    EXPECT_EQ(text["EnterSpeed"].toInt(), 10);
    EXPECT_EQ(text["StillTime"].toInt(), 0);
    EXPECT_EQ(areas[1].toObject()["timeFlag"].toInt(), 1);
}

// A Screen with only a NodeName has no size or schedule attributes; info reports it with the
// damaged-file message, not the unreadable-file one.
TEST(CliInfoTest, Failures_ExitNonZeroWithAMessage) {
    test::TempDir dir;
    const QString damaged = dir.Path(QStringLiteral("damaged.pro"));
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<LEDProject><Screen NodeName=\"x\"/></LEDProject>");
    f.close();

    // Each case pairs an argument list with a substring its standard error must contain; the last
    // three are argument errors, not load failures.
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{"info", damaged}, "项目文件已经损坏"},
        {{"info", dir.Path(QStringLiteral("missing.pro"))}, "无法读取项目文件"},
        {{"info"}, "usage"},
        {{"info", damaged, "--bogus"}, "usage"},
        {{"frobnicate"}, "unknown command"},
    };
    for (const auto& c : cases) {
        const auto r = RunCli(c.args);
        // EXPECT_NE rather than a fixed code, so usage errors and load failures pass with whatever
        // non-zero code each uses.
        EXPECT_NE(r.exitCode, 0) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        // Standard output stays empty on every failure, so nothing partial reaches a script
        // reading it.
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
}

}  // namespace
}  // namespace ledsign
