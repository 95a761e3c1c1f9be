#pragma once
// Opening a project file from the command line, with the system's messages.

#include <QString>

#include "model/project_model.h"

namespace ledsign::cli {

// Loads path into project. On failure prints the message on standard error and returns
// false: "项目文件已经损坏" for a damaged file, a plain reason when it cannot be read.
bool OpenProjectOrReport(const QString& path, ProjectModel& project);

// Data inversion as the settings file (LED.ini in the project folder) says; it is never
// stored in a project.
int SettingsDataReversed();

}  // namespace ledsign::cli
