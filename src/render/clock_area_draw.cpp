// Drawing half of CTimeItem: the clock is drawn from its layout (clock_layout.h).
#include "model/clock_area.h"
#include "render/clock_layout.h"
#include "render/surface.h"

namespace ledsign {

void CTimeItem::Draw(Surface& surface) {
    DrawAt(surface, surface.ClockTime());
}

int CTimeItem::PlayStep(Surface& surface) {
    Draw(surface);
    return 1;
}

void CTimeItem::DrawAt(Surface& surface, const QDateTime& localTime) const {
    DrawClockItems(surface, ClockLayout(timeFlag, Rect(), localTime));
}

}  // namespace ledsign
