#pragma once
// TextPlayState: what a text area keeps between preview ticks besides its own counters
// (playRect, pageIndex, holdTicks, bitmapsStale): the two working bitmaps and the blink flash.
//
// Owned by the area (CText::play); created by the first tick after a reset and released by
// ResetPlay. UI thread only.

#include <QImage>
#include <QPoint>
#include <optional>

namespace ledsign {

// The part of a tick in which the blink effect shows its page before the area goes dark again.
// Recorded instead of waiting, so that a window or an exported animation can show both phases.
struct BlinkFlash {
    QPoint at;       // window position (area coordinates) of the image's top-left corner
    QImage image;    // what the area shows during the flash, W × H
    int durationMs;  // from the start of the tick
};

struct TextPlayState {
    QImage a;  // W × H: the page being revealed, or the outgoing page of a continuous move
    QImage b;  // W × H: the incoming page (moves, continuous moves, fly-in character)
    // Fly-in: b holds the character in flight (not so before the first one and while the last
    // row is held, when only a is shown).
    bool flyingInB = false;
    // Set by a blink tick that flashed; cleared at the start of every tick of the area.
    std::optional<BlinkFlash> flash;
};

}  // namespace ledsign
