// ledsign-cli preview: the animated preview recorded to a GIF (read back with Qt's own GIF
// reader) or to PNG frames, its length, and what it refuses.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <vector>

#include "cli_runner.h"
#include "support/temp_dir.h"

namespace ledsign::test {
namespace {

// A fixed clock time makes clock programs draw the same pixels on every run, which the
// byte-for-byte comparison below needs.
const QString kTime = QStringLiteral("2024-03-09 08:00:00");

struct GifFrames {
    std::vector<QImage> images;  // as a viewer shows them (changed rectangles composed)
    std::vector<int> delaysMs;
    // Qt's GIF reader gives -1 for an animation that repeats without end.
    int loopCount = 0;
    // Summed so that tests can compare the animation length with ticks × 60 ms.
    int TotalMs() const {
        int total = 0;
        for (const int d : delaysMs)
            total += d;
        return total;
    }
};

// Each delay is read right after its frame, so delaysMs[i] belongs to images[i]. Converting to
// RGB32 lets frames be compared with PNG frames regardless of the format each was decoded in.
GifFrames ReadGif(const QString& path) {
    GifFrames frames;
    QImageReader reader(path, "gif");
    frames.loopCount = reader.loopCount();
    QImage image;
    while (reader.read(&image)) {
        frames.images.push_back(image.convertToFormat(QImage::Format_RGB32));
        frames.delaysMs.push_back(reader.nextImageDelay());
    }
    return frames;
}

// A project file with a screen of width × height dots and the given programs' XML.
QString WriteProject(const TempDir& dir, int width, int height, const QString& programs) {
    const QString path = dir.Path(QStringLiteral("show.pro"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<LEDProject>\n<Screen NodeName=\"显示屏\" Width=\"%1\" "
                              "Height=\"%2\" OpenColseFlag=\"0\" openTime=\"8-0\" "
                              "closeTime=\"17-30\" ScanMode=\"49\" OE=\"1\">\n%3</Screen>\n"
                              "</LEDProject>\n")
                   .arg(width)
                   .arg(height)
                   .arg(programs)
                   .toUtf8());
    return path;
}

QString ClockProgram(const QString& name) {
    return QStringLiteral(
               "<Program NodeName=\"%1\"><Unit NodeName=\"时间\" type=\"3\" "
               "timeFlag=\"1\" /></Program>\n")
        .arg(name);
}

// The unit's rectangle starts at (3, 3) and ends at width + 3 and height + 3; for example, 64 × 16
// gives right 67 and bottom 19. mode goes into EnterMode and stillTime into StillTime.
QString TextProgram(const QString& name, int mode, int stillTime, int width, int height) {
    return QStringLiteral(
               "<Program NodeName=\"%1\"><Unit NodeName=\"单行文本\" type=\"0\" left=\"3\" "
               "top=\"3\" right=\"%2\" bottom=\"%3\" EnterMode=\"%4\" EnterSpeed=\"10\" "
               "StillTime=\"%5\">{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{"
               "\\f0\\fnil\\fcharset134 "
               "\\'cb\\'ce\\'cc\\'e5;}}\n\\viewkind4\\uc1\\pard\\f0\\fs24 ABCD\\par\n}\n</Unit>"
               "</Program>\n")
        .arg(name)
        .arg(width + 3)
        .arg(height + 3)
        .arg(mode)
        .arg(stillTime);
}

// One second at 60 ms ticks is 1000 / 60 = 16.7, rounded up to 17 ticks, so the GIF lasts 17 × 60
// = 1020 ms. Masking with 0xFFFFFF drops alpha before the colour is compared.
TEST(CliPreviewTest, DemoForOneSecond_WritesALoopingGifOfTheScreenViewAtSixtyMsATick) {
    TempDir dir;
    const QString gif = dir.Path(QStringLiteral("demo.gif"));
    const CliResult r =
        RunCli({QStringLiteral("preview"), ExamplePath("demo.pro"), QStringLiteral("-o"), gif,
                QStringLiteral("--seconds"), QStringLiteral("1"), QStringLiteral("--time"), kTime});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("17 ticks"))) << r.out.toStdString();

