#pragma once
// A text area's pages: laid out from its rich text for the screen view, the preview and the
// card.
//
// Pages are W × H dots for a W × H area; a lit dot is drawn pure red on black. Layout writes
// the area's transient cursor (penX, penY, lineHeight) and puts pageIndex back to 0 when the
// text cannot be laid out. One thread at a time (fonts); the compiler and the preview must not
// use the same area at once.

#include "model/area.h"
#include "model/text_area.h"
#include "render/surface.h"

namespace ledsign {

// Lays out the whole text and draws page n (0-based) with its origin at the surface's top-left
// corner; returns the last page reached (n when it exists) or -1 when the text cannot be laid
// out. Does not clear the surface.
int RenderTextPage(CText& area, Surface& surface, int n);

// Draws the page the operator stepped to (stillPage; the first page unless stepped, the last
// when the text has fewer pages now) at the area's rectangle (area coordinates), as the
// screen view shows the area while the preview is not playing.
void DrawTextArea(CText& area, Surface& surface);

// How many pages the text makes on the sign: 1 for rich text without characters, 0 when
// there is no rich text or it cannot be laid out (a line taller than the area).
int CountTextPages(CText& area);

// Appends every page's bits (dots) and one 10-byte ScreenEntry per page with the area's effect
// fields (entries); returns the number of pages, 0 for an area without dots. Pages completed
// before a run too tall for the area count; the page in progress then does not.
int BuildTextCardData(CText& area, ByteVector& dots, ByteVector& entries);

}  // namespace ledsign
