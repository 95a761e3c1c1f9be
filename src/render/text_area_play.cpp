// Preview half of CText: the enter effects tick by tick and the fly-in frames.
#include <string>

#include "model/ansi_codec.h"
#include "model/text_area.h"
#include "render/enter_effects.h"
#include "render/fly_in.h"
#include "render/rich_text_reader.h"
#include "render/surface.h"
#include "render/text_play_state.h"

namespace ledsign {

namespace {

// The area's own text as the effects see it.
class AreaPages final : public PageSource {
  public:
    explicit AreaPages(CText& area) : area_(area) {}
    int Page(Surface& target, int n) override { return area_.RenderPage(target, n); }
    int FlyInFrame(Surface& a, Surface& b, int n) override {
        return area_.RenderFlyInFrame(a, b, n);
    }

  private:
    CText& area_;
};

}  // namespace

int CText::PlayStep(Surface& surface) {
    AreaPages pages(*this);
    return PlayEnterEffect(*this, surface, pages);
}

void CText::ResetPlay() {
    playRect = Rect();
    bitmapsStale = true;
    pageIndex = 0;
    holdTicks = 0;
    play.reset();
}

int CText::RenderFlyInFrame(Surface& a, Surface& b, int n) {
    RichTextReader reader(RichTextBytes());
    if (!reader.IsRichText())
        return -1;
    std::u32string chars;
    reader.PrepareScan();
    TextRun run;
    while (reader.NextRun(run) == RichTextReader::kRun)
        chars += FromAnsi(run.text).toStdU32String();
    reader.RewindScan();
    return DrawFlyInFrame(chars, Width(), Height(), a, b, n);
}

}  // namespace ledsign
