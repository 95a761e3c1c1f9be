// What every command does with arguments it cannot use, and the program's own options.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "cli_runner.h"

namespace ledsign::test {
namespace {

// Each case gives a command line and a fragment the error output must name, and every case must
// exit with 2. The cases cover unknown options, extra positional arguments, missing values, --port
// repeated in both the separate and the "=" spelling, and values that are out of range.
TEST(CliUsageTest, BadArguments_ExitTwoAndNameTheArgument) {
    const QString demo = ExamplePath("demo.pro");
    const struct {
        QStringList args;
        const char* named;
    } cases[] = {
        {{"info", demo, "--jsn"}, "unknown option \"--jsn\""},
        {{"info", demo, demo}, "unexpected argument"},
        {{"info"}, "no project given"},
        {{"compile", demo, "--bogus"}, "\"--bogus\""},
        {{"probe", "--baud", "9600"}, "unknown option \"--baud\""},
        {{"probe", "--port"}, "--port needs a value"},
        {{"reset", "--port", "COM1", "--port", "COM2"}, "--port given twice"},
        {{"reset", "--port=COM1", "--port", "COM2"}, "--port given twice"},
        {{"reset", "--baud", "12345"}, "\"12345\""},
        {{"reset", "--baud", "0"}, "\"0\""},
        {{"sync-time", "extra"}, "unexpected argument \"extra\""},
        {{"power"}, "on or off"},
        {{"power", "sideways"}, "\"sideways\""},
        {{"power", "on", "now"}, "\"now\""},
        {{"send"}, "no project given"},
        {{"send", demo, "more.pro"}, "\"more.pro\""},
        {{"ports", "--all"}, "\"--all\""},
    };
    for (const auto& c : cases) {
        // Labels every failure with the command line that caused it.
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.named))) << r.err.toStdString();
    }
}

TEST(CliUsageTest, Version_PrintsTheProgramAndItsVersion) {
    const CliResult r = RunCli({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    // The whole output must be exactly one line: the program name, three dot-separated numbers,
    // then a newline.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ledsign-cli [0-9]+\\.[0-9]+\\.[0-9]+\\n$"))
                    .match(r.out)
                    .hasMatch())
        << r.out.toStdString();
}

// The help text must state the ranges of --seconds and --scale and list --version.
TEST(CliUsageTest, Help_StatesTheLimitsOfScaleAndSeconds) {
    const CliResult r = RunCli({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("--seconds is 1 to 3600")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("--scale 1 to 32")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("--version"));
}

}  // namespace
}  // namespace ledsign::test
