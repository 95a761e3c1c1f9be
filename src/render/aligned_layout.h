#pragma once
// Aligned lines: the text layouts of text_layout.h with each line moved across the area by
// its paragraph's alignment (\qc, \qr) and, when the rich text asks for it, a multi-line
// page's lines moved to the middle of its height.
//
// Multi-line text: a line's leftover width (W minus its text's advance) goes before it
// (right) or is split with the odd dot after it (centre). Single-line text is one strip and
// follows the first paragraph's alignment only while the whole strip fits in W; a longer
// strip runs from the left edge as it always does. Vertical centring puts the block from
// the top of the first drawn line to the bottom of the last one in the middle of each page
// (the odd dot below). Text with neither lays out exactly as the plain layouts.
//
// Positions, readers, surfaces and threads as in text_layout.h. Laying out aligned text costs
// two layouts of it: the first finds every line's width.

#include <string_view>

#include "render/text_layout.h"

namespace ledsign {

// As LayoutMultiLine (multiLine) or LayoutSingleLine, with the lines aligned; the return
// value and cursor are the plain layout's.
int LayoutAligned(bool multiLine, RichTextReader& reader, Surface& surface, LayoutArea area,
                  bool centreVertically, PageSink& sink, LayoutCursor& cursor);

// Whether the rich text asks for its lines to be centred vertically: an ignorable group
// "{\*\ledsignvalign center}" anywhere outside text. Readers that do not know it skip it.
bool CentresLinesVertically(std::string_view richText);

}  // namespace ledsign
