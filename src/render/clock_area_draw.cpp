// Drawing half of CTimeItem (placeholder until the rendering layer lands).
#include "model/clock_area.h"
#include "render/surface.h"

namespace ledsign {

void CTimeItem::Draw(Surface& surface) {
    DrawAt(surface, QDateTime::currentDateTime());
}
int CTimeItem::PlayStep(Surface& surface) {
    Draw(surface);
    return 1;
}
void CTimeItem::DrawAt(Surface&, const QDateTime&) const {}

}  // namespace ledsign
