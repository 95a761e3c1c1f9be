#pragma once
// The two text area layouts: the single-line strip cut into pages of the area's width, and
// multi-line text wrapped character by character and cut into pages of the area's height.
//
// A layout always runs from the first run and reports what it draws, page by page, to a
// PageSink; the sink decides where drawing goes and when to stop. Drawing one page (the
// page-by-page way) and drawing every page in one pass (card data) therefore share every
// decision. Positions are dots with the origin at the page's top-left corner. A layout uses
// its reader and surface alone; any thread may run one on objects it owns.

#include <QString>
#include <limits>

#include "render/rich_text_reader.h"
#include "render/surface.h"

namespace ledsign {

// A line as the layout leaves it: the page it is on, its top and height, and how far its
// text reaches from the area's left edge (dots). A multi-line line that a page break cuts
// ends once on each page; single-line text is one line, reported when the layout ends.
struct LineExtent {
    int page = 0;
    int top = 0;
    int height = 0;
    int width = 0;
    ParagraphAlign align = ParagraphAlign::kLeft;  // the paragraph of the line's last text
};

class PageSink {
  public:
    virtual ~PageSink() = default;
    // Draws text on `page`, its cell's top-left corner at (x, y), in the font the layout has
    // selected on the measuring surface.
    virtual void Draw(int page, int x, int y, const QString& text) = 0;
    // Draws a picture's dots (picture_dots.h) on `page`, their top-left corner at (x, y).
    virtual void DrawPicture(int page, int x, int y, const QImage& dots) = 0;
    // The layout has moved past `page`: nothing more is drawn on it. True stops the layout,
    // which then returns `page`.
    virtual bool PageComplete(int page) = 0;
    // A line has ended; everything drawn since the previous line ended belongs to it.
    virtual void LineEnded(const LineExtent& /*line*/) {}
};

// The layout cursor as it stands when a layout returns.
struct LayoutCursor {
    int penX = 0;
    int penY = 0;
    int lineHeight = 0;
};

struct LayoutArea {
    int width = 0;   // W, dots
    int height = 0;  // H, dots
};

// Both layouts read `reader` from its start (it must hold rich text, see IsRichText) and
// rewind it before they return. Runs' fonts are selected on `surface`, which is used for
// measuring; the font it had before is selected again at the end. They return the last page
// reached (the page a sink stopped at, or the last page of the text), or -1 when a multi-line
// run's font is taller than the area. Pictures are runs too: shown at their own size made to
// fit the area's height (and, for multi-line text, its width), each advancing by its width
// and, on a multi-line line, as high as a font of its height; a picture that cannot be
// decoded takes no room. A line feed (paragraph mark or \line) ends a multi-line line; a tab
// advances to its next stop (TabAdvance), on a multi-line line no further than the right
// edge. An area of zero or negative width with a sink that
// never stops would never end; callers keep width and height positive then.
int LayoutSingleLine(RichTextReader& reader, Surface& surface, LayoutArea area, PageSink& sink,
                     LayoutCursor& cursor);
int LayoutMultiLine(RichTextReader& reader, Surface& surface, LayoutArea area, PageSink& sink,
                    LayoutCursor& cursor);

// Where a tab stops when its paragraph gives no \txN stop beyond it: every this many dots
// from the line's start (half an inch at 96 dpi, word processors' default).
inline constexpr int kDefaultTabDots = 48;
// The advance in dots of a tab at `x` dots from the line's start (the single-line strip's
// start): to the first of the paragraph's stops (twips at 96 dpi) beyond x, else to the next
// default stop. A stop beyond `reach` (a word processor's table wider than the sign) gives
// way to the default stops too. Always at least one dot.
int TabAdvance(const RunFormat& format, int x, int reach = std::numeric_limits<int>::max());

// Whether every run's font fits `height` dots, as LayoutMultiLine requires of the whole text
// before it can give every page. Reads `reader` from its start and rewinds it; measures on
// `surface`, whose font is restored.
bool MultiLineFontsFit(RichTextReader& reader, Surface& surface, int height);

}  // namespace ledsign
