/*
 * Tests which clock styles fit a clock area. FitStyleMask returns a bitmask of styles 1 to 16 that
 * fit a width and height on a card type. CTimeItem::FitStyles picks one style and stores the mask.
 * FreeAreaOrigin and ClockStyleCode map a style flag to a position next to the clock and to the
 * card's style code.
 */
#include "model/clock_style.h"

#include <gtest/gtest.h>

#include "model/clock_area.h"
#include "model/screen_params.h"

namespace ledsign {
namespace {

TEST(ClockStyleTest, FittingMasks) {
    const struct {
        int width, height, cardType, mask;
    } cases[] = {
        {160, 16, kCardKvS1, 1},
        {159, 16, kCardKvS1, 0},
        {160, 15, kCardKvS1, 0},
        {112, 32, kCardKvS1, 2 | 4},
        {80, 48, kCardKvS1, 4 | 16},
        {112, 48, kCardKvS1, 2 | 4 | 8 | 16},
        {160, 48, kCardKvS1, 1 | 2 | 4 | 8 | 16},
        {256, 64, kCardKvS3, 2 | 4 | 8 | 16},
        {160, 16, kCardKvS3, 0},
        {79, 64, kCardKvS1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FitStyleMask(c.width, c.height, c.cardType), c.mask)
            << c.width << "x" << c.height << " card " << c.cardType;
    }
}

TEST(ClockStyleTest, FitStylesPicksLowestAndSetsMask) {
    CTimeItem clock(3, 3, 3 + 112, 3 + 48);
    // For 112x48 the mask is 2|4|8|16 and the lowest set bit, 2, is chosen. At 64x64 nothing fits,
    // so the result is 0 and timeFlag is cleared.
    EXPECT_EQ(clock.FitStyles(kCardKvS1), 2);
    EXPECT_EQ(clock.styleMask, 2 | 4 | 8 | 16);
    CTimeItem tiny(3, 3, 3 + 64, 3 + 64);
    EXPECT_EQ(tiny.FitStyles(kCardKvS1), 0);
    EXPECT_EQ(tiny.timeFlag, 0);
}

TEST(ClockStyleTest, OriginsAndCardCodes) {
    const struct {
        int flag;
        QPoint origin;  // for a clock at (3, 3)
        int code;
    } cases[] = {
        {1, {3, 19}, 4},  {2, {115, 3}, 3},     {4, {83, 3}, 5},
        {8, {115, 3}, 2}, {16, {83, 3}, 6},     {0, {3, 3}, 4},
        {32, {3, 3}, 4},  {2 | 8, {115, 3}, 3}, {4 | 1, {3, 19}, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FreeAreaOrigin(c.flag, 3, 3), c.origin) << c.flag;
        EXPECT_EQ(ClockStyleCode(c.flag), c.code) << c.flag;
    }
}

}  // namespace
}  // namespace ledsign
