// The console's moving picture of a show: played once round as the preview plays it.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <numeric>

#include "console/show_animation.h"
#include "model/project_file.h"
#include "render/preview_player.h"

namespace ledsign::console {
namespace {

std::string Example(const char* name) {
    QFile file(QStringLiteral(LEDSIGN_EXAMPLES_DIR "/") + QString::fromUtf8(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll().toStdString();
}

TEST(ConsoleAnimation, MovingShow_ManyFramesInOneStrip_TimedInTicks) {
    const ShowAnimation animation = AnimateShow(Example("effects.pro"));
    ASSERT_FALSE(animation.empty());
    ProjectModel project;
    ASSERT_TRUE(LoadProjectFromBytes(Example("effects.pro"), project));
    EXPECT_EQ(animation.width, project.screen.Width);
    EXPECT_EQ(animation.height, project.screen.Height);
    const int frames = static_cast<int>(animation.durationsMs.size());
    EXPECT_GT(frames, 2);
    const QImage strip = QImage::fromData(animation.strip, "PNG");
    EXPECT_EQ(strip.size(), QSize(animation.width, animation.height * frames));
    const int total =
        std::accumulate(animation.durationsMs.begin(), animation.durationsMs.end(), 0);
    EXPECT_LE(total, kAnimationSeconds * 1000);
    for (int ms : animation.durationsMs)
        EXPECT_GT(ms, 0);
    // Frames differ from their neighbours: a hold is one frame standing longer.
    for (int i = 1; i < frames; ++i) {
        const QRect a(0, animation.height * (i - 1), animation.width, animation.height);
        const QRect b(0, animation.height * i, animation.width, animation.height);
        EXPECT_NE(strip.copy(a), strip.copy(b)) << "frame " << i;
    }
}

// A sign's dots are lit or dark: the strip keeps a bit a dot, and every dot of a frame must
// come back as the preview drew it.
TEST(ConsoleAnimation, StripFrames_AreThePreviewsDotForDot) {
    for (const char* name : {"single_line.pro", "effects.pro", "multi_line.pro"}) {
        SCOPED_TRACE(name);
        const std::string xml = Example(name);
        const ShowAnimation animation = AnimateShow(xml);
        ASSERT_FALSE(animation.empty());
        const QImage stored = QImage::fromData(animation.strip, "PNG");
        EXPECT_EQ(stored.format(), QImage::Format_Mono);  // a light and dark
        const QImage strip = stored.convertToFormat(QImage::Format_RGB32);
        ProjectModel project;
        ASSERT_TRUE(LoadProjectFromBytes(xml, project));
        const QDateTime start = QDateTime::currentDateTime();
        PreviewPlayer player(project, [&] { return start; });
        player.StartPreview();
        const PreviewPaint paint = player.Paint();
        ASSERT_FALSE(paint.phases.empty());
        const QRect led(3, 3, animation.width, animation.height);
        const QImage first =
            paint.phases.front()
                .image.copy(led)
                .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither)
                .convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(strip.copy(0, 0, animation.width, animation.height), first);
    }
}

TEST(ConsoleAnimation, DamagedShow_NothingToPlay) {
    EXPECT_TRUE(AnimateShow("<not a project").empty());
}

}  // namespace
}  // namespace ledsign::console
