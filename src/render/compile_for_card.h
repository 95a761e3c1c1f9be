#pragma once
// The card image as a given card model will take it: what send, compile and render share.
//
// Compiling reads the project and uses its text areas' working state (card_image.h): one
// thread at a time, never while the preview plays.

#include "model/area.h"
#include "model/project_model.h"
#include "render/card_limits.h"

namespace ledsign {

struct CardImageForModel {
    CardLimitCheck check;  // false: refused, check.message is the status line
    int screens = 0;
    ByteVector param;  // ParamStream, unpadded; empty when refused
    ByteVector dots;   // DotStream, unpadded; empty when refused
};

// A project holding values no card takes (project_values.h) is refused first, then a
// screen size the card model (CardType code) cannot drive is refused before anything is
// compiled (the scan code is the project's), then pictures too large to decode together
// (picture_total.h); otherwise the project is compiled and the result
// checked against the model's screen count and size limits.
CardImageForModel CompileForCard(ProjectModel& project, int cardType);

}  // namespace ledsign
