// ledsign-cli compile and render on the sample projects and on projects made to be refused.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include "cli_runner.h"
#include "project_fixtures.h"
#include "render/card_image_decode.h"
#include "support/temp_dir.h"

namespace ledsign {
namespace {

using test::ClockOnlyProject;
using test::ExamplePath;
using test::RunCli;
using test::TextProject;

// Returns an empty vector when the file cannot be opened, so the size checks that follow fail
// visibly.
ByteVector ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    return ByteVector(data.begin(), data.end());
}

TEST(CliCompileTest, DemoProject_WritesTheStreamsAndPrintsTheFrameCount) {
    test::TempDir dir;
    const auto r = RunCli({"compile", ExamplePath("demo.pro"), "-o", dir.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("共有1屏，总6帧需要发送。"))) << r.out.toStdString();
    // Worked sizes: the parameter block is a 16-byte header plus 10 bytes per screen, so one
    // screen gives 26. The dots stream here is 2560 bytes.
    const ByteVector param = ReadBytes(dir.Path("param.bin"));
    const ByteVector dots = ReadBytes(dir.Path("dots.bin"));
    ASSERT_EQ(param.size(), 26u);  // unpadded
    EXPECT_EQ(dots.size(), 2560u);
    EXPECT_EQ(param[0], 1);
    EXPECT_EQ(param[16 + 6], 4);  // style-1 clock
    // The first 512 dot bytes are all 0xFF.
    EXPECT_EQ(ByteVector(dots.begin(), dots.begin() + 512), ByteVector(512, 0xFF));
}

TEST(CliCompileTest, EverySample_CompilesToConsistentStreams) {
    for (const char* name : {"demo.pro", "single_line.pro", "multi_line.pro", "clocks.pro"}) {
        SCOPED_TRACE(name);
        test::TempDir dir;
        const auto r = RunCli({"compile", ExamplePath(name), "-o", dir.path()});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const ByteVector param = ReadBytes(dir.Path("param.bin"));
        const ByteVector dots = ReadBytes(dir.Path("dots.bin"));
        // Decoding both streams checks that they agree with each other, beyond their sizes alone.
        const DecodedCardImage image = DecodeCardImage(param, dots);
        ASSERT_TRUE(image) << image.detail;
        EXPECT_GT(image.ScreenCount(), 0);
        // Size rule for every sample: 16 bytes plus 10 per screen, for example 26 bytes for one
        // screen.
        EXPECT_EQ(param.size(), 16u + 10u * image.header.screens);
        // The dots stream is one screen's bytes times the screen count.
        EXPECT_EQ(dots.size(), image.ScreenBytes() * image.header.screens);
    }
}

TEST(CliCompileTest, DataReversed_ComplementsDotsAndFlagsTheHeader) {
    test::TempDir plain, reversed;
    ASSERT_EQ(RunCli({"compile", ExamplePath("clocks.pro"), "-o", plain.path()}).exitCode, 0);
    ASSERT_EQ(RunCli({"compile", ExamplePath("clocks.pro"), "-o", reversed.path(),
                      "--data-reversed", "1"})
                  .exitCode,
              0);
    const ByteVector a = ReadBytes(plain.Path("dots.bin"));
    const ByteVector b = ReadBytes(reversed.Path("dots.bin"));
    ASSERT_EQ(a.size(), b.size());
    // With the flag, every dot byte is the bitwise complement of the plain run's byte, for example
    // 0x0F becomes 0xF0, and parameter byte 5 becomes 1.
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(b[i], static_cast<uint8_t>(~a[i])) << i;
    EXPECT_EQ(ReadBytes(reversed.Path("param.bin"))[5], 1);
}

TEST(CliCompileTest, DataReversedComesFromTheSettingsFileUnlessGiven) {
    test::TempDir home;
    // The settings file sits under Documents/LEDProject in a temporary home folder.
    const QString folder = QDir(home.path()).filePath(QStringLiteral("Documents/LEDProject"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile ini(QDir(folder).filePath(QStringLiteral("LED.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[SCREEN]\r\nDataReversed=1\r\n");
    ini.close();

    const struct {
        QStringList extra;
        uint8_t flag;
    } cases[] = {{{}, 1}, {{"--data-reversed", "0"}, 0}};
    for (const auto& c : cases) {
        test::TempDir out;
        const auto r = RunCli(
            home, QStringList{"compile", ExamplePath("demo.pro"), "-o", out.path()} + c.extra);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(ReadBytes(out.Path("param.bin"))[5], c.flag) << c.extra.join(' ').toStdString();
    }
}

TEST(CliCompileTest, OverTheCardsLimits_RefusedWithItsMessageAndNoFiles) {
    test::TempDir dir;
    // The project has 50 screens, one more than M1 and M2 allow.
    const QString fifty = ClockOnlyProject(dir, 50);
    const QString out = dir.Path("out");
    struct Case {
        const char* card;
        int exitCode;
        const char* message;
    } cases[] = {{"KV-M1", 1, "提示：M1卡或M2卡最大支持49屏，请减少数据或增大屏幕！"},
                 {"kv-m2", 1, "提示：M1卡或M2卡最大支持49屏，请减少数据或增大屏幕！"},
                 {"KV-S2", 0, "共有50屏，总34帧需要发送。"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        QDir(out).removeRecursively();
        const auto r = RunCli({"compile", fifty, "-o", out, "--card", c.card});
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE((r.out + r.err).contains(QString::fromUtf8(c.message)))
            << r.out.toStdString() << r.err.toStdString();
        // dots.bin exists only after a successful compile.
        EXPECT_EQ(QFile::exists(out + "/dots.bin"), c.exitCode == 0);
    }
}

TEST(CliCompileTest, ScreenTheCardCannotDrive_RefusedWithItsRangeByCompileAndRender) {
    test::TempDir dir;
    struct Case {
        int width, height;
        const char* card;     // nullptr: the default model
        const char* refusal;  // nullptr: accepted
    };
    // Both commands check the screen size against the card's range. For example, 2048 or 1024 wide
    // exceeds KV-S1's 512. A width must be a multiple of 8: 100 is refused, while 104 is 13 whole
    // bytes a row and is accepted.
    const Case cases[] = {
        {2048, 16, nullptr, "提示：屏幕尺寸超出KV-S1卡控制范围：32*16--512*128"},
        {1024, 128, nullptr, "提示：屏幕尺寸超出KV-S1卡控制范围：32*16--512*128"},
        {1024, 256, "KV-S3", "提示：屏幕尺寸超出KV-S3卡控制范围：32*16--1024*128"},
        {256, 256, "KV-M1", "提示：屏幕尺寸超出KV-M1卡控制范围：32*16--1024*64"},
        {1024, 128, "KV-M2", "提示：屏幕尺寸超出KV-M2卡(室外)控制范围：32*16--1024*64"},
        {100, 24, nullptr, "提示：屏幕宽度100点不是8的倍数，控制卡无法显示！"},
        {512, 128, "KV-M1", nullptr},
        {104, 24, nullptr, nullptr},  // off the dialog's steps, yet whole bytes a row
    };
    for (const Case& c : cases) {
        const QString project = TextProject(dir, c.width, c.height);
        for (const char* command : {"compile", "render"}) {
            SCOPED_TRACE(testing::Message() << command << ' ' << c.width << 'x' << c.height << ' '
                                            << (c.card ? c.card : ""));
            const QString out = dir.Path(QStringLiteral("out-%1").arg(command));
            QDir(out).removeRecursively();
            QStringList args{command, project, "-o", out};
            if (c.card)
                args << "--card" << c.card;
            const auto r = RunCli(args);
            if (c.refusal == nullptr) {
                EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
                continue;
            }
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.refusal))) << r.err.toStdString();
            // A refused run writes nothing to the output folder.
            EXPECT_TRUE(QDir(out).isEmpty()) << "nothing is written";
        }
    }
}

TEST(CliRenderTest, MoreScreensThanTheCardStores_RefusedInsteadOfDrawingAWrappedCount) {
    test::TempDir dir;
    // One 32-dot screen for every four letters or so: far more than 255 screens.
    const QString project = TextProject(dir, 32, 16, QString(1500, u'W'));
    const QString out = dir.Path("out");
    const auto r = RunCli({"render", project, "-o", out});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("提示：S卡最大支持255屏，请减少数据或增大屏幕！")))
        << r.err.toStdString();
    EXPECT_TRUE(QDir(out).entryList({"*.png"}, QDir::Files).isEmpty());
}

TEST(CliCompileTest, SecondFileCannotBeWritten_NeitherImageFileIsLeft) {
    test::TempDir dir;
    QFile old(dir.Path("param.bin"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an earlier run");
    old.close();
    // A folder named dots.bin makes writing the second file fail. The param.bin left from an
    // earlier run is also gone afterwards, so no mismatched pair remains.
    ASSERT_TRUE(QDir(dir.path()).mkdir("dots.bin"));  // in the way of the second file
    const auto r = RunCli({"compile", ExamplePath("demo.pro"), "-o", dir.path()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("dots.bin")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.Path("param.bin")));
}

TEST(CliRenderTest, SecondRunIntoTheSameFolder_LeavesOnlyItsOwnPicturesAndForeignFiles) {
    test::TempDir dir;
    const QString out = dir.Path("out");
    ASSERT_EQ(RunCli({"render", ExamplePath("clocks.pro"), "-o", out}).exitCode, 0);
    // These names are close to the render's own but do not match its pattern, so a second run must
    // keep them while removing the earlier run's pictures.
    const QStringList foreign = {"notes.txt", "screen-final.png", "program-1.png.bak"};
    for (const QString& name : foreign) {
        QFile file(QDir(out).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const auto r = RunCli({"render", ExamplePath("demo.pro"), "-o", out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The demo yields one program picture and one screen picture.
    QStringList expected = {"program-01.png", "screen-001.png"};
    expected += foreign;
    expected.sort();
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), expected);
}

// Characters outside GBK are stored as \uN with a '?' for readers that know no Unicode.
TEST(CliRenderTest, UnicodeEscapes_DrawTheirCharactersAndUndrawableOnesAreNamed) {
    // Renders text in a 64x16 project, hands back stderr through err, and returns the first screen
    // picture.
    const auto screenOf = [](const QString& text, QString* err) {
        test::TempDir dir;
        const auto r = RunCli({"render", TextProject(dir, 64, 16, text), "-o", dir.Path("out")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        *err = r.err;
        return QImage(QDir(dir.Path("out")).filePath("screen-001.png"));
    };
    QString err;
    const QImage questionMarks = screenOf(QStringLiteral("???"), &err);
    // The escapes draw real characters, not the '?' fallbacks, so the picture differs from three
    // question marks and no warning is printed.
    const QImage signs = screenOf(QStringLiteral("\\u165?\\u8364?\\u189?"), &err);
    EXPECT_FALSE(err.contains(QStringLiteral("warning"))) << err.toStdString();
    ASSERT_FALSE(signs.isNull());
    EXPECT_NE(signs, questionMarks);

    test::TempDir dir;
    const QString undrawable = TextProject(dir, 64, 16, QStringLiteral("A\\u888?B\\u888?"));
    for (const char* command : {"compile", "render"}) {
        const auto r = RunCli({command, undrawable, "-o", dir.Path("out")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("warning")) &&
                    r.err.count(QStringLiteral("U+0378")) == 1)
            << command << ": " << r.err.toStdString();
    }
}

TEST(CliCompileTest, NothingToShow_RefusedAsEmpty) {
    test::TempDir dir;
    const QString path = dir.Path("empty.pro");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The Unit holds text that is not rich text, so there is nothing to show and compile refuses
    // it as empty.
    file.write(R"(<LEDProject><Screen NodeName="s" Width="128" Height="32" OpenColseFlag="0" )"
               R"(openTime="8-0" closeTime="17-30" ScanMode="49" OE="1"><Program NodeName="p">)"
               R"(<Unit NodeName="u" type="0" EnterMode="17" EnterSpeed="10" StillTime="0">)"
               R"(not rich text</Unit></Program></Screen></LEDProject>)");
    file.close();
    const auto r = RunCli({"compile", path, "-o", dir.Path("out")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("提示：数据为空或者字体过大超出显示区域！")))
        << r.err.toStdString();
}

TEST(CliCompileTest, BadArguments_PrintUsageAndFail) {
    const QString demo = ExamplePath("demo.pro");
    // Each of these must fail with a non-zero exit and something on stderr: a missing argument, an
    // unknown value, an out-of-range value, or an option that belongs to the other command.
    const QStringList cases[] = {
        {"compile"},
        {"compile", demo, "--card", "KV-X9"},
        {"compile", demo, "--data-reversed", "2"},
        {"compile", demo, "--scale", "2"},  // a render option
        {"compile", demo, "-o"},
        {"render", demo},  // no output folder
        {"render", demo, "-o", "x", "--scale", "0"},
        {"render", demo, "-o", "x", "--time", "yesterday"},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const auto r = RunCli(args);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_FALSE(r.err.isEmpty());
    }
}

TEST(CliRenderTest, Clocks_OnePicturePerScreenAndPerProgram) {
    test::TempDir dir;
    // A fixed --time keeps the clock pictures the same on every run.
    const auto r = RunCli({"render", ExamplePath("clocks.pro"), "-o", dir.path(), "--scale", "2",
                           "--time", "2024-01-07 09:05:09"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList screens = QDir(dir.path()).entryList({"screen-*.png"}, QDir::Files);
    const QStringList programs = QDir(dir.path()).entryList({"program-*.png"}, QDir::Files);
    EXPECT_GE(screens.size(), 6);
    // Six programs give six program pictures, and there are at least as many screen pictures.
    EXPECT_EQ(programs.size(), 6);
    const QImage first(dir.Path("screen-001.png"));
    ASSERT_EQ(first.size(), QSize(512, 128));
    const QImage clockOnly(dir.Path("program-06.png"));
    ASSERT_EQ(clockOnly.size(), QSize(512, 128));
    // The clock-only program lights its top band and nothing below.
    bool bandLit = false;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 512; ++x) {
            // Masking with 0xFFFFFF ignores alpha, so a pixel counts as lit when any colour
            // channel is non-zero.
            const bool lit = (clockOnly.pixel(x, y) & 0xFFFFFF) != 0;
            // Rows from 32 down must stay dark; bandLit records that something above them lit.
            if (y >= 32) {
                ASSERT_FALSE(lit) << x << "," << y;
            }
            bandLit = bandLit || lit;
        }
    }
    EXPECT_TRUE(bandLit);
}

}  // namespace
}  // namespace ledsign
