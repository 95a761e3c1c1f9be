/*
 * Builds a status line of two permanent labels, one naming the project's file and one saying
 * whether there are unsaved edits, and refreshes both through SetProject. The constructor calls
 * SetProject once with an empty path and no changes, so the line reads as an untitled project with
 * nothing unsaved before any project is given. Each label's accessible name is set from its text
 * on every refresh, so assistive tools read what is shown.
 */
#include "ui/window/project_status_bar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

namespace ledsign {

QString ProjectFileStatusText(const QString& projectPath) {
    return QCoreApplication::translate("ProjectStatusBar", "项目：%1")
        .arg(projectPath.isEmpty() ? QCoreApplication::translate("ProjectStatusBar", "未命名")
                                   : QFileInfo(projectPath).fileName());
}

QString ProjectChangeStatusText(bool unsavedChanges) {
    return unsavedChanges ? QCoreApplication::translate("ProjectStatusBar", "有未保存的更改")
                          : QCoreApplication::translate("ProjectStatusBar", "无未保存的更改");
}

ProjectStatusBar::ProjectStatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    setAccessibleName(QCoreApplication::translate("ProjectStatusBar", "状态栏"));
    file_ = new QLabel(this);
    file_->setObjectName(QStringLiteral("projectFile"));
    change_ = new QLabel(this);
    change_->setObjectName(QStringLiteral("projectChanges"));
    file_->setContentsMargins(4, 0, 4, 0);
    change_->setContentsMargins(4, 0, 8, 0);
    addPermanentWidget(file_);
    addPermanentWidget(change_);
    SetProject({}, false);
}

void ProjectStatusBar::SetProject(const QString& projectPath, bool unsavedChanges) {
    file_->setText(ProjectFileStatusText(projectPath));
    file_->setAccessibleName(file_->text());
    // The full path, in the platform's separators, is the tool tip; for an untitled project the
    // path is empty, so no tip shows.
    file_->setToolTip(QDir::toNativeSeparators(projectPath));
    change_->setText(ProjectChangeStatusText(unsavedChanges));
    change_->setAccessibleName(change_->text());
    // Unsaved edits stand out; a saved project's line stays quiet.
    QFont font = change_->font();
    font.setBold(unsavedChanges);
    change_->setFont(font);
}

}  // namespace ledsign
