#pragma once
// A new card model for a project whose screen size stays: its programs are kept when every
// clock keeps a style the new model shows (KV-S3 has no single-line clock), and then take the
// model for the clock styles they offer from now on. UI thread only.

#include "project_model.h"

namespace ledsign {

// False when a clock shows a style that its program's card model allows and cardType does not.
bool ProgramsFitCardModel(const ProjectModel& project, int cardType);
// Every program's card model, and the clock styles each clock offers, follow cardType. The
// clocks' chosen styles and every rectangle stay.
void AdoptCardModel(ProjectModel& project, int cardType);

}  // namespace ledsign
