#pragma once
// The options of the commands that compile a project without sending it (compile, render):
// the project, an output folder, the card model, data inversion, a picture scale and the time
// the clocks show.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

#include "model/project_model.h"

namespace ledsign::cli {

struct ImageOptions {
    QString project;
    QString outDir = QStringLiteral(".");
    int cardType = kCardKvS1;         // --card: limits, and which clock styles fit
    std::optional<int> dataReversed;  // --data-reversed; none = the LED.ini setting
    int scale = 1;                    // --scale: pixels per dot in pictures
    std::optional<QDateTime> time;    // --time "YYYY-MM-DD HH:MM:SS"; none = now
};

// Which options a command takes besides the project.
enum ImageOptionFlag {
    kOutDirOption = 1,
    kCardOption = 2,
    kDataReversedOption = 4,
    kScaleOption = 8,
    kTimeOption = 16,
};

// Parses args (after the command name) for the command `name`. On a bad or missing argument
// prints why and the command's usage on standard error and returns false.
bool ParseImageOptions(const char* name, const QStringList& args, int accepted,
                       ImageOptions& options);

// Loads the project with the card model and data inversion set first: loading keeps them and
// places clocks for that card model. Prints why on failure.
bool LoadProjectForImage(const ImageOptions& options, ProjectModel& project);

}  // namespace ledsign::cli
