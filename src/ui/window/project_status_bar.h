#pragma once
// The main window's status line: the project's file name (its full path as tool tip) and
// whether the project has edits that were not saved. The window title never carries either.
// UI thread only.

#include <QStatusBar>

class QLabel;

namespace ledsign {

// "项目：demo.pro"; "项目：未命名" for a project without a file of its own.
QString ProjectFileStatusText(const QString& projectPath);
// "有未保存的更改" or "无未保存的更改".
QString ProjectChangeStatusText(bool unsavedChanges);

class ProjectStatusBar : public QStatusBar {
  public:
    explicit ProjectStatusBar(QWidget* parent = nullptr);

    // projectPath: the project's file, empty when it has none.
    void SetProject(const QString& projectPath, bool unsavedChanges);

    QLabel* fileLabel() const { return file_; }
    QLabel* changeLabel() const { return change_; }

  private:
    QLabel* file_ = nullptr;
    QLabel* change_ = nullptr;
};

}  // namespace ledsign
