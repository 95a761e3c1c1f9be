#pragma once
// The fly-in effect's frames: characters placed one by one into 32-dot slots, left to right.
//
// The effect ignores the runs' fonts and draws every character in one bold 32-dot 宋体 face.
// Coordinates are dots with the origin at the top-left of the W × H working bitmaps.
// UI thread only.

#include <memory>
#include <string>
#include <vector>

#include "render/surface.h"

namespace ledsign {

// Bold 宋体 with a 32-dot cell: the face of every flying character.
FontRequest FlyInFont();

// Draws frame n of the fly-in for chars (line feeds are skipped) in an area of areaWidth ×
// areaHeight dots: the characters of the current row placed before character n on a, each
// vertically centred in its slot, and character n at the left edge of b. Neither surface is
// cleared first. Returns n when character n exists, the number of characters + 1 when they
// run out before it (a then holds the complete last row), and -1 when the area is narrower
// than one slot.
int DrawFlyInFrame(const std::u32string& chars, int areaWidth, int areaHeight, Surface& a,
                   Surface& b, int n);

// One flying item: a character, or a picture's dots (picture_dots.h, fitted to one slot's
// width and the area's height) that flies like a character.
struct FlyInItem {
    char32_t ch = 0;
    std::shared_ptr<const QImage> picture;
};
int DrawFlyInFrame(const std::vector<FlyInItem>& items, int areaWidth, int areaHeight, Surface& a,
                   Surface& b, int n);

}  // namespace ledsign
