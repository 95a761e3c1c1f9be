#include "card_model_change.h"

#include "clock_area.h"
#include "clock_style.h"

namespace ledsign {

bool ProgramsFitCardModel(const ProjectModel& project, int cardType) {
    for (const auto& program : project.programs()) {
        const CTimeItem* clock = program->Clock();
        if (clock == nullptr)
            continue;
        const int style = EffectiveClockStyle(clock->timeFlag);
        const int before = FitStyleMask(clock->Width(), clock->Height(), program->cardType);
        const int after = FitStyleMask(clock->Width(), clock->Height(), cardType);
        // A style that did not fit before (an odd file) is no reason to drop the programs now.
        if ((before & style) != 0 && (after & style) == 0)
            return false;
    }
    return true;
}

void AdoptCardModel(ProjectModel& project, int cardType) {
    for (const auto& program : project.programs()) {
        program->cardType = cardType;
        if (CTimeItem* clock = program->Clock())
            clock->styleMask = FitStyleMask(clock->Width(), clock->Height(), cardType);
    }
}

}  // namespace ledsign
