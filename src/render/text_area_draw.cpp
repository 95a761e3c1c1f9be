// Drawing half of CText (placeholder: base behaviour until the rendering layer lands).
#include "model/text_area.h"
#include "render/surface.h"

namespace ledsign {

void CText::Draw(Surface&) {}
int CText::PlayStep(Surface&) {
    return 1;
}
void CText::ResetPlay() {
    bitmapsStale = true;
    pageIndex = 0;
    holdTicks = 0;
}
int CText::BuildCardData(ByteVector&, ByteVector&) {
    return 0;
}
int CText::RenderPage(Surface&, int) {
    return -1;
}

}  // namespace ledsign
