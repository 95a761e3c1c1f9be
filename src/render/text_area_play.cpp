#include "render/text_area_play.h"

#include <string>
#include <vector>

#include "render/enter_effects.h"
#include "render/fly_in.h"
#include "render/picture_dots.h"
#include "render/rich_text_reader.h"
#include "render/run_text.h"
#include "render/text_area_draw.h"
#include "render/text_layout.h"

namespace ledsign {

namespace {

// The area's own text as the effects see it.
class AreaPages final : public PageSource {
  public:
    explicit AreaPages(CText& area) : area_(area) {}
    int Page(Surface& target, int n) override { return RenderTextPage(area_, target, n); }
    int FlyInFrame(Surface& a, Surface& b, int n) override {
        return RenderFlyInFrame(area_, a, b, n);
    }

  private:
    CText& area_;
};

}  // namespace

int PlayTextStep(CText& area, Surface& window) {
    AreaPages pages(area);
    return PlayEnterEffect(area, window, pages);
}

int RenderFlyInFrame(const CText& area, Surface& a, Surface& b, int n) {
    RichTextReader reader(area.RichTextBytes());
    if (!reader.IsRichText())
        return -1;
    // Multi-line text with a run too tall for the area gives the card nothing to play.
    if (area.type == kAreaMultiLine && !MultiLineFontsFit(reader, a, area.Height()))
        return -1;
    std::vector<FlyInItem> items;
    reader.PrepareScan();
    TextRun run;
    while (reader.NextRun(run) == RichTextReader::kRun) {
        if (run.picture) {
            // A picture that cannot be decoded does not fly.
            if (auto dots = CachedPictureDots(*run.picture, QSize(kFlyInSlot, area.Height())))
                items.push_back({kPictureCharacter, std::move(dots)});
            continue;
        }
        for (const char32_t ch : DecodeRunText(run.text).toStdU32String()) {
            if (ch != U'\t')  // characters fly into fixed slots: a tab has no place there
                items.push_back({ch, nullptr});
        }
    }
    reader.RewindScan();
    return DrawFlyInFrame(items, area.Width(), area.Height(), a, b, n);
}

}  // namespace ledsign
