#pragma once
// The enter effects of the animated preview, one 60 ms tick of a text area at a time.
//
// A tick fetches pages of the area into the two working bitmaps (TextPlayState) and copies
// parts of them onto the preview window, so that each page enters with the area's effect,
// stays for the still time and is followed by the next page. The state that carries an effect
// from tick to tick lives in the area: playRect (the moving edges), pageIndex, holdTicks,
// bitmapsStale and play.
//
// Coordinates: the window surface is in area coordinates (the area draws at its own rectangle
// and never outside it); working bitmaps and pages are W × H dots, origin at the top-left.
// The caller erases the window to black before every tick: a tick draws only what is lit.
// UI thread only.

#include "model/text_area.h"
#include "render/surface.h"

namespace ledsign {

// Where the effects get what they show: the area's pages and fly-in frames. A text area gives
// its rasterised text (text_area_play.h); tests give hand-made pages.
class PageSource {
  public:
    virtual ~PageSource() = default;
    // Draws page n into target (at least W × H, already black); returns n when the page
    // exists, the index of the last page (drawing nothing) when the text ends before page n,
    // and -1 when there is no text that can be laid out.
    virtual int Page(Surface& target, int n) = 0;
    // Draws fly-in frame n: the characters of the current row placed before character n on a,
    // character n at the left edge of b. See RenderFlyInFrame (text_area_play.h) for
    // the result.
    virtual int FlyInFrame(Surface& a, Surface& b, int n) = 0;
};

// Dots an edge travels per tick: moves, continuous moves, curtains and the flying character.
inline constexpr int kTravelStep = 4;
// Blinds open one dot per tick in bands of 16 dots.
inline constexpr int kBlindsStep = 1;
inline constexpr int kBlindsBand = 16;
// Width of one fly-in slot.
inline constexpr int kFlyInSlot = 32;
// How long the blink effect shows its page at the start of a tick.
inline constexpr int kBlinkFlashMs = 20;

// Ticks of still time for stillTime seconds, truncated: 0, 16, 33, 50, 66, … for 0, 1, 2, 3, 4 s.
int StillTicks(int stillTime);

// Performs one tick of text's enter effect on window. Returns 1 when this tick ended the
// area's cycle (every page shown; playRect, pageIndex and holdTicks are back at the start),
// else 0. An effect outside 0–20, and the fly-in in an area narrower than one slot, draw
// nothing and never end a cycle. An area without dots ends its cycle at every tick.
int PlayEnterEffect(CText& text, Surface& window, PageSource& pages);

}  // namespace ledsign
