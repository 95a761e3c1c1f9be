// What each card model accepts, and the frame count shown before sending.
#include <gtest/gtest.h>

#include "model/screen_params.h"
#include "render/card_limits.h"

namespace ledsign {
namespace {

const QString kEmpty = QStringLiteral("提示：数据为空或者字体过大超出显示区域！");
const QString kSScreens = QStringLiteral("提示：S卡最大支持255屏，请减少数据或增大屏幕！");
const QString kMScreens = QStringLiteral("提示：M1卡或M2卡最大支持49屏，请减少数据或增大屏幕！");
const QString kTooMuch = QStringLiteral("提示：添加数据太多，请减少数据量！");

// S cards allow 255 screens and 450560 dot bytes, M1 allows 49 and 32256, and M2 allows 49 and
// 97792. Each case checks that the bound passes and that one more fails with the matching status
// and message.
TEST(CardLimitsTest, EachModel_AcceptsItsBoundsAndRefusesOneMore) {
    struct Case {
        int card;
        int maxScreens;
        size_t maxDots;
        const QString* screensMessage;
    } cases[] = {{kCardKvS1, 255, 450560, &kSScreens},
                 {kCardKvS2, 255, 450560, &kSScreens},
                 {kCardKvS3, 255, 450560, &kSScreens},
                 {kCardKvM1, 49, 32256, &kMScreens},
                 {kCardKvM2, 49, 97792, &kMScreens}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        // The check converts to true when accepted, and an accepted check carries an empty
        // message.
        EXPECT_TRUE(CheckCardLimits(c.card, c.maxScreens, c.maxDots));
        EXPECT_TRUE(CheckCardLimits(c.card, 1, c.maxDots).message.isEmpty());

        // 512 dot bytes fit every model, so only the screen count fails.
        const CardLimitCheck screens = CheckCardLimits(c.card, c.maxScreens + 1, 512);
        EXPECT_EQ(screens.status, CardLimitStatus::kTooManyScreens);
        EXPECT_EQ(screens.message, *c.screensMessage);

        const CardLimitCheck dots = CheckCardLimits(c.card, c.maxScreens, c.maxDots + 1);
        EXPECT_EQ(dots.status, CardLimitStatus::kTooManyDots);
        EXPECT_EQ(dots.message, kTooMuch);

        // Screens are checked before the size.
        EXPECT_EQ(CheckCardLimits(c.card, c.maxScreens + 1, c.maxDots + 1).status,
                  CardLimitStatus::kTooManyScreens);
    }
}

// Zero or negative screen counts are refused as empty on every model listed, including 99, which
// has no limits.
TEST(CardLimitsTest, NoScreens_RefusedAsEmptyOnEveryModel) {
    for (int card : {0, 1, 2, 3, 4, 99}) {
        const CardLimitCheck check = CheckCardLimits(card, 0, 0);
        EXPECT_EQ(check.status, CardLimitStatus::kEmpty) << card;
        EXPECT_EQ(check.message, kEmpty);
        EXPECT_EQ(CheckCardLimits(card, -1, 0).status, CardLimitStatus::kEmpty);
    }
}

// LimitsForCard has no value for an unknown model, so any positive screen count and any size pass.
TEST(CardLimitsTest, UnknownModel_IsNotLimited) {
    EXPECT_FALSE(LimitsForCard(5).has_value());
    EXPECT_TRUE(CheckCardLimits(5, 100000, 100000000));
    EXPECT_TRUE(CheckCardLimits(-1, 300, 1));
}

}  // namespace
}  // namespace ledsign
