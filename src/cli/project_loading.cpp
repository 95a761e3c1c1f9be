/*
 * Wraps project loading and the folder settings for the command line, turning each failure into
 * one printed message so callers only check a bool or take a value.
 */
#include "project_loading.h"

#include <QCoreApplication>
#include "cli_command.h"
#include "model/project_file.h"
#include "model/settings.h"

namespace ledsign::cli {

Settings ProjectFolderSettings() {
    Settings settings(DefaultProjectFolder());
    // Function-local static, so the warning about an unreadable settings file is printed at most
    // once per process, however often the settings are asked for.
    static bool warned = false;
    if (const QString problem = settings.ReadProblem(); !problem.isEmpty() && !warned) {
        warned = true;
        Err() << "ledsign-cli: "
              << QCoreApplication::translate("ProjectLoading", "无法读取 %1（%2），使用默认设置")
                     .arg(settings.FilePath(), problem)
              << Qt::endl;
    }
    return settings;
}

// Reads the screen settings into a default ScreenParams and returns only its DataReversed field.
int SettingsDataReversed() {
    ScreenParams screen;
    ProjectFolderSettings().ReadScreenSettings(screen);
    return screen.DataReversed;
}

bool OpenProjectOrReport(const QString& path, ProjectModel& project) {
    const LoadResult result = LoadProject(path, project);
    const QString detail = QString::fromStdString(result.detail);
    // Each failing status gets its own message, except that not-well-formed and damaged files
    // share the same "damaged" text.
    switch (result.status) {
        case LoadStatus::kOk:
            return true;
        case LoadStatus::kUnreadable:
            Fail(QCoreApplication::translate("ProjectLoading", "无法读取项目文件 %1：%2")
                     .arg(path, detail));
            return false;
        case LoadStatus::kTimeOutOfRange:
            Fail(QCoreApplication::translate("ProjectLoading",
                                             "项目文件已经损坏：定时开关机时间无效 (%1)")
                     .arg(detail));
            return false;
        case LoadStatus::kTooLarge:
            // Never looked at: not known to be damaged.
            Fail(QCoreApplication::translate("ProjectLoading", "项目文件太大，无法打开 %1：%2")
                     .arg(path, detail));
            return false;
        case LoadStatus::kNotWellFormed:
        case LoadStatus::kDamaged:
            Fail(
                QCoreApplication::translate("ProjectLoading", "项目文件已经损坏 (%1)").arg(detail));
            return false;
    }
    // Reached only for a status value outside the cases listed above.
    return false;
}

}  // namespace ledsign::cli
