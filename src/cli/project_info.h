#pragma once
// What `ledsign-cli info` prints about a project.

#include <QJsonObject>
#include <QString>

#include "model/project_model.h"

namespace ledsign::cli {

// "HH:MM".
QString FormatTimeOfDay(const TimeOfDay& t);
// The project as one JSON object keyed by the model's field names.
QJsonObject ProjectInfoJson(const ProjectModel& project);
// The same for a person to read.
QString ProjectInfoText(const ProjectModel& project);

}  // namespace ledsign::cli
