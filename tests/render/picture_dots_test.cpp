// Pictures as dots: decoding, size, threshold and dithering, and pictures laid out with the
// text of an area through its pages, its card data and its enter effects.
#include <gtest/gtest.h>

#include <QBuffer>
#include <string>
#include <vector>

#include "picture_fixture.h"
#include "render/enter_mode.h"
#include "render/picture_dots.h"
#include "render/text_area_play.h"
#include "render/text_play_state.h"
#include "text_area_fixture.h"

namespace ledsign {
namespace {

// MakeDots leaves unlit dots fully transparent, so any nonzero alpha counts as a lit dot.
int LitCount(const QImage& dots) {
    int lit = 0;
    for (int y = 0; y < dots.height(); ++y) {
        for (int x = 0; x < dots.width(); ++x)
            lit += qAlpha(dots.pixel(x, y)) != 0 ? 1 : 0;
    }
    return lit;
}

// Precedence runs goal, then pixel size, then natural size. Scale percentages are applied next,
// and the result is fitted into the limit. A zero in the limit leaves that direction unbounded.
TEST(PictureDotSizeTest, GoalThenPixelsThenNatural_ScaledAndFitted) {
    struct Case {
        int goalW, goalH, picW, picH, scaleX, scaleY;
        QSize natural, limit, expected;
    };
    // 600 × 300 twips giving 40 × 20 dots means 15 twips per dot here. The 99 × 99 pixel size is
    // ignored because a goal is set.
    const std::vector<Case> cases = {
        {600, 300, 99, 99, 100, 100, {7, 7}, {0, 0}, {40, 20}},        // goal in twips
        {0, 0, 30, 10, 100, 100, {7, 7}, {0, 0}, {30, 10}},            // pixels
        {0, 0, 0, 0, 100, 100, {12, 6}, {0, 0}, {12, 6}},              // natural
        {0, 0, 30, 10, 50, 200, {7, 7}, {0, 0}, {15, 20}},             // scale percent
        {0, 0, 400, 300, 100, 100, {7, 7}, {0, 128}, {171, 128}},      // fitted to the height
        {0, 0, 400, 100, 100, 100, {7, 7}, {200, 128}, {200, 50}},     // and to the width
        {0, 0, 4000, 3000, 100, 100, {7, 7}, {512, 128}, {171, 128}},  // a photo
        {0, 0, 1, 1000, 100, 100, {7, 7}, {0, 16}, {1, 16}},           // never below one dot
    };
    for (const Case& c : cases) {
        RtfPicture picture;
        picture.goalWidthTwips = c.goalW;
        picture.goalHeightTwips = c.goalH;
        picture.pixelWidth = c.picW;
        picture.pixelHeight = c.picH;
        picture.scaleX = c.scaleX;
        picture.scaleY = c.scaleY;
        EXPECT_EQ(PictureDotSize(picture, c.natural, c.limit), c.expected)
            << c.picW << "x" << c.picH << " in " << c.limit.width() << "x" << c.limit.height();
    }
}

TEST(MakeDotsTest, Threshold_LitWhereBrightInvertSwapsTransparentStaysDark) {
    // The white 4 × 4 box in an 8 × 8 black image lights 16 of the 64 dots by default.
    const QImage box = test::BoxImage(8, 8, QRect(2, 2, 4, 4));
    const QImage dots = MakeDots(box, box.size(), {});
    EXPECT_EQ(LitCount(dots), 16);
    // A lit dot is opaque red.
    EXPECT_EQ(dots.pixel(2, 2), 0xFFFF0000u);
    EXPECT_EQ(qAlpha(dots.pixel(0, 0)), 0);
    // With invert on, the 48 black dots are lit instead of the 16 white ones.
    EXPECT_EQ(LitCount(MakeDots(box, box.size(), {DotOptions::kThreshold, 128, true})), 48);

    QImage clear(8, 8, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    // A fully transparent image lights nothing, even when inverted.
    EXPECT_EQ(LitCount(MakeDots(clear, clear.size(), {DotOptions::kThreshold, 128, true})), 0);

    QImage grey(8, 8, QImage::Format_RGB32);
    grey.fill(qRgb(100, 100, 100));
    // Grey 100 against threshold 100 lights all 64 dots, while threshold 101 lights none. A dot is
    // therefore lit when its level is at least the threshold.
    EXPECT_EQ(LitCount(MakeDots(grey, grey.size(), {DotOptions::kThreshold, 100, false})), 64);
    EXPECT_EQ(LitCount(MakeDots(grey, grey.size(), {DotOptions::kThreshold, 101, false})), 0);
}

TEST(MakeDotsTest, Dithering_LightsAShareOfDotsThatFollowsTheGreyLevel) {
    for (const DotOptions::Method method : {DotOptions::kOrdered, DotOptions::kDiffusion}) {
        for (const int level : {64, 128, 192}) {
            QImage grey(64, 64, QImage::Format_RGB32);
            grey.fill(qRgb(level, level, level));
            const int lit = LitCount(MakeDots(grey, grey.size(), {method, 128, false}));
            // Of 4096 dots, the lit share should follow level / 255. For level 128 that is about
            // 2056 dots, and the tolerance of 3 % of 4096 is about 123 dots.
            const double expected = 4096.0 * level / 255;
            EXPECT_NEAR(lit, expected, 4096 * 0.03) << "method " << method << " level " << level;
        }
    }
}

TEST(DecodePictureTest, KindsDamageAndBounds) {
    const QImage box = test::BoxImage(6, 4, QRect(1, 1, 2, 2));
    PictureStatus status;
    EXPECT_EQ(DecodePicture(test::PngPicture(box), &status).size(), QSize(6, 4));
    EXPECT_EQ(status, PictureStatus::kDecoded);

    // A device-independent bitmap is a BMP file without its first 14 bytes.
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    box.save(&buffer, "BMP");
    RtfPicture dib;
    dib.kind = RtfPicture::kDib;
    dib.data = bmp.mid(14).toStdString();
    const QImage fromDib = DecodePicture(dib, &status);
    EXPECT_EQ(status, PictureStatus::kDecoded);
    EXPECT_EQ(fromDib.convertToFormat(QImage::Format_RGB32), box);

    RtfPicture damaged = test::PngPicture(box);
    // Cutting the PNG data to 20 bytes leaves it undecodable, so decoding gives a null image and
    // kUndecodable.
    damaged.data.resize(20);
    EXPECT_TRUE(DecodePicture(damaged, &status).isNull());
    EXPECT_EQ(status, PictureStatus::kUndecodable);

    RtfPicture metafile = damaged;
    // An unsupported kind reports kUnsupported whatever its data holds.
    metafile.kind = RtfPicture::kUnsupported;
    DecodePicture(metafile, &status);
    EXPECT_EQ(status, PictureStatus::kUnsupported);

    // Small data that would decode to more pixels than allowed is refused before decoding.
    QImage huge(4200, 4200, QImage::Format_Mono);
    huge.fill(0);
    const RtfPicture bomb = test::PngPicture(huge);
    ASSERT_LT(bomb.data.size(), kMaxPictureBytes);
    EXPECT_TRUE(DecodePicture(bomb, &status).isNull());
    EXPECT_EQ(status, PictureStatus::kTooLarge);
    // The dot cache refuses the oversized picture too, returning no dots.
    EXPECT_EQ(CachedPictureDots(bomb, {512, 128}), nullptr);
}

// PictureText wraps the written group in the fixture's 12-point document, between the given text.
std::string PictureText(const std::string& before, const RtfPicture& picture,
                        const std::string& after) {
    return test::DocumentWithPicture(before, WritePictureGroup(picture), after);
}

// The 10 × 40 picture is scaled to the 20-row height, half its size, which makes it 5 wide
// (columns 0–4).
TEST(PictureLayoutTest, SingleLine_PictureAdvancesByItsWidthCentredAndFittedToTheHeight) {
    // A 10 × 40 white bar shown 10 × 40 dots, in a 20-high area: made 5 × 20.
    const RtfPicture bar = test::PngPicture(test::BoxImage(10, 40, QRect(0, 0, 10, 40)));
    auto area = test::MakeTextArea(kAreaSingleLine, 64, 20, PictureText("", bar, ""));
    const test::RenderedPage page = test::RenderPageImage(*area, 0);
    EXPECT_EQ(page.result, 0);
    EXPECT_EQ(test::LitColumns(page.image), test::Span(0, 4));
    EXPECT_EQ(test::LitRows(page.image), test::Span(0, 19));

    // Two pictures side by side; a smaller one is centred vertically.
    const RtfPicture dot = test::PngPicture(test::BoxImage(4, 4, QRect(0, 0, 4, 4)));
    area->SetRichTextBytes(
        test::DocumentWithPicture("", WritePictureGroup(bar) + WritePictureGroup(dot), ""));
    const test::RenderedPage both = test::RenderPageImage(*area, 0);
    // The 4 × 4 dot is not scaled and follows the bar at columns 5–8. Centred in 20 rows, its top
    // is at (20 − 4) / 2 = 8, so column 6 is lit at row 8 but not at row 7.
    EXPECT_EQ(test::LitColumns(both.image), test::Span(0, 8));
    EXPECT_TRUE(test::IsLit(both.image, 6, 8));
    EXPECT_FALSE(test::IsLit(both.image, 6, 7));
}

TEST(PictureLayoutTest, SingleLine_WidePictureRunsOnOverPagesLikeText) {
    // 100 dots of stripes in a 40-wide area: pages show columns 0–39, 40–79, 80–99.
    QImage stripes(100, 8, QImage::Format_RGB32);
    stripes.fill(Qt::black);
    // Stripes are one column wide at x = 0, 10, …, 90.
    for (int x = 0; x < 100; x += 10)
        QPainter(&stripes).fillRect(QRect(x, 0, 1, 8), Qt::white);
    auto area =
        test::MakeTextArea(kAreaSingleLine, 40, 8, PictureText("", test::PngPicture(stripes), ""));
    // Page 1 covers columns 40–79, so its stripes at 40–70 land at 0–30. Page 2 covers 80–99, so
    // its stripes at 80 and 90 land at 0 and 10.
    const std::vector<std::set<int>> expected = {{0, 10, 20, 30}, {0, 10, 20, 30}, {0, 10}};
    for (int n = 0; n < 3; ++n) {
        const test::RenderedPage page = test::RenderPageImage(*area, n);
        EXPECT_EQ(page.result, n);
        EXPECT_EQ(test::LitColumns(page.image), expected[n]) << "page " << n;
    }
    // Asking for page 3 of three is expected to give the last page, 2.
    EXPECT_EQ(test::RenderPageImage(*area, 3).result, 2);
}

TEST(PictureLayoutTest, MultiLine_PictureWrapsAndRaisesTheLine) {
    // A 30 × 30 picture after text that fills most of a 40-wide line goes to the next line,
    // which is as high as the picture; the picture is fitted into the 40 × 30 area.
    const RtfPicture square = test::PngPicture(test::BoxImage(60, 60, QRect(0, 0, 60, 60)));
    // The 60 × 60 picture is fitted to the 30-row height as 30 × 30 and drawn from the area's top
    // left corner.
    auto area = test::MakeTextArea(kAreaMultiLine, 40, 30, PictureText("", square, ""));
    const test::RenderedPage alone = test::RenderPageImage(*area, 0);
    EXPECT_EQ(test::LitColumns(alone.image), test::Span(0, 29));
    EXPECT_EQ(test::LitRows(alone.image), test::Span(0, 29));

    area->SetRichTextBytes(PictureText("\\fs24 AB", square, ""));
    EXPECT_EQ(test::RenderPageImage(*area, 0).result, 0);
    const test::RenderedPage second = test::RenderPageImage(*area, 1);
    EXPECT_EQ(second.result, 1);
    EXPECT_EQ(test::LitColumns(second.image), test::Span(0, 29));
}

// The ellipse picture is 90 dots wide, and it is placed between two letters, so a 64-wide area
// needs at least two pages.
TEST(PictureLayoutTest, CardData_EqualsThePagesAndTheScreenView) {
    QImage art(90, 16, QImage::Format_RGB32);
    art.fill(Qt::black);
    QPainter(&art).drawEllipse(QRect(2, 2, 80, 12));
    const std::string text = PictureText("\\fs24 A", test::PngPicture(art), "B");
    for (const int type : {kAreaSingleLine, kAreaMultiLine}) {
        auto area = test::MakeTextArea(type, 64, 16, text);
        ByteVector dots;
        ByteVector entries;
        const int pages = BuildTextCardData(*area, dots, entries);
        ASSERT_GE(pages, 2) << "type " << type;
        ByteVector pageByPage;
        for (int n = 0; n < pages; ++n) {
            const test::RenderedPage page = test::RenderPageImage(*area, n);
            // The card data must be exactly the bits of each rendered page appended in order.
            AppendPageBits(page.image, 64, 16, pageByPage);
        }
        EXPECT_TRUE(dots == pageByPage) << "type " << type;

        // The screen view draws page 0 in place.
        QImage view(80, 40, QImage::Format_RGB32);
        Surface surface(view);
        surface.FillBlack();
        DrawTextArea(*area, surface);
        surface.Flush();
        // The screen view draws the area at its own left and top within a larger image. The copy
        // taken there must match page 0.
        EXPECT_EQ(view.copy(area->left, area->top, 64, 16), test::RenderPageImage(*area, 0).image);
    }
}

class PictureEffectTest : public ::testing::TestWithParam<int> {};

// Every effect shows the picture: at some tick of its cycle the area's dots are lit.
TEST_P(PictureEffectTest, PictureAppearsInTheArea) {
    const RtfPicture logo = test::PngPicture(test::BoxImage(24, 24, QRect(4, 4, 16, 16)));
    auto area = test::MakeTextArea(kAreaSingleLine, 64, 32, PictureText("", logo, ""));
    area->EnterMode = GetParam();
    area->EnterSpeed = 1;
    area->StillTime = 0;
    QImage window(80, 48, QImage::Format_RGB32);
    int mostLit = 0;
    for (int tick = 0; tick < 400; ++tick) {
        Surface surface(window);
        surface.FillBlack();
        // A nonzero return means the cycle has ended, so the loop stops after measuring that tick.
        const int ended = PlayTextStep(*area, surface);
        surface.Flush();
        // The count is of lit columns, not dots, which is enough to show that some of the picture
        // appeared.
        int lit = static_cast<int>(test::LitColumns(window).size());
        // Blink shows its page only in a flash at the start of a tick.
        if (area->play && area->play->flash)
            lit += static_cast<int>(test::LitColumns(area->play->flash->image).size());
        mostLit = std::max(mostLit, lit);
        if (ended)
            break;
    }
    EXPECT_GT(mostLit, 0) << "effect " << GetParam();
}

// Range(0, 21) runs enter modes 0 to 20, one test each.
INSTANTIATE_TEST_SUITE_P(EveryEffect, PictureEffectTest, ::testing::Range(0, 21));

}  // namespace
}  // namespace ledsign