    const GifFrames frames = ReadGif(gif);
    ASSERT_FALSE(frames.images.empty());
    EXPECT_EQ(frames.images[0].size(), QSize(256 + 23, 80 + 8));
    EXPECT_EQ(frames.TotalMs(), 17 * 60);
    EXPECT_EQ(frames.loopCount, -1) << "loops for ever";
    EXPECT_EQ(frames.images[0].pixel(0, 0) & 0xFFFFFF, 0xFFFF00u);  // the frame
}

// Both runs share the same arguments apart from the output, so the last PNG must equal the last
// GIF frame as composed by a viewer. This shows that the PNGs are whole pictures, not changed
// rectangles.
TEST(CliPreviewTest, Frames_OnePngPerTickMatchingTheGif) {
    TempDir dir;
    const QString gif = dir.Path(QStringLiteral("demo.gif"));
    const QString framesDir = dir.Path(QStringLiteral("frames"));
    const QStringList common = {QStringLiteral("--seconds"), QStringLiteral("2"),
                                QStringLiteral("--time"),    kTime,
                                QStringLiteral("--scale"),   QStringLiteral("2")};
    ASSERT_EQ(RunCli(QStringList{QStringLiteral("preview"), ExamplePath("demo.pro"),
                                 QStringLiteral("-o"), gif} +
                     common)
                  .exitCode,
              0);
    const CliResult r = RunCli(QStringList{QStringLiteral("preview"), ExamplePath("demo.pro"),
                                           QStringLiteral("--frames"), framesDir} +
                               common);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    const QStringList files =
        QDir(framesDir).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    // Frame files are numbered from 00000 with five zero-padded digits, so name order is tick
    // order.
    ASSERT_EQ(files.size(), 34);  // 2 s = 34 ticks of 60 ms, rounded up
    EXPECT_EQ(files.front(), QStringLiteral("00000.png"));
    EXPECT_EQ(files.back(), QStringLiteral("00033.png"));
    const QImage last(QDir(framesDir).filePath(files.back()));
    // --scale 2 doubles both sides of the picture.
    EXPECT_EQ(last.size(), QSize(2 * (256 + 23), 2 * (80 + 8)));

    const GifFrames frames = ReadGif(gif);
    ASSERT_FALSE(frames.images.empty());
    EXPECT_EQ(frames.images.back(), last.convertToFormat(QImage::Format_RGB32));
}

// The two files must match byte for byte, which holds only because --time fixes the clock.
TEST(CliPreviewTest, SameFixedTime_SameAnimation) {
    TempDir dir;
    const QString a = dir.Path(QStringLiteral("a.gif"));
    const QString b = dir.Path(QStringLiteral("b.gif"));
    for (const QString& out : {a, b}) {
        ASSERT_EQ(RunCli({QStringLiteral("preview"), ExamplePath("demo.pro"), QStringLiteral("-o"),
                          out, QStringLiteral("--seconds"), QStringLiteral("2"),
                          QStringLiteral("--time"), kTime})
                      .exitCode,
                  0);
    }
    QFile fa(a), fb(b);
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
    EXPECT_EQ(fa.readAll(), fb.readAll());
}

// With two clock programs and no --seconds, one round of the show is 3 ticks (180 ms of GIF).
// Nothing is printed on stderr because the show came round by itself.
TEST(CliPreviewTest, WithoutSeconds_RecordsTheShowOnceRoundIncludingTheEmptyTick) {
    TempDir dir;
    const QString project = WriteProject(
        dir, 160, 16, ClockProgram(QStringLiteral("一")) + ClockProgram(QStringLiteral("二")));
    const QString gif = dir.Path(QStringLiteral("show.gif"));
    const CliResult r = RunCli({QStringLiteral("preview"), project, QStringLiteral("-o"), gif,
                                QStringLiteral("--time"), kTime});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("3 ticks"))) << r.out.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_EQ(ReadGif(gif).TotalMs(), 3 * 60);
}

