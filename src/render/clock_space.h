#pragma once
// Opening the clock's space in a text area's pages: the card draws the clock into a blank
// (0xFF, dark) band along the top or column at the left of every screen, so the compiler
// widens each text page to the full screen by inserting 0xFF bytes.
//
// Sizes are in bytes of packed dots (8 dots a byte, rows top to bottom). Pure functions;
// any thread.

#include <cstddef>
#include <cstdint>
#include <span>

#include "model/area.h"

namespace ledsign {

// Where blank blocks go: before every `stride`-byte stretch of the result, `count` times.
struct ClockGap {
    size_t blockBytes = 0;  // 0xFF bytes per block
    size_t stride = 0;      // bytes from the start of one block to the start of the next
    size_t count = 0;       // number of blocks
};

// The gap for `pages` text pages of a clock of style flag on a width × height screen:
// style 1 a 16-row band (2 × width bytes) ahead of each page; styles 2 and 8 a 14-byte
// column, 4 and 16 a 10-byte column, at the start of every dot row. A flag holding none of
// the five styles opens nothing, because such a clock leaves the text area the whole screen.
ClockGap ClockGapFor(int flag, int width, int height, int pages);

// Appends textPages to out with the gap's blocks inserted, in one pass: block k lands at
// byte k × stride of the result, as if each block were inserted in turn into the growing
// byte string; blocks past the end of the data go at the end.
void AppendWithClockGap(std::span<const uint8_t> textPages, const ClockGap& gap, ByteVector& out);

}  // namespace ledsign
