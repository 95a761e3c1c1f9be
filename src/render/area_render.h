#pragma once
// Any area of a program drawn, played or compiled: each call goes to the text area's or the
// clock's own function (text_area_draw.h, text_area_play.h, clock_area_draw.h). An area of a
// kind render does not know draws nothing, finishes its cycle at every tick and has no pages.
//
// Surfaces are in area coordinates (screen dot (x, y) at (x + 3, y + 3)). One thread at a time
// (fonts); the preview and the compiler must not use the same project at once.

#include "model/area.h"
#include "model/program_node.h"
#include "render/surface.h"

namespace ledsign {

// Draws the area's still content at its rectangle.
void DrawArea(CUnit& area, Surface& surface);

// Advances and draws one 60 ms preview tick; non-zero when this tick ended the area's cycle.
// A clock only draws and always reports its cycle ended: it never holds a program on screen.
int PlayAreaStep(CUnit& area, Surface& surface);

// Appends the area's pages (dots) and one 10-byte ScreenEntry per page (entries); returns the
// number of pages. A clock has none: its space is opened by the compiler.
int BuildAreaCardData(CUnit& area, ByteVector& dots, ByteVector& entries);

// One preview tick of every area of the program in order; true only when each reported its
// cycle finished.
bool PlayProgramStep(ProgramNode& program, Surface& surface);

}  // namespace ledsign
