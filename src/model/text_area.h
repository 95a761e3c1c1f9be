#pragma once
// CText: a single-line (type 0) or multi-line (type 1) rich text area.
//
// The area's fields, rich text bytes and project file form. Layout, preview effects and card
// pages are render's (render/text_area_draw.h, render/text_area_play.h); the preview keeps its
// working state here between ticks.

#include <memory>
#include <string>

#include "area.h"

namespace ledsign {

// Working bitmaps and effect state of the preview: defined, created and freed by render (its
// deleter travels with the pointer), so the model only drops it.
struct TextPlayState;

class CText : public CUnit {
  public:
    // Names the area "单行文本" (type 0) or "多行文本" (any other type).
    CText(int type, int left, int top, int right, int bottom);
    ~CText() override;

    // Back to the first page with the whole area to play in; the working state is dropped.
    void ResetPlay() override;
    void SaveXml(pugi::xml_node& program) const override;
    bool LoadXml(const pugi::xml_node& unit) override;

    // Rich text as Unicode; stored as GBK bytes.
    void SetRichText(const QString& text);
    QString GetRichText() const;
    // The stored GBK bytes of the rich text.
    const std::string& RichTextBytes() const { return richText; }
    void SetRichTextBytes(std::string bytes);

    std::string richText;  // RTF bytes in code page 936
    int32_t penX = 0;      // layout cursor (transient)
    int32_t penY = 0;
    int32_t lineHeight = 0;
    bool bitmapsStale = true;              // the next preview tick recreates the working bitmaps
    int32_t pageIndex = 0;                 // preview: next page to fetch
    int32_t stillPage = 0;                 // still screen view: the page shown (transient)
    int32_t holdTicks = 0;                 // preview: ticks left of the current still time
    static constexpr int32_t tickMs = 60;  // preview tick period
    std::shared_ptr<TextPlayState> play;   // none until the first preview tick
};

}  // namespace ledsign
