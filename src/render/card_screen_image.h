#pragma once
// Pictures of LED screens: a screen of a card image, or anything drawn on a Surface, shown the
// way the sign shows it — lit dots pure red on black, each dot enlarged to a square.
//
// Images are RGB32; one dot is scale × scale pixels. Call from one thread at a time (fonts).

#include <QDateTime>
#include <QImage>
#include <optional>

#include "render/card_image_decode.h"

namespace ledsign {

inline constexpr int kMaxDotScale = 32;
// From this scale on, dots are drawn with a one-pixel dark gap so they read as LEDs.
inline constexpr int kDotGapFromScale = 4;

// Screen index of the image, width × height dots, enlarged by scale (1 to kMaxDotScale).
// When clockTime is given and the screen's entry carries a clock code, the clock of that
// style is drawn into the blank band or column first, as the card draws it from its own
// clock. A null image when the screen does not exist.
QImage CardScreenImage(const DecodedCardImage& image, int index, int scale = 1,
                       std::optional<QDateTime> clockTime = std::nullopt);

// Enlarges an image of dots (a pixel that is not black is a lit dot) by scale.
QImage EnlargeDots(const QImage& dots, int scale);

}  // namespace ledsign
