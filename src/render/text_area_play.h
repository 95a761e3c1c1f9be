#pragma once
// A text area's animated preview: one 60 ms tick of its enter effect, fed by its own pages,
// and the frames of the fly-in effect.
//
// The window surface is in area coordinates; fly-in surfaces are W × H with the origin at the
// top-left. The state carried from tick to tick lives in the area (enter_effects.h).
// UI thread only.

#include "model/text_area.h"
#include "render/surface.h"

namespace ledsign {

// Advances and draws one tick of the area's enter effect on window, which the caller has
// erased; 1 when this tick ended the area's cycle, else 0.
int PlayTextStep(CText& area, Surface& window);

// Fly-in frame n for the preview: the characters of the current row placed before character n
// drawn on a (32-dot slots from the left), character n at b's left edge, in the fly-in face.
// Returns n, the character count + 1 when the text ends earlier, or -1 without usable rich
// text or when multi-line text has a run taller than the area (it has no pages either).
// Clears neither surface.
int RenderFlyInFrame(const CText& area, Surface& a, Surface& b, int n);

}  // namespace ledsign
