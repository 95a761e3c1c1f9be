#pragma once
// The clock area drawn from its layout (clock_layout.h), in area coordinates, pure red on
// black; the surface's font is restored afterwards. One thread at a time (fonts).

#include <QDateTime>

#include "model/clock_area.h"
#include "render/surface.h"

namespace ledsign {

// Draws the clock for the surface's clock time (the current local time unless one was set).
void DrawClockArea(const CTimeItem& clock, Surface& surface);

// Draws the clock for the given local time: the deterministic form, for tests and the card
// image viewer.
void DrawClockAreaAt(const CTimeItem& clock, Surface& surface, const QDateTime& localTime);

}  // namespace ledsign
