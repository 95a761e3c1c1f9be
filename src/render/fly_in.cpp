#include "render/fly_in.h"

#include "render/enter_effects.h"

namespace ledsign {

FontRequest FlyInFont() {
    FontRequest request;
    request.face = QStringLiteral("宋体");
    request.cellHeight = 32;
    request.bold = true;
    return request;
}

int DrawFlyInFrame(const std::u32string& chars, int areaWidth, int areaHeight, Surface& a,
                   Surface& b, int n) {
    if (areaWidth < kFlyInSlot)
        return -1;  // no slot: a row would never take a character
    a.SelectFont(FlyInFont());
    b.SelectFont(FlyInFont());
    int slotX = 0;
    int placed = 0;
    for (const char32_t ch : chars) {
        if (ch == U'\n')
            continue;
        const QString text = QString::fromUcs4(&ch, 1);
        const int y = (areaHeight - a.MeasureChar(ch).height()) / 2;
        if (slotX + kFlyInSlot > areaWidth) {
            // The row is full: the next character starts a new one.
            slotX = 0;
            a.FillBlack();
        }
        if (placed >= n) {
            b.DrawText(0, y, text);
            return n;
        }
        a.DrawText(slotX, y, text);
        ++placed;
        slotX += kFlyInSlot;
    }
    return placed + 1;
}

}  // namespace ledsign
