#pragma once
// Opening a project file from the command line, with the system's messages.

#include <QString>

#include "model/project_model.h"
#include "model/settings.h"

namespace ledsign::cli {

// Loads path into project. On failure prints the message on standard error and returns
// false: "项目文件已经损坏" for a damaged file, "项目文件太大" for one over the bound, a plain
// reason when it cannot be read.
bool OpenProjectOrReport(const QString& path, ProjectModel& project);

// Data inversion as the settings file (LED.ini in the project folder) says; it is never
// stored in a project.
int SettingsDataReversed();

// The settings of the project folder; when LED.ini exists but cannot be read (a FIFO, a
// device, a huge file) a warning says so once, and the defaults stand.
Settings ProjectFolderSettings();

}  // namespace ledsign::cli
