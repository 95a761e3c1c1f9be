#pragma once
// Warnings about text the sign cannot show as written.

#include "model/project_model.h"

namespace ledsign::cli {

// Prints on standard error, per text area, the characters no installed face can draw; they
// would reach the sign as empty boxes. Prints nothing when every character can be drawn.
void WarnUndrawableCharacters(const ProjectModel& project);

}  // namespace ledsign::cli
