#include "render/card_ranges.h"

#include <algorithm>
#include <iterator>

#include <QCoreApplication>
#include "model/screen_params.h"

namespace ledsign {

namespace {

constexpr int kDotLimit = 65536;  // KV-M cards: width x height at most this many dots
constexpr int kIndoorScan = 16;   // KV-M2's indoor (1/16 scan) mode
constexpr int kWidestScreen = 1024;
// What the image header can carry for a model without a range: width / 8 and height in a
// byte each.
constexpr int kWidestEncodable = 255 * 8;
constexpr int kTallestEncodable = 255;
constexpr int kDotsPerByte = 8;

// The dialog keeps a size within its model's range unchanged.
bool WithinRange(int width, int height, const CardRanges& ranges) {
    if (width < kWidthStep || height < kHeightStep)
        return false;
    if (ranges.rangeText.isEmpty())
        return width <= kWidestEncodable && height <= kTallestEncodable;
    return height <= kTallestScreen && ranges.shownWidth == width && ranges.shownHeight == height;
}

// KV-M2 indoor: the dialog's height spin widens the width spin up to 65536 dots in all, so
// 1024 × 64 is as much its size as 512 × 128.
// The widest screen KV-M2 indoor drives at a height (dots, at least 1).
int WidestIndoor(int height) {
    return std::min(kDotLimit / height, kWidestScreen);
}

bool WithinIndoorDotLimit(int width, int height) {
    return width >= kWidthStep && height >= kHeightStep && height <= kTallestScreen &&
           width <= WidestIndoor(height);
}

}  // namespace

int ScanModePosition(int code) {
    for (int i = 0; i < static_cast<int>(std::size(kScanModeList)); ++i)
        if (kScanModeList[i].code == code)
            return i;
    return 0;
}

int Hmax(int width) {
    if (width <= 0)
        return kTallestScreen;
    return kDotLimit / width / kHeightStep * kHeightStep;
}

CardRanges CardRangesFor(int cardType, int scanMode, int width, int height) {
    CardRanges r;
    switch (cardType) {
        case kCardKvS1:
            r = {{1, 16},
                 {1, 8},
                 std::min(width, 512),
                 std::min(height, 128),
                 QCoreApplication::translate("CardRanges", "KV-S1卡控制范围：32*16--512*128")};
            break;
        case kCardKvS2:
            r = {{1, 24},
                 {1, 8},
                 std::min(width, 768),
                 std::min(height, 128),
                 QCoreApplication::translate("CardRanges", "KV-S2卡控制范围：32*16--768*128")};
            break;
        case kCardKvS3:
            r = {{1, 32},
                 {1, 8},
                 std::min(width, 1024),
                 std::min(height, 128),
                 QCoreApplication::translate("CardRanges", "KV-S3卡控制范围：32*16--1024*128")};
            break;
        case kCardKvM1: {
            // The height limit follows the width as shown, after clamping.
            const int shownWidth = std::min(width, 1024);
            r = {{1, 32},
                 {1, 4},
                 shownWidth,
                 std::min(height, Hmax(shownWidth)),
                 QCoreApplication::translate("CardRanges", "KV-M1卡控制范围：32*16--1024*64")};
            break;
        }
        case kCardKvM2:
            // Here the height limit follows the stored width, before clamping.
            if (scanMode == kIndoorScan)
                r = {{1, 16},
                     {1, 8},
                     std::min(width, 512),
                     std::min(height, Hmax(width)),
                     QCoreApplication::translate("CardRanges",
                                                 "KV-M2卡(室内)控制范围：32*16--512*128")};
            else
                r = {{1, 32},
                     {1, 4},
                     std::min(width, 1024),
                     std::min(height, Hmax(width)),
                     QCoreApplication::translate("CardRanges",
                                                 "KV-M2卡(室外)控制范围：32*16--1024*64")};
            break;
        default:
            r = {{1, 32}, {1, 4}, width, height, QString()};
            break;
    }
    return r;
}

bool HeightLimitsWidth(int cardType, int scanMode) {
    return cardType == kCardKvM2 && scanMode == kIndoorScan;
}

WidthLimit WidthLimitForHeight(int heightPosition, int shownWidth) {
    const int height = std::max(heightPosition, 1) * kHeightStep;
    const int widest = WidestIndoor(height);
    const int position = std::min(widest, shownWidth) / kWidthStep;
    return {{1, widest / kWidthStep}, position, position * kWidthStep};
}

CardLimitCheck CheckScreenSize(int cardType, int scanMode, int width, int height) {
    const CardRanges ranges = CardRangesFor(cardType, scanMode, width, height);
    const bool within = HeightLimitsWidth(cardType, scanMode) ? WithinIndoorDotLimit(width, height)
                                                              : WithinRange(width, height, ranges);
    if (!within) {
        const QString range =
            ranges.rangeText.isEmpty()
                ? QCoreApplication::translate("CardRanges", "控制卡控制范围：%1*%2--%3*%4")
                      .arg(kWidthStep)
                      .arg(kHeightStep)
                      .arg(kWidestEncodable)
                      .arg(kTallestEncodable)
                : ranges.rangeText;
        return {CardLimitStatus::kScreenSize,
                QCoreApplication::translate("CardRanges", "提示：屏幕尺寸超出") + range};
    }
    if (width % kDotsPerByte != 0)
        return {CardLimitStatus::kScreenSize,
                QCoreApplication::translate("CardRanges",
                                            "提示：屏幕宽度%1点不是8的倍数，控制卡无法显示！")
                    .arg(width)};
    return {};
}

}  // namespace ledsign
