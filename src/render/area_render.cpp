/*
 * Sends each area to the text or clock renderer by its dynamic type, testing for a text area
 * first. Any other area draws nothing, ends its cycle at every step and compiles to no pages.
 */
#include "render/area_render.h"

#include "model/clock_area.h"
#include "model/text_area.h"
#include "render/clock_area_draw.h"
#include "render/text_area_draw.h"
#include "render/text_area_play.h"

namespace ledsign {

// By class rather than by the type field: only the class says which fields the object has.

void DrawArea(CUnit& area, Surface& surface) {
    if (auto* text = dynamic_cast<CText*>(&area))
        DrawTextArea(*text, surface);
    else if (const auto* clock = dynamic_cast<const CTimeItem*>(&area))
        DrawClockArea(*clock, surface);
}

int PlayAreaStep(CUnit& area, Surface& surface) {
    if (auto* text = dynamic_cast<CText*>(&area))
        return PlayTextStep(*text, surface);
    if (const auto* clock = dynamic_cast<const CTimeItem*>(&area))
        DrawClockArea(*clock, surface);
    return 1;
}

int BuildAreaCardData(CUnit& area, ByteVector& dots, ByteVector& entries) {
    if (auto* text = dynamic_cast<CText*>(&area))
        return BuildTextCardData(*text, dots, entries);
    return 0;
}

bool PlayProgramStep(ProgramNode& program, Surface& surface) {
    bool allDone = true;
    // Every area is stepped even after one reports it is unfinished, so all areas advance together
    // on each tick.
    for (const auto& area : program.areas()) {
        if (PlayAreaStep(*area, surface) == 0)
            allDone = false;
    }
    return allDone;
}

}  // namespace ledsign
