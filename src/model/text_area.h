#pragma once
// CText: a single-line (type 0) or multi-line (type 1) rich text area.
//
// The model half (this library) holds the fields, the rich text bytes and the project file
// form; the drawing half (layout, preview effects, card pages) lives in src/render.

#include <memory>
#include <string>

#include "area.h"

namespace ledsign {

struct TextPlayState;  // working bitmaps and effect state of the preview, src/render

class CText : public CUnit {
  public:
    // Names the area "单行文本" (type 0) or "多行文本" (any other type).
    CText(int type, int left, int top, int right, int bottom);
    ~CText() override;

    void Draw(Surface& surface) override;
    int PlayStep(Surface& surface) override;
    void ResetPlay() override;
    int BuildCardData(ByteVector& dots, ByteVector& entries) override;
    void SaveXml(pugi::xml_node& program) const override;
    bool LoadXml(const pugi::xml_node& unit) override;

    // Lays out the whole text and draws page n (0-based) with its origin at the surface's
    // top-left corner; returns the last page reached (n when it exists) or -1 when the text
    // cannot be laid out. Does not clear the surface.
    int RenderPage(Surface& surface, int n);
    // Fly-in frame n for the preview: the characters of the current row placed before
    // character n drawn on a (32-dot slots from the left), character n at b's left edge, in the
    // fly-in face. Returns n, the character count + 1 when the text ends earlier, or -1
    // without usable rich text. Clears neither surface.
    int RenderFlyInFrame(Surface& a, Surface& b, int n);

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
    bool bitmapsStale = true;              // the next PlayStep recreates the working bitmaps
    int32_t pageIndex = 0;                 // preview: next page to fetch
    int32_t holdTicks = 0;                 // preview: ticks left of the current still time
    static constexpr int32_t tickMs = 60;  // preview tick period
    std::shared_ptr<TextPlayState> play;   // owned by the preview code in src/render
};

}  // namespace ledsign
