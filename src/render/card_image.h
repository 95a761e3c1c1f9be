#pragma once
// The card image compiler: a project becomes the two byte streams the control card stores.
//
// ParamStream: a 16-byte ImageHeader (screen count, width / 8, height, scan mode, OE, data
// inversion, ten zero bytes) followed by one 10-byte ScreenEntry per screen (screen_entry.h).
// DotStream: one bitmap of width × height / 8 bytes per screen, in entry order; rows top to
// bottom, the leftmost dot in bit 7, a lit dot 0 (1 after data inversion).
// Every number is stored as its low byte.
//
// Compiling reads the project and uses each text area's working bitmap, so it must not run
// while the preview plays; it may run on any one thread at a time (the transfer's worker).

#include <span>

#include "model/area.h"
#include "model/program_node.h"
#include "model/project_model.h"
#include "render/area_render.h"
#include "render/card_limits.h"

namespace ledsign {

inline constexpr int kImageHeaderSize = 16;

// The ImageHeader for an image of `screens` screens of this screen.
ByteVector MakeImageHeader(int screens, const ScreenParams& screen);

// The entry of the blank screen shown when a program has a clock but no text page: enter
// code 1 at speed 10, no exit, still time 0.
void AppendClockOnlyEntry(ByteVector& entries, uint8_t clockCode);

// Compiles the screens of the areas of one program on a width × height screen, appending
// entries and full-screen bitmaps; returns the number of screens appended. Smaller than
// 16 × 16 contributes nothing. Each text area's pages get the program's clock code and the
// clock's band or column opened; a clock without any text page yields one blank screen.
// cardData gives each area's pages as BuildAreaCardData does; tests pass hand-made pages.
using AreaCardData = int (*)(CUnit& area, ByteVector& dots, ByteVector& entries);
int CompileAreas(int width, int height, std::span<CUnit* const> areas, ByteVector& entries,
                 ByteVector& dots, AreaCardData cardData = BuildAreaCardData);
// The same for a program, with its copies of the screen size.
int CompileProgram(ProgramNode& program, ByteVector& entries, ByteVector& dots);

// Replaces both outputs by the whole project's image: ParamStream (header + entries) and
// DotStream (complemented when DataReversed is exactly 1). Returns the number of screens,
// 0 when nothing can be shown (param then holds only the header).
int CompileProject(ProjectModel& project, ByteVector& param, ByteVector& dots);

// Complements every byte: lit dots become 1, dark dots (clock space included) 0.
void InvertDots(ByteVector& dots);

}  // namespace ledsign
