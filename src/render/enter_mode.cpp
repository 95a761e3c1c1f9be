/*
 * Keeps the effect list as one static table pairing each UTF-8 list name with its stored value, in
 * display order, and finds a name by value. QT_TRANSLATE_NOOP only marks each text for extraction
 * under the context "EnterMode". The table keeps the untranslated text, and EnterModeName returns
 * that text as it is.
 */
#include "render/enter_mode.h"

#include <QtGlobal>

namespace ledsign {

const std::array<EnterModeItem, kEnterModeCount>& EnterModeList() {
    // Built once, on the first call. The brace list must hold kEnterModeCount items, or the items
    // left over would be zero-initialised: null text and value 0.
    static const std::array<EnterModeItem, kEnterModeCount> list = {{
        {QT_TRANSLATE_NOOP("EnterMode", "立即显示"), kEnterImmediate},
        {QT_TRANSLATE_NOOP("EnterMode", "向左连续移动"), kEnterScrollLeft},
        {QT_TRANSLATE_NOOP("EnterMode", "向右连续移动"), kEnterScrollRight},
        {QT_TRANSLATE_NOOP("EnterMode", "向上连续移动"), kEnterScrollUp},
        {QT_TRANSLATE_NOOP("EnterMode", "向下连续移动"), kEnterScrollDown},
        {QT_TRANSLATE_NOOP("EnterMode", "向左移动"), kEnterMoveLeft},
        {QT_TRANSLATE_NOOP("EnterMode", "向右移动"), kEnterMoveRight},
        {QT_TRANSLATE_NOOP("EnterMode", "向上移动"), kEnterMoveUp},
        {QT_TRANSLATE_NOOP("EnterMode", "向下移动"), kEnterMoveDown},
        {QT_TRANSLATE_NOOP("EnterMode", "向左拉幕"), kEnterCurtainLeft},
        {QT_TRANSLATE_NOOP("EnterMode", "向右拉幕"), kEnterCurtainRight},
        {QT_TRANSLATE_NOOP("EnterMode", "从中间向两边拉幕"), kEnterCurtainFromMiddle},
        {QT_TRANSLATE_NOOP("EnterMode", "从两边向中间拉幕"), kEnterCurtainFromSides},
        {QT_TRANSLATE_NOOP("EnterMode", "向上拉幕"), kEnterCurtainUp},
        {QT_TRANSLATE_NOOP("EnterMode", "向下拉幕"), kEnterCurtainDown},
        {QT_TRANSLATE_NOOP("EnterMode", "向左百叶窗"), kEnterBlindsLeft},
        {QT_TRANSLATE_NOOP("EnterMode", "向右百叶窗"), kEnterBlindsRight},
        {QT_TRANSLATE_NOOP("EnterMode", "向上百叶窗"), kEnterBlindsUp},
        {QT_TRANSLATE_NOOP("EnterMode", "向下百叶窗"), kEnterBlindsDown},
        {QT_TRANSLATE_NOOP("EnterMode", "逐字飞入-推荐24号字"), kEnterFlyIn},
        {QT_TRANSLATE_NOOP("EnterMode", "闪烁"), kEnterBlink},
    }};
    return list;
}

QString EnterModeName(int mode) {
    // Linear search in display order: for example, value 17 matches the second item.
    for (const auto& item : EnterModeList()) {
        if (item.value == mode)
            return QString::fromUtf8(item.text);
    }
    // A value with no item, such as -1 or 21, gives a null QString.
    return {};
}

}  // namespace ledsign
