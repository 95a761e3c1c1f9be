// The screen size limits of each card model: the settings dialog's range table, and the check
// that refuses a screen the card cannot drive before anything is compiled.
#include "render/card_ranges.h"

#include <gtest/gtest.h>

#include <utility>

#include "model/screen_params.h"

namespace ledsign {
namespace {

TEST(CardRangesTest, HmaxIsTheLargestMultipleOf16WithinTheDotLimit) {
    const std::pair<int, int> cases[] = {
        {1024, 64},
        {512, 128},
        {768, 80},
        {32, 2048},
        {4096, 16},
        {5000, 0},
        // No width to divide by: the tallest screen any card drives.
        {0, kTallestScreen},
        {-32, kTallestScreen},
    };
    for (const auto& [width, hmax] : cases)
        EXPECT_EQ(Hmax(width), hmax) << "width " << width;
}

TEST(CardRangesTest, EachModelClampsTheStoredSizeAndNamesItsRange) {
    struct Case {
        int model, scan, width, height;
        SpinRange widthSpin, heightSpin;
        int shownWidth, shownHeight;
        const char* text;
    };
    const Case cases[] = {
        {kCardKvS1, 49, 1024, 256, {1, 16}, {1, 8}, 512, 128, "KV-S1卡控制范围：32*16--512*128"},
        {kCardKvS2, 49, 1024, 64, {1, 24}, {1, 8}, 768, 64, "KV-S2卡控制范围：32*16--768*128"},
        {kCardKvS3, 8, 2048, 200, {1, 32}, {1, 8}, 1024, 128, "KV-S3卡控制范围：32*16--1024*128"},
        // KV-M1 limits the height by the clamped width: 2048 → 1024 → 64.
        {kCardKvM1, 49, 2048, 128, {1, 32}, {1, 4}, 1024, 64, "KV-M1卡控制范围：32*16--1024*64"},
        // ... and keeps 128 at 512 although its height spin ends at 64 dots.
        {kCardKvM1, 49, 512, 128, {1, 32}, {1, 4}, 512, 128, "KV-M1卡控制范围：32*16--1024*64"},
        // KV-M2 limits the height by the stored width before clamping: 2048 → 32.
        {kCardKvM2,
         16,
         2048,
         128,
         {1, 16},
         {1, 8},
         512,
         32,
         "KV-M2卡(室内)控制范围：32*16--512*128"},
        {kCardKvM2,
         49,
         768,
         128,
         {1, 32},
         {1, 4},
         768,
         80,
         "KV-M2卡(室外)控制范围：32*16--1024*64"},
        // A stored width of 0 must not fail.
        {kCardKvM1, 49, 0, 64, {1, 32}, {1, 4}, 0, 64, "KV-M1卡控制范围：32*16--1024*64"},
        {kCardKvM2, 16, 0, 256, {1, 16}, {1, 8}, 0, 128, "KV-M2卡(室内)控制范围：32*16--512*128"},
        // An unknown model limits nothing.
        {-1, 49, 4000, 300, {1, 32}, {1, 4}, 4000, 300, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " scan " << c.scan << ' '
                                        << c.width << 'x' << c.height);
        const CardRanges r = CardRangesFor(c.model, c.scan, c.width, c.height);
        EXPECT_EQ(r.widthSpin, c.widthSpin);
        EXPECT_EQ(r.heightSpin, c.heightSpin);
        EXPECT_EQ(r.shownWidth, c.shownWidth);
        EXPECT_EQ(r.shownHeight, c.shownHeight);
        EXPECT_EQ(r.rangeText, QString::fromUtf8(c.text));
    }
}

TEST(CardRangesTest, KvM2IndoorHeightTradesAgainstWidth) {
    EXPECT_TRUE(HeightLimitsWidth(kCardKvM2, 16));
    EXPECT_FALSE(HeightLimitsWidth(kCardKvM2, 8));
    EXPECT_FALSE(HeightLimitsWidth(kCardKvM1, 16));

    struct Case {
        int heightPosition, shownWidth;
        SpinRange widthSpin;
        int position, width;
    };
    const Case cases[] = {
        {8, 1024, {1, 16}, 16, 512},   // 128 dots high: at most 512 wide
        {4, 1024, {1, 32}, 32, 1024},  // 64 dots: the full 1024
        {1, 1024, {1, 32}, 32, 1024},  // never beyond 1024
        {8, 300, {1, 16}, 9, 288},     // a narrower width is kept, rounded down to a step
    };
    for (const Case& c : cases) {
        const WidthLimit limit = WidthLimitForHeight(c.heightPosition, c.shownWidth);
        EXPECT_EQ(limit.widthSpin, c.widthSpin) << "height step " << c.heightPosition;
        EXPECT_EQ(limit.widthPosition, c.position) << "height step " << c.heightPosition;
        EXPECT_EQ(limit.width, c.width) << "height step " << c.heightPosition;
    }
}

TEST(CardRangesTest, ScanPositionsFollowTheListOrder) {
    const std::pair<int, int> cases[] = {{49, 0}, {50, 1}, {52, 2}, {51, 3},
                                         {8, 4},  {16, 5}, {7, 0},  {0, 0}};
    for (const auto& [code, position] : cases) {
        EXPECT_EQ(ScanModePosition(code), position) << "code " << code;
        if (code != 7 && code != 0) {
            EXPECT_EQ(kScanModeList[position].code, code);
        }
    }
}

TEST(CheckScreenSizeTest, RefusesWhatTheModelCannotDriveAndNamesItsRange) {
    struct Case {
        int model, scan, width, height;
        const char* refusal;  // empty: accepted
    };
    const Case cases[] = {
        {kCardKvS1, 49, 512, 128, ""},
        {kCardKvS1, 49, 1024, 128, "提示：屏幕尺寸超出KV-S1卡控制范围：32*16--512*128"},
        {kCardKvS1, 49, 256, 144, "提示：屏幕尺寸超出KV-S1卡控制范围：32*16--512*128"},
        {kCardKvS3, 8, 1024, 128, ""},
        {kCardKvS3, 8, 2048, 16, "提示：屏幕尺寸超出KV-S3卡控制范围：32*16--1024*128"},
        {kCardKvS3, 8, 1024, 256, "提示：屏幕尺寸超出KV-S3卡控制范围：32*16--1024*128"},
        // The KV-M cards trade height for width: 512 × 128 fits, 1024 × 128 does not.
        {kCardKvM1, 49, 512, 128, ""},
        {kCardKvM1, 49, 1024, 64, ""},
        {kCardKvM1, 49, 1024, 128, "提示：屏幕尺寸超出KV-M1卡控制范围：32*16--1024*64"},
        // Hmax(256) is 256, yet no card drives more than 128 rows.
        {kCardKvM1, 49, 256, 256, "提示：屏幕尺寸超出KV-M1卡控制范围：32*16--1024*64"},
        {kCardKvM2, 16, 512, 128, ""},
        // Indoor, the height spin widens the width spin: 65536 dots in all, 1024 wide at most.
        {kCardKvM2, 16, 1024, 64, ""},
        {kCardKvM2, 16, 768, 80, ""},
        {kCardKvM2, 16, 1024, 80, "提示：屏幕尺寸超出KV-M2卡(室内)控制范围：32*16--512*128"},
        {kCardKvM2, 16, 512, 144, "提示：屏幕尺寸超出KV-M2卡(室内)控制范围：32*16--512*128"},
        {kCardKvM2, 16, 1056, 32, "提示：屏幕尺寸超出KV-M2卡(室内)控制范围：32*16--512*128"},
        {kCardKvM2, 49, 768, 80, ""},
        {kCardKvM2, 49, 768, 96, "提示：屏幕尺寸超出KV-M2卡(室外)控制范围：32*16--1024*64"},
        // Below the smallest screen.
        {kCardKvS1, 49, 16, 16, "提示：屏幕尺寸超出KV-S1卡控制范围：32*16--512*128"},
        {kCardKvS1, 49, 64, 8, "提示：屏幕尺寸超出KV-S1卡控制范围：32*16--512*128"},
        {kCardKvS1, 49, 0, 0, "提示：屏幕尺寸超出KV-S1卡控制范围：32*16--512*128"},
        // Sizes off the dialog's steps fit while rows are whole bytes ...
        {kCardKvS1, 49, 104, 20, ""},
        // ... and not when the header's width in bytes would cut the row.
        {kCardKvS1, 49, 100, 20, "提示：屏幕宽度100点不是8的倍数，控制卡无法显示！"},
        // A model without a range: what the header can carry.
        {99, 49, 2040, 255, ""},
        {99, 49, 2048, 16, "提示：屏幕尺寸超出控制卡控制范围：32*16--2040*255"},
        {99, 49, 256, 256, "提示：屏幕尺寸超出控制卡控制范围：32*16--2040*255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " scan " << c.scan << ' '
                                        << c.width << 'x' << c.height);
        const CardLimitCheck check = CheckScreenSize(c.model, c.scan, c.width, c.height);
        EXPECT_EQ(static_cast<bool>(check), *c.refusal == '\0');
        EXPECT_EQ(check.message, QString::fromUtf8(c.refusal));
        if (!check) {
            EXPECT_EQ(check.status, CardLimitStatus::kScreenSize);
        }
    }
}

}  // namespace
}  // namespace ledsign