// EnterMode 99 with still time 0 never finishes its cycle, so recording stops at the default limit
// of 2000 ticks (2000 × 60 ms = 120 s). The warning names the program by its 1-based number and
// name and points at --seconds.
TEST(CliPreviewTest, ProgramThatNeverEnds_StopsAfterTheDefaultLimitWithAWarning) {
    TempDir dir;
    const QString project =
        WriteProject(dir, 64, 16, TextProgram(QStringLiteral("坏效果"), 99, 0, 64, 16));
    const QString gif = dir.Path(QStringLiteral("show.gif"));
    const CliResult r = RunCli({QStringLiteral("preview"), project, QStringLiteral("-o"), gif});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("2000 ticks"))) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("program 1 \"坏效果\" did not end its cycle")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("--seconds"))) << r.err.toStdString();
    EXPECT_EQ(ReadGif(gif).TotalMs(), 2000 * 60);
}

// 13 programs of 10 s each make 130 s, past the 120 s limit. Every program ends its cycle, so the
// warning speaks of the show's length and blames no program.
TEST(CliPreviewTest, ShowLongerThanTheLimit_WarnsSoWithoutBlamingAProgram) {
    TempDir dir;
    QString programs;
    for (int i = 1; i <= 13; ++i)  // ten seconds each
        programs += TextProgram(QStringLiteral("节目%1").arg(i), 0, 10, 64, 16);
    const QString project = WriteProject(dir, 64, 16, programs);
    const QString gif = dir.Path(QStringLiteral("show.gif"));
    const CliResult r = RunCli({QStringLiteral("preview"), project, QStringLiteral("-o"), gif});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("the show is longer than 120 s")))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("did not end"))) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("of 13 programs"))) << r.out.toStdString();
}

// EnterMode 16 with still time 1 draws each flash as its own 20 ms GIF frame, followed by a
// different frame holding the rest of the tick. The whole animation is still 19 ticks, 1140 ms.
TEST(CliPreviewTest, Blink_FlashesShowAsTwentyMillisecondFrames) {
    TempDir dir;
    const QString project =
        WriteProject(dir, 64, 16, TextProgram(QStringLiteral("闪"), 16, 1, 64, 16));
    const QString gif = dir.Path(QStringLiteral("blink.gif"));
    const CliResult r = RunCli({QStringLiteral("preview"), project, QStringLiteral("-o"), gif});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const GifFrames frames = ReadGif(gif);
    int flashes = 0;
    // Stops one short of the end so that frames[i + 1] always exists.
    for (size_t i = 0; i + 1 < frames.delaysMs.size(); ++i) {
        if (frames.delaysMs[i] == 20) {
            ++flashes;
            EXPECT_GE(frames.delaysMs[i + 1], 40);  // the dark rest of the tick, or more
            EXPECT_NE(frames.images[i], frames.images[i + 1]);
        }
    }
    EXPECT_EQ(flashes, 16);  // one page, still time 1 s
    EXPECT_EQ(frames.TotalMs(), (1 + 16 + 1 + 1) * 60);
}

// In --frames mode a flash is written as NNNNN-flash.png next to that tick's NNNNN.png.
TEST(CliPreviewTest, BlinkFrames_EachFlashIsItsOwnPictureBeforeItsTick) {
    TempDir dir;
    const QString project =
        WriteProject(dir, 64, 16, TextProgram(QStringLiteral("闪"), 16, 1, 64, 16));
    const QString framesDir = dir.Path(QStringLiteral("frames"));
    ASSERT_EQ(RunCli({QStringLiteral("preview"), project, QStringLiteral("--frames"), framesDir})
                  .exitCode,
              0);
    const QDir folder(framesDir);
    const QStringList flashes = folder.entryList({QStringLiteral("*-flash.png")}, QDir::Files);
    ASSERT_EQ(flashes.size(), 16);
    EXPECT_EQ(flashes.front(), QStringLiteral("00001-flash.png"));  // tick 0 fetches the page
    EXPECT_EQ(folder.entryList({QStringLiteral("?????.png")}, QDir::Files).size(), 19);
    const QImage flash(folder.filePath(flashes.front()));
    const QImage rest(folder.filePath(QStringLiteral("00001.png")));
    EXPECT_NE(flash, rest);
}

