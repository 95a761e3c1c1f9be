/*
 * Builds one fly-in frame per call. The string overload wraps each character as an item without a
 * picture and passes it on to the item overload. That overload places items 0 … n−1 into 32-dot
 * slots on a and draws item n at x 0 on b. Each call lays the rows out again from the first item,
 * so a frame depends only on n.
 */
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
    std::vector<FlyInItem> items;
    items.reserve(chars.size());
    for (const char32_t ch : chars)
        items.push_back({ch, nullptr});
    return DrawFlyInFrame(items, areaWidth, areaHeight, a, b, n);
}

int DrawFlyInFrame(const std::vector<FlyInItem>& items, int areaWidth, int areaHeight, Surface& a,
                   Surface& b, int n) {
    if (areaWidth < kFlyInSlot)
        return -1;  // no slot: a row would never take a character
    a.SelectFont(FlyInFont());
    b.SelectFont(FlyInFont());
    int slotX = 0;
    int placed = 0;
    for (const FlyInItem& item : items) {
        // A bare line feed takes no slot and is not counted, so n counts only the items that are
        // drawn.
        if (item.ch == U'\n' && !item.picture)
            continue;
        const QString text = QString::fromUcs4(&item.ch, 1);
        const int height = item.picture ? item.picture->height() : a.MeasureChar(item.ch).height();
        const int y = (areaHeight - height) / 2;
        // With a width of 100, the slots start at x 0, 32 and 64; the item at 96 would end at 128
        // > 100, so it starts a new row, and a is blackened to hold only that row.
        if (slotX + kFlyInSlot > areaWidth) {
            // The row is full: the next character starts a new one.
            slotX = 0;
            a.FillBlack();
        }
        Surface& target = placed >= n ? b : a;
        const int x = placed >= n ? 0 : slotX;
        if (item.picture)
            target.DrawDots(x, y, *item.picture);
        else
            target.DrawText(x, y, text);
        if (placed >= n)
            return n;
        ++placed;
        slotX += kFlyInSlot;
    }
    return placed + 1;
}

}  // namespace ledsign
