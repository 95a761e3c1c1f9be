/*
 * Maps each known card model to its screen and dot-stream capacity. It checks a compiled image
 * against that capacity and returns the first failing condition with a translated status message.
 */
#include "render/card_limits.h"

#include <QCoreApplication>
#include "model/screen_params.h"

namespace ledsign {

namespace {

constexpr int kSCardScreens = 255;
constexpr int kMCardScreens = 49;

}  // namespace

std::optional<CardLimits> LimitsForCard(int cardType) {
    switch (cardType) {
        case kCardKvS1:
        case kCardKvS2:
        case kCardKvS3:
            return CardLimits{kSCardScreens, 0x6E000};
        case kCardKvM1:
            return CardLimits{kMCardScreens, 0x7E00};
        case kCardKvM2:
            return CardLimits{kMCardScreens, 0x17E00};
        default:
            return std::nullopt;
    }
}

CardLimitCheck CheckCardLimits(int cardType, int screens, size_t dotBytes) {
    // Emptiness is checked before the model is looked up, so it is reported even for an unknown
    // card.
    if (screens <= 0)
        return {
            CardLimitStatus::kEmpty,
            QCoreApplication::translate("CardLimits", "提示：数据为空或者字体过大超出显示区域！")};
    const std::optional<CardLimits> limits = LimitsForCard(cardType);
    // An unknown card model accepts any non-empty image.
    if (!limits)
        return {};
    if (screens > limits->maxScreens) {
        return {CardLimitStatus::kTooManyScreens,
                limits->maxScreens == kSCardScreens
                    ? QCoreApplication::translate("CardLimits",
                                                  "提示：S卡最大支持255屏，请减少数据或增大屏幕！")
                    : QCoreApplication::translate(
                          "CardLimits", "提示：M1卡或M2卡最大支持49屏，请减少数据或增大屏幕！")};
    }
    if (dotBytes > limits->maxDotBytes)
        return {CardLimitStatus::kTooManyDots,
                QCoreApplication::translate("CardLimits", "提示：添加数据太多，请减少数据量！")};
    return {};
}

}  // namespace ledsign
