#include "project_loading.h"

#include <QCoreApplication>
#include "cli_command.h"
#include "model/project_file.h"
#include "model/settings.h"

namespace ledsign::cli {

int SettingsDataReversed() {
    ScreenParams screen;
    Settings(DefaultProjectFolder()).ReadScreenSettings(screen);
    return screen.DataReversed;
}

bool OpenProjectOrReport(const QString& path, ProjectModel& project) {
    const LoadResult result = LoadProject(path, project);
    const QString detail = QString::fromStdString(result.detail);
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
        case LoadStatus::kNotWellFormed:
        case LoadStatus::kDamaged:
            Fail(
                QCoreApplication::translate("ProjectLoading", "项目文件已经损坏 (%1)").arg(detail));
            return false;
    }
    return false;
}

}  // namespace ledsign::cli
