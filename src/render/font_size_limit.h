#pragma once
// The largest font a sign can show: one line of a larger font is taller than any screen a card
// drives, so a project asking for one is refused before it is compiled (it would only draw
// blobs over many screens). Pure function; any thread.

#include <QString>

#include "model/project_model.h"

namespace ledsign {

// kTallestScreen dots at 96 dots an inch.
inline constexpr int kLargestFontPoints = 96;

// Empty when every run of every text area is at most kLargestFontPoints; otherwise where the
// first larger one is and its size, in English ("program \"P\", area \"A\": font size …").
QString FontSizeProblem(const ProjectModel& project);

}  // namespace ledsign
