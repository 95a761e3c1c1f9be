#include "render/enter_mode.h"

namespace ledsign {

const std::array<EnterModeItem, kEnterModeCount>& EnterModeList() {
    static const std::array<EnterModeItem, kEnterModeCount> list = {{
        {"立即显示", kEnterImmediate},
        {"向左连续移动", kEnterScrollLeft},
        {"向右连续移动", kEnterScrollRight},
        {"向上连续移动", kEnterScrollUp},
        {"向下连续移动", kEnterScrollDown},
        {"向左移动", kEnterMoveLeft},
        {"向右移动", kEnterMoveRight},
        {"向上移动", kEnterMoveUp},
        {"向下移动", kEnterMoveDown},
        {"向左拉幕", kEnterCurtainLeft},
        {"向右拉幕", kEnterCurtainRight},
        {"从中间向两边拉幕", kEnterCurtainFromMiddle},
        {"从两边向中间拉幕", kEnterCurtainFromSides},
        {"向上拉幕", kEnterCurtainUp},
        {"向下拉幕", kEnterCurtainDown},
        {"向左百叶窗", kEnterBlindsLeft},
        {"向右百叶窗", kEnterBlindsRight},
        {"向上百叶窗", kEnterBlindsUp},
        {"向下百叶窗", kEnterBlindsDown},
        {"逐字飞入-推荐24号字", kEnterFlyIn},
        {"闪烁", kEnterBlink},
    }};
    return list;
}

QString EnterModeName(int mode) {
    for (const auto& item : EnterModeList()) {
        if (item.value == mode)
            return QString::fromUtf8(item.text);
    }
    return {};
}

}  // namespace ledsign
