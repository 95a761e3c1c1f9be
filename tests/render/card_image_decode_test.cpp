// Reading a card image back, and drawing its screens as the sign shows them.
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "model/clock_area.h"
#include "model/clock_style.h"
#include "render/card_image.h"
#include "render/card_image_decode.h"
#include "render/card_screen_image.h"
#include "render/screen_entry.h"

namespace ledsign {
namespace {

// A 32 × 16 image of two screens: screen 0 lights dot (0, 0) and dot (31, 15); screen 1 is
// blank with a style-1 clock.
struct SmallImage {
    // The 16-byte header followed by one 10-byte entry per screen, 36 bytes in all for two
    // screens.
    ByteVector param;
    // Each screen is 32 × 16 / 8 = 64 bytes, a set bit being dark. 0x7F clears the top bit of byte
    // 0, which is dot (0, 0). Byte 63 is row 15 (4 bytes per row, 15 × 4 = 60), byte 3, and its
    // cleared low bit is x = 31.
    ByteVector dots;

    explicit SmallImage(bool inverted = false) {
        ScreenParams screen;
        screen.Width = 32;
        screen.Height = 16;
        screen.DataReversed = inverted ? 1 : 0;
        param = MakeImageHeader(2, screen);
        AppendScreenEntry(param, 17, 10, 3);
        AppendClockOnlyEntry(param, ClockStyleCode(kClockSingleLine));
        dots.assign(2 * 64, 0xFF);
        dots[0] = 0x7F;   // (0, 0)
        dots[63] = 0xFE;  // (31, 15)
        // Inverted storage flips every bit. The decoder reads dataReversed from the header and
        // undoes the flip, so the expected dots are the same.
        if (inverted)
            InvertDots(dots);
    }
};

TEST(DecodeCardImageTest, CompiledImage_RoundTrips) {
    for (bool inverted : {false, true}) {
        SCOPED_TRACE(inverted);
        const SmallImage small(inverted);
        const DecodedCardImage image = DecodeCardImage(small.param, small.dots);
        ASSERT_TRUE(image) << image.detail;
        EXPECT_EQ(image.header.screens, 2);
        EXPECT_EQ(image.header.width(), 32);
        EXPECT_EQ(image.header.height, 16);
        EXPECT_EQ(image.header.scanMode, 49);
        EXPECT_EQ(image.header.oe, 1);
        EXPECT_EQ(image.header.dataReversed, inverted ? 1 : 0);
        ASSERT_EQ(image.entries.size(), 2u);
        EXPECT_EQ(image.entries[0], (ScreenEntry{1, 1, 10, 10, 3, 1, 0}));
        EXPECT_EQ(image.entries[1], (ScreenEntry{1, 0, 10, 0, 0, 0, 4}));
        EXPECT_EQ(image.ScreenCount(), 2);
        EXPECT_EQ(image.ScreenDots(1).size(), 64u);
        // Inversion is undone: the sign shows the same dots either way.
        EXPECT_TRUE(image.DotLit(0, 0, 0));
        EXPECT_TRUE(image.DotLit(0, 31, 15));
        EXPECT_FALSE(image.DotLit(0, 1, 0));
        EXPECT_FALSE(image.DotLit(1, 0, 0));
    }
}

TEST(DecodeCardImageTest, PaddedStreams_IgnoreThePadding) {
    SmallImage small;
    small.param.resize(512, 0xFF);
    small.dots.resize(512, 0xFF);
    const DecodedCardImage image = DecodeCardImage(small.param, small.dots);
    EXPECT_TRUE(image) << image.detail;
    EXPECT_EQ(image.entries.size(), 2u);
    EXPECT_EQ(image.ScreenCount(), 2);
}

// The cut points follow the layout. 15 bytes is less than the 16-byte header. 35 bytes holds the
// first entry (16 + 10) but not all of the second. 127 dot bytes fill screen 0 (64 bytes) but
// leave screen 1 one byte short.
TEST(DecodeCardImageTest, TruncatedStreams_ReportWhatIsMissing) {
    const SmallImage small;
    struct Case {
        const char* name;
        size_t paramBytes, dotBytes;
        DecodeStatus status;
        size_t entries;
        int screens;
    } cases[] = {
        {"no param", 0, 128, DecodeStatus::kShortHeader, 0, 0},
        {"header cut", 15, 128, DecodeStatus::kShortHeader, 0, 0},
        {"second entry cut", 35, 128, DecodeStatus::kShortEntries, 1, 1},
        {"second bitmap cut", 36, 127, DecodeStatus::kShortDots, 2, 1},
        {"no dots", 36, 0, DecodeStatus::kShortDots, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedCardImage image = DecodeCardImage(std::span(small.param).first(c.paramBytes),
                                                       std::span(small.dots).first(c.dotBytes));
        EXPECT_EQ(image.status, c.status);
        EXPECT_FALSE(image.detail.empty());
        EXPECT_EQ(image.entries.size(), c.entries);
        EXPECT_EQ(image.ScreenCount(), c.screens);
        // The first screen index past the decoded count must give no dots and a null image.
        EXPECT_TRUE(image.ScreenDots(c.screens).empty());
        EXPECT_TRUE(CardScreenImage(image, c.screens).isNull());
    }
}

// A 0 × 0 screen takes 0 bytes, so the screen count must be 0 rather than the 10 dot bytes divided
// by a zero screen size.
TEST(DecodeCardImageTest, ZeroWidthHeader_HasNoScreensAndNoDivision) {
    ByteVector param(16 + 10, 0);
    param[0] = 1;  // one screen of 0 × 0
    const DecodedCardImage image = DecodeCardImage(param, ByteVector(10, 0));
    EXPECT_EQ(image.status, DecodeStatus::kShortDots);
    EXPECT_EQ(image.ScreenCount(), 0);
    EXPECT_FALSE(image.DotLit(0, 0, 0));
}

// The fixed seed makes every round reproducible. The screen count must never exceed the entries
// decoded, and any query, in range or not, must stay inside the buffers.
TEST(DecodeCardImageTest, RandomBytes_NeverReadOutOfBounds) {
    QRandomGenerator random(1234);
    for (int round = 0; round < 300; ++round) {
        ByteVector param(random.bounded(80));
        ByteVector dots(random.bounded(700));
        for (auto& b : param)
            b = static_cast<uint8_t>(random.bounded(256));
        for (auto& b : dots)
            b = static_cast<uint8_t>(random.bounded(256));
        if (param.size() > 2) {
            param[1] = static_cast<uint8_t>(random.bounded(5));  // small screens, so some fit
            param[2] = static_cast<uint8_t>(random.bounded(40));
        }
        const DecodedCardImage image = DecodeCardImage(param, dots);
        const int count = image.ScreenCount();
        ASSERT_LE(static_cast<size_t>(count), image.entries.size());
        // Running from -1 to count also queries one index on each side of the valid range. The
        // DotLit at x = width lies one column outside the screen.
        for (int i = -1; i <= count; ++i) {
            const auto screen = image.ScreenDots(i);
            // A screen's dots are empty exactly when its index is out of range or the header gives
            // a zero screen size.
            ASSERT_EQ(screen.empty(), i < 0 || i >= count || image.ScreenBytes() == 0);
            image.DotLit(i, 0, 0);
            image.DotLit(i, image.header.width() - 1, image.header.height - 1);
            image.DotLit(i, image.header.width(), 0);
        }
    }
}

// Every known style must come back from its code. The codes 0, 7 and 255 are unknown and give 0.
TEST(ClockStyleFromCodeTest, InvertsClockStyleCode) {
    for (int style : kAllClockStyles)
        EXPECT_EQ(ClockStyleFromCode(ClockStyleCode(style)), style);
    EXPECT_EQ(ClockStyleFromCode(0), 0);
    EXPECT_EQ(ClockStyleFromCode(7), 0);
    EXPECT_EQ(ClockStyleFromCode(255), 0);
}

// The mask drops the alpha byte so pixels compare as plain RGB.
QRgb At(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

// At scale 3 each dot is a solid 3 × 3 block, giving 96 × 48. At scale 5 each dot is a 4 × 4 lamp
// with a one-pixel gap. Dot (31, 15) therefore starts at (155, 75), and pixels 4 and 9 in each
// direction stay dark.
TEST(CardScreenImageTest, LitDotsAreRedSquaresOnBlack) {
    const SmallImage small;
    const DecodedCardImage decoded = DecodeCardImage(small.param, small.dots);
    const QImage one = CardScreenImage(decoded, 0);
    ASSERT_EQ(one.size(), QSize(32, 16));
    EXPECT_EQ(At(one, 0, 0), 0xFF0000u);
    EXPECT_EQ(At(one, 31, 15), 0xFF0000u);
    EXPECT_EQ(At(one, 1, 0), 0u);

    const QImage three = CardScreenImage(decoded, 0, 3);  // solid 3 × 3 squares
    ASSERT_EQ(three.size(), QSize(96, 48));
    EXPECT_EQ(At(three, 2, 2), 0xFF0000u);
    EXPECT_EQ(At(three, 3, 0), 0u);

    const QImage five = CardScreenImage(decoded, 0, 5);  // 4 × 4 lamps with a dark gap
    EXPECT_EQ(At(five, 3, 3), 0xFF0000u);
    EXPECT_EQ(At(five, 4, 0), 0u);
    EXPECT_EQ(At(five, 0, 4), 0u);
    EXPECT_EQ(At(five, 155, 75), 0xFF0000u);
}

// Every dot is dark and the only entry is a clock. Without a time nothing is lit. With a time, the
// single-line clock may light only the top 16 rows.
TEST(CardScreenImageTest, ClockTime_DrawsTheClockIntoItsBandOnly) {
    ScreenParams screen;
    screen.Width = 160;
    screen.Height = 32;
    ByteVector param = MakeImageHeader(1, screen);
    AppendClockOnlyEntry(param, ClockStyleCode(kClockSingleLine));
    const ByteVector dots(160 * 32 / 8, 0xFF);
    const DecodedCardImage decoded = DecodeCardImage(param, dots);

    const QImage blank = CardScreenImage(decoded, 0);
    const QImage clock =
        CardScreenImage(decoded, 0, 1, QDateTime(QDate(2024, 1, 7), QTime(9, 5, 9)));
    int litInBand = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 160; ++x) {
            EXPECT_EQ(At(blank, x, y), 0u);
            if (y >= 16)
                ASSERT_EQ(At(clock, x, y), 0u) << x << "," << y;
            else if (At(clock, x, y) == 0xFF0000u)
                ++litInBand;
        }
    }
    // Over 100 lit pixels shows that digits were drawn, not a stray dot.
    EXPECT_GT(litInBand, 100);
}

}  // namespace
}  // namespace ledsign