// The first run leaves 19 frames and flash files. The second, 1 s run writes only 17 (00000 to
// 00016), so leftover 00017, 00018 or any flash file would show that the old frames were not
// cleared. A file not named like a frame must survive.
TEST(CliPreviewTest, FramesTwiceIntoOneFolder_LeaveOnlyTheSecondRunsFrames) {
    TempDir dir;
    const QString blink =
        WriteProject(dir, 64, 16, TextProgram(QStringLiteral("闪"), 16, 1, 64, 16));
    const QString framesDir = dir.Path(QStringLiteral("frames"));
    ASSERT_EQ(
        RunCli({QStringLiteral("preview"), blink, QStringLiteral("--frames"), framesDir}).exitCode,
        0);
    QFile foreign(QDir(framesDir).filePath(QStringLiteral("title-card.png")));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.close();

    const QString still = WriteProject(dir, 160, 16, ClockProgram(QStringLiteral("钟")));
    ASSERT_EQ(RunCli({QStringLiteral("preview"), still, QStringLiteral("--frames"), framesDir,
                      QStringLiteral("--seconds"), QStringLiteral("1")})
                  .exitCode,
              0);
    const QDir folder(framesDir);
    EXPECT_TRUE(folder.entryList({QStringLiteral("*-flash.png")}, QDir::Files).isEmpty());
    EXPECT_EQ(folder.entryList({QStringLiteral("?????.png")}, QDir::Files).size(), 17);
    EXPECT_TRUE(folder.exists(QStringLiteral("title-card.png")));
}

// An empty stderr means all 21 programs ended their cycles within the limit.
TEST(CliPreviewTest, EffectsExample_PlaysEveryProgramAndComesRound) {
    TempDir dir;
    const QString gif = dir.Path(QStringLiteral("effects.gif"));
    const CliResult r = RunCli({QStringLiteral("preview"), ExamplePath("effects.pro"),
                                QStringLiteral("-o"), gif, QStringLiteral("--time"), kTime});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("of 21 programs"))) << r.out.toStdString();
}

// The same gif path serves every case, so a case that wrote it would also make each later case
// fail. The cases show that --seconds 0 and 3601 and --scale 0 and 33 are refused, along with a
// month of 13.
TEST(CliPreviewTest, BadArguments_RefusedWithAReasonAndNothingWritten) {
    TempDir dir;
    const QString gif = dir.Path(QStringLiteral("out.gif"));
    const QString demo = ExamplePath("demo.pro");
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {{demo}, "-o OUT.gif or --frames DIR"},
        {{demo, "-o", gif, "--frames", dir.Path("f")}, "-o OUT.gif or --frames DIR"},
        {{"-o", gif}, "no project"},
        {{demo, "-o", gif, "--seconds", "0"}, "--seconds"},
        {{demo, "-o", gif, "--seconds", "ten"}, "--seconds"},
        {{demo, "-o", gif, "--seconds", "3601"}, "--seconds"},
        {{demo, "-o", gif, "--scale", "0"}, "--scale"},
        {{demo, "-o", gif, "--scale", "33"}, "--scale"},
        {{demo, "-o", gif, "--time", "2024-13-01 08:00:00"}, "YYYY-MM-DD HH:MM:SS"},
        {{demo, "-o", gif, "--time"}, "needs a value"},
        {{demo, "-o", gif, "--loop"}, "unknown option"},
        {{dir.Path("missing.pro"), "-o", gif}, "missing.pro"},
    };
    for (const auto& c : cases) {
        const CliResult r = RunCli(QStringList{QStringLiteral("preview")} + c.args);
        EXPECT_NE(r.exitCode, 0) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says)))
            << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(gif)) << c.args.join(' ').toStdString();
    }
}

// The missing folders make the write fail, and the error exits 1 and gives the full output path.
TEST(CliPreviewTest, UnwritableOutput_FailsAndSaysWhere) {
    TempDir dir;
    const QString gif = dir.Path(QStringLiteral("no/such/folder/out.gif"));
    const CliResult r =
        RunCli({QStringLiteral("preview"), ExamplePath("demo.pro"), QStringLiteral("-o"), gif,
                QStringLiteral("--seconds"), QStringLiteral("1")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(gif)) << r.err.toStdString();
}

}  // namespace
}  // namespace ledsign::test
