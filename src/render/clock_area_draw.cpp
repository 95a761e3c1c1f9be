/*
 * Draws a clock area by building its layout for a local time and drawing the items; DrawClockArea
 * takes the surface's clock time.
 */
#include "render/clock_area_draw.h"

#include "render/clock_layout.h"

namespace ledsign {

void DrawClockArea(const CTimeItem& clock, Surface& surface) {
    DrawClockAreaAt(clock, surface, surface.ClockTime());
}

void DrawClockAreaAt(const CTimeItem& clock, Surface& surface, const QDateTime& localTime) {
    DrawClockItems(surface, ClockLayout(clock.timeFlag, clock.Rect(), localTime));
}

}  // namespace ledsign
