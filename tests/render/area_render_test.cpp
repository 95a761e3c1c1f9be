// Areas drawn, played and compiled through their kind: an object the renderer does not know
// keeps to the quiet defaults even when its type field says text, and a clock has no pages.
#include <gtest/gtest.h>

#include <QImage>

#include "fake_text_area.h"
#include "model/clock_area.h"
#include "model/clock_style.h"
#include "render/area_render.h"
#include "render/surface.h"

namespace ledsign {
namespace {

QImage BlackWindow() {
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

TEST(AreaRenderTest, UnknownKindWithATextType_DrawsNothingEndsEveryTickAndHasNoPages) {
    test::FakeTextArea area(2, 16);
    area.SetRect({3, 3, 35, 19});
    ASSERT_EQ(area.type, kAreaSingleLine);
    QImage image = BlackWindow();
    {
        Surface surface(image);
        DrawArea(area, surface);
        EXPECT_EQ(PlayAreaStep(area, surface), 1);
        surface.Flush();
    }
    EXPECT_EQ(image, BlackWindow());
    ByteVector dots, entries;
    EXPECT_EQ(BuildAreaCardData(area, dots, entries), 0);
    EXPECT_TRUE(dots.empty());
    EXPECT_TRUE(entries.empty());
}

TEST(AreaRenderTest, Clock_HasNoCardPagesButDrawsEveryTick) {
    CTimeItem clock(3, 3, 163, 35);
    clock.timeFlag = kClockSingleLine;
    ByteVector dots = {7}, entries = {7};
    EXPECT_EQ(BuildAreaCardData(clock, dots, entries), 0);
    EXPECT_EQ(dots, ByteVector{7});
    EXPECT_EQ(entries, ByteVector{7});

    QImage image(170, 40, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        Surface surface(image);
        surface.SetClockTime(QDateTime(QDate(2024, 3, 10), QTime(12, 34, 56)));
        EXPECT_EQ(PlayAreaStep(clock, surface), 1);
        surface.Flush();
    }
    bool lit = false;
    for (int y = 0; y < image.height() && !lit; ++y) {
        for (int x = 0; x < image.width() && !lit; ++x)
            lit = (image.pixel(x, y) & 0xFFFFFF) != 0;
    }
    EXPECT_TRUE(lit);
}

}  // namespace
}  // namespace ledsign
