// The screen view without a window: its frame, the programs taking turns during the preview,
// the blink's flash as a phase of its tick, and the clock shown from the time it is given.
#include <gtest/gtest.h>

#include <vector>

#include "model/clock_area.h"
#include "model/text_area.h"
#include "render/enter_mode.h"
#include "render/preview_player.h"
#include "rtf_fixture.h"

namespace ledsign {
namespace {

using test::RichEditDocument;
using test::RtfText;

// Colours without alpha.
constexpr QRgb kYellow = 0xFFFF00;
// At drops the alpha byte, so these colours hold only RGB bits.
constexpr QRgb kRed = 0xFF0000;
constexpr QRgb kBlack = 0x000000;

// Masking with 0xFFFFFF strips the alpha that pixel() returns, so the result can be compared with
// the colour constants.
QRgb At(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

// QRect's bottom() and right() are inclusive: for QRect(3, 3, 64, 16), y runs from 3 to 18. Any
// pixel that is not black counts as lit.
bool AnyLit(const QImage& image, const QRect& rect) {
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (At(image, x, y) != kBlack)
                return true;
        }
    }
    return false;
}

// Wraps a model with the given screen size and adds programs with one area each.
struct Project {
    Project(int width, int height) {
        model.screen.Width = width;
        model.screen.Height = height;
    }
    ProgramNode* AddClockProgram() {
        ProgramNode* p = model.AddProgram();
        // A failed area creation is reported here, while the program is still returned.
        EXPECT_NE(p->CreateArea(kAreaClock), nullptr);
        return p;
    }
    // The text is wrapped as a rich edit document. The enter mode and still time decide how many
    // ticks the area's cycle lasts.
    CText* AddTextProgram(int mode, const QString& text, int stillTime = 0) {
        ProgramNode* p = model.AddProgram();
        auto* area = static_cast<CText*>(p->CreateArea(kAreaSingleLine));
        area->EnterMode = mode;
        area->StillTime = stillTime;
        area->SetRichTextBytes(RichEditDocument(RtfText(text)));
        return area;
    }
    ProjectModel model;
};

// A fixed date and time makes each clock paint repeat exactly.
QDateTime FixedTime(int hour, int minute, int second) {
    return QDateTime(QDate(2024, 3, 9), QTime(hour, minute, second));
}

// The programs shown by the next `ticks` paints.
std::vector<int> ShownPrograms(PreviewPlayer& player, int ticks) {
    // Each Paint advances the preview by one tick and reports which program it drew, or -1 for
    // none.
    std::vector<int> shown;
    for (int t = 0; t < ticks; ++t)
        shown.push_back(player.Paint().program);
    return shown;
}

// A 64 by 32 screen gives an 87 by 40 view. The LEDs start at (3, 3), leaving a 3-pixel band on
// the left and top, a 20-pixel band on the right (x 67 to 86) and a 5-pixel band at the bottom.
TEST(PreviewPlayerTest, View_IsScreenPlus23By8WithYellowBandsAndTheCaptionInTheRightBand) {
    Project project(64, 32);
    PreviewPlayer player(project.model, [] { return FixedTime(8, 0, 0); });
    const PreviewPaint paint = player.Paint();
    ASSERT_EQ(paint.phases.size(), 1u);
    EXPECT_EQ(paint.phases[0].durationMs, kPreviewTickMs);
    const QImage& view = paint.image();
    ASSERT_EQ(view.size(), QSize(64 + 23, 32 + 8));
    // The model has no programs, so the paint reports none and the LED area stays black.
    EXPECT_EQ(paint.program, -1);

    const QRect led(3, 3, 64, 32);
    const QRect captionBand(67, 3, 20, 37);
    // The split at y 19 is the band's top row, 3, plus 16 rows.
    int redAbove = 0;  // caption dots in the first 16 rows of the band, and below them
    int redBelow = 0;
    for (int y = 0; y < view.height(); ++y) {
        for (int x = 0; x < view.width(); ++x) {
            const QRgb p = At(view, x, y);
            if (led.contains(x, y)) {
                ASSERT_EQ(p, kBlack) << x << ", " << y << ": nothing is shown";
            } else if (p == kRed) {
                ASSERT_TRUE(captionBand.contains(x, y)) << x << ", " << y;
                (y < 19 ? redAbove : redBelow) += 1;
            } else {
                ASSERT_EQ(p, kYellow) << x << ", " << y;
            }
        }
    }
    // "预" above "览": both characters stand in the band, one above the other.
    EXPECT_GT(redAbove, 20);
    EXPECT_GT(redBelow, 20);
}

// Each clock holds for one tick, then comes one empty tick before the first program shows again.
TEST(PreviewPlayerTest, ThreeClockPrograms_EachOneTickThenOneEmptyTickThenTheFirstAgain) {
    Project project(160, 16);
    for (int i = 0; i < 3; ++i)
        project.AddClockProgram();
    PreviewPlayer player(project.model, [] { return FixedTime(8, 0, 0); });
    player.StartPreview();
    EXPECT_EQ(ShownPrograms(player, 6), (std::vector<int>{0, 1, 2, -1, 0, 1}));
}

TEST(PreviewPlayerTest, EmptyTick_ShowsOnlyTheFrame) {
    Project project(160, 16);
    project.AddClockProgram();
    PreviewPlayer player(project.model, [] { return FixedTime(8, 0, 0); });
    player.StartPreview();
    EXPECT_TRUE(AnyLit(player.Paint().image(), QRect(3, 3, 160, 16)));  // the clock
    // The second paint is the empty tick after the only program, so just the frame is drawn.
    EXPECT_FALSE(AnyLit(player.Paint().image(), QRect(3, 3, 160, 16)));
}

// A program with no areas still takes one tick before the next one shows.
TEST(PreviewPlayerTest, ProgramWithoutAreas_IsSkippedAfterOneTick) {
    Project project(160, 32);
    project.model.AddProgram();
    project.AddClockProgram();
    // No time function is given here, because no clock area is drawn.
    PreviewPlayer player(project.model);
    player.StartPreview();
    EXPECT_EQ(ShownPrograms(player, 4), (std::vector<int>{0, 1, -1, 0}));
}

// The immediate text takes 3 ticks. The move-left text takes 1 + 16 + 1 + 16 + 1 = 35 ticks, then
// comes the empty tick, then program 0 again, 40 ticks in all.
TEST(PreviewPlayerTest, TextProgram_StaysUntilItsAreaEndsItsCycle) {
    Project project(64, 16);
    project.AddTextProgram(kEnterImmediate, QStringLiteral("AB"));  // fetch, show, end
    project.AddTextProgram(kEnterMoveLeft, QStringLiteral("CD"));   // 1 + 16, dark page 1 + 16, end
    PreviewPlayer player(project.model);
    player.StartPreview();
    std::vector<int> expected = {0, 0, 0};
    expected.insert(expected.end(), 1 + 16 + 1 + 16 + 1, 1);
    expected.push_back(-1);
    expected.push_back(0);
    EXPECT_EQ(ShownPrograms(player, static_cast<int>(expected.size())), expected);
}

// With a still time of 1, the first paint is the fetch with a single phase. Each of the next 16
// ticks is split into a lit phase of 20 ms and a dark phase of 40 ms.
TEST(PreviewPlayerTest, BlinkTick_FlashesForTwentyMillisecondsThenTheAreaIsDark) {
    Project project(64, 16);
    project.AddTextProgram(kEnterBlink, QStringLiteral("ABCD"), 1);
    PreviewPlayer player(project.model);
    player.StartPreview();
    const QRect led(3, 3, 64, 16);
    const PreviewPaint fetch = player.Paint();
    EXPECT_EQ(fetch.phases.size(), 1u);
    for (int t = 0; t < 16; ++t) {
        const PreviewPaint paint = player.Paint();
        ASSERT_EQ(paint.phases.size(), 2u) << "tick " << t;
        EXPECT_EQ(paint.phases[0].durationMs, 20);
        EXPECT_EQ(paint.phases[1].durationMs, 40);
        EXPECT_TRUE(AnyLit(paint.phases[0].image, led));
        EXPECT_FALSE(AnyLit(paint.phases[1].image, led));
        // Both phases carry the frame.
        EXPECT_EQ(At(paint.phases[0].image, 0, 0), kYellow);
        EXPECT_EQ(At(paint.phases[1].image, 0, 0), kYellow);
    }
    EXPECT_EQ(player.Paint().phases.size(), 1u);  // the cycle ends
}

// Each player reads its own time function. Painting twice at the same time gives the same image,
// while a different time changes the clock.
TEST(PreviewPlayerTest, Clock_ShowsTheTimeThePlayerIsGiven) {
    Project project(160, 16);
    project.AddClockProgram();
    PreviewPlayer eight(project.model, [] { return FixedTime(8, 0, 0); });
    PreviewPlayer nine(project.model, [] { return FixedTime(9, 30, 15); });
    const QImage first = eight.Paint().image();
    // The same fixed time gives an identical second image.
    EXPECT_EQ(eight.Paint().image(), first);
    EXPECT_NE(nine.Paint().image(), first);
}

// Outside preview mode, Paint draws the model's current program. It reports index 0 here and draws
// nothing once currentProgram is null.
TEST(PreviewPlayerTest, StillPaint_DrawsTheCurrentProgramOrNothingWithoutOne) {
    Project project(64, 16);
    project.AddTextProgram(kEnterBlink, QStringLiteral("AB"));
    PreviewPlayer player(project.model);
    EXPECT_FALSE(player.previewMode());
    const PreviewPaint still = player.Paint();
    EXPECT_EQ(still.program, 0);
    EXPECT_TRUE(AnyLit(still.image(), QRect(3, 3, 64, 16)));
    project.model.currentProgram = nullptr;
    EXPECT_FALSE(AnyLit(player.Paint().image(), QRect(3, 3, 64, 16)));
}

// The curtain and scroll effects run for 40 ticks. A restart after StopPreview must repeat them
// image for image, so no effect state may carry over.
TEST(PreviewPlayerTest, RestartAfterStop_BeginsAtTheFirstProgramWithEffectsReset) {
    Project project(64, 16);
    project.AddTextProgram(kEnterCurtainFromMiddle, QStringLiteral("AB"), 1);
    project.AddTextProgram(kEnterScrollUp, QStringLiteral("CDEFGHIJKL"));
    PreviewPlayer player(project.model);
    player.StartPreview();
    std::vector<QImage> firstRun;
    for (int t = 0; t < 40; ++t)
        firstRun.push_back(player.Paint().image());
    player.StopPreview();
    EXPECT_FALSE(player.previewMode());
    // Stopping puts the preview index back on the first program.
    EXPECT_EQ(project.model.previewIndex, 0);
    player.StartPreview();
    for (int t = 0; t < 40; ++t)
        ASSERT_EQ(player.Paint().image(), firstRun[static_cast<size_t>(t)]) << "tick " << t;
}

}  // namespace
}  // namespace ledsign
